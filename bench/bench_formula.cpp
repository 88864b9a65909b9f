// ComputeFormula against muParser alone on the written-out texts of the same
// formulas, each parsed by a fresh parser: the formula language's own text work
// against what it saves by handing the evaluator the item's values as variables
// of an expression parsed once.
#include "pricing/FormulaLanguage.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Example {
    const char* name;
    const char* formula;
    double width, height, area, quantity;
    // Every expression the evaluator gets: the commands' inner expressions, then the final text.
    std::vector<std::string> evaluated;
};

const std::vector<Example> examples = {
    {"product", "{ŠIRINA}*{VISINA}*{KOLICINA}", 120, 50, 0, 2, {"1.2000000000000*0.5000000000000*2.0000000000000"}},
    {"upper", "UPPER[{ŠIRINA}*3]+1", 150, 0, 0, 0, {"1.5000000000000*3", "(5)+1"}},
    {"customround_up", "CUSTOMROUND[{VISINA}*{KOLICINA};0.3]", 0, 125, 0, 2, {"1.2500000000000*2.0000000000000", "(3)"}},
    {"customround_down", "CUSTOMROUND[{VISINA}*{KOLICINA};0.3]", 0, 112.5, 0, 2,
     {"1.1250000000000*2.0000000000000", "(2)"}},
    {"ranges_first", "RANGES([{ŠIRINA}],[1;2],[4;6;8])*{KOLICINA}", 100, 0, 0, 3, {"1.0000000000000", "(4)*3.0000000000000"}},
    {"ranges_second", "RANGES([{ŠIRINA}],[1;2],[4;6;8])*{KOLICINA}", 150, 0, 0, 3, {"1.5000000000000", "(6)*3.0000000000000"}},
    {"ranges_third", "RANGES([{ŠIRINA}],[1;2],[4;6;8])*{KOLICINA}", 250, 0, 0, 3, {"2.5000000000000", "(8)*3.0000000000000"}},
};

void computeFormula(benchmark::State& state, const std::vector<const Example*>& set)
{
    std::vector<QString> formulas;
    for (const Example* e : set)
        formulas.push_back(QString::fromUtf8(e->formula));
    for (auto _ : state)
        for (size_t i = 0; i < set.size(); ++i)
            benchmark::DoNotOptimize(
                FormulaLanguage::ComputeFormula(formulas[i], set[i]->width, set[i]->height, set[i]->area, set[i]->quantity));
}

void muParserAlone(benchmark::State& state, const std::vector<const Example*>& set)
{
    for (auto _ : state)
        for (const Example* e : set)
            for (const std::string& text : e->evaluated) {
                mu::Parser parser;
                parser.SetExpr(text);
                benchmark::DoNotOptimize(parser.Eval());
            }
}

// The baseline is only fair while its texts are the ones ComputeFormula hands over.
bool finalTextsMatch()
{
    for (const Example& e : examples) {
        const QString text = FormulaLanguage::ResolveFormula(QString::fromUtf8(e.formula), e.width, e.height, e.area, e.quantity);
        if (text.toStdString() != e.evaluated.back()) {
            std::fprintf(stderr, "%s: ComputeFormula hands over \"%s\", the baseline \"%s\"\n", e.name, qPrintable(text),
                         e.evaluated.back().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!finalTextsMatch())
        return 1;
    // On a shared machine the fastest repetition is the steadiest figure
    // (run with --benchmark_repetitions).
    const auto registerPair = [](const std::string& name, const std::vector<const Example*>& set) {
        const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        benchmark::RegisterBenchmark(("ComputeFormula/" + name).c_str(), computeFormula, set)->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark(("MuParserAlone/" + name).c_str(), muParserAlone, set)->ComputeStatistics("min", fastest);
    };
    std::vector<const Example*> all;
    for (const Example& e : examples) {
        all.push_back(&e);
        registerPair(e.name, {&e});
    }
    registerPair("all_examples", all);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
