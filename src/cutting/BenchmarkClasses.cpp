#include "cutting/BenchmarkClasses.h"

#include <random>

namespace cutting {

namespace {

const BenchmarkClass kClasses[10] = {
    {1, 10, "Berkey & Wang I"},
    {2, 30, "Berkey & Wang II"},
    {3, 40, "Berkey & Wang III"},
    {4, 100, "Berkey & Wang IV"},
    {5, 100, "Berkey & Wang V"},
    {6, 300, "Berkey & Wang VI"},
    {7, 100, "Martello & Vigo I"},
    {8, 100, "Martello & Vigo II"},
    {9, 100, "Martello & Vigo III"},
    {10, 100, "Martello & Vigo IV"},
};

// The piece kinds of Martello and Vigo for a bin of side s: 1 wide and low,
// 2 narrow and tall, 3 large, 4 small.
void martelloVigoPiece(int kind, int s, std::mt19937_64& rng, int& w, int& h)
{
    const auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    switch (kind) {
    case 1: w = uni(2 * s / 3, s); h = uni(1, s / 2); break;
    case 2: w = uni(1, s / 2); h = uni(2 * s / 3, s); break;
    case 3: w = uni(s / 2, s); h = uni(s / 2, s); break;
    default: w = uni(1, s / 2); h = uni(1, s / 2); break;
    }
}

} // namespace

const BenchmarkClass& benchmarkClass(int number)
{
    return kClasses[(number - 1) % 10];
}

Job benchmarkJob(int classNumber, int n, int instance, bool rotation, int stages)
{
    const BenchmarkClass& c = benchmarkClass(classNumber);
    std::mt19937_64 rng(std::uint64_t(classNumber) * 1000003u + std::uint64_t(n) * 1009u + std::uint64_t(instance));
    const auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Job job;
    job.stock.push_back({c.bin, c.bin, -1, false, {}});
    job.settings.allowRotation = rotation;
    job.settings.stages = stages;
    for (int i = 0; i < n; ++i) {
        int w = 1, h = 1;
        switch (classNumber) {
        case 1: case 2: w = uni(1, 10); h = uni(1, 10); break;
        case 3: case 4: w = uni(1, 35); h = uni(1, 35); break;
        case 5: case 6: w = uni(1, 100); h = uni(1, 100); break;
        default: {
            const int roll = uni(1, 100);
            const int main = classNumber - 6;
            int kind = main;
            if (roll > 70) {
                // The other three kinds, 10 % each.
                int other = (roll - 71) / 10 + 1;
                kind = other >= main ? other + 1 : other;
            }
            martelloVigoPiece(kind, c.bin, rng, w, h);
        }
        }
        job.pieces.push_back({w, h, 1, true, {}});
    }
    return job;
}

} // namespace cutting
