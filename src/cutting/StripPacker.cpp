#include "cutting/StripPacker.h"

#include <limits>

namespace cutting {

StripPacker::StripPacker(const std::vector<PackBin>& kinds, int stages, int kerf, int minStrip)
    : m_kinds(kinds), m_stages(stages), m_kerf(kerf), m_minStrip(minStrip)
{
}

int StripPacker::advance(int cursor, int size, int length) const
{
    const int end = cursor + size;
    return end >= length ? length : end + m_kerf;
}

// The best place for the item in one open bin, in either orientation allowed;
// a new strip only where no strip of the bin takes it.
bool StripPacker::bestInBin(int b, const PackItem& it, bool turned, Choice& best) const
{
    const Bin& bin = m_bins[size_t(b)];
    const PackBin& kind = m_kinds[size_t(bin.kind)];
    bool found = false;
    for (int turn = 0; turn < (it.canRotate ? 2 : 1); ++turn) {
        const bool rotated = turn == 1 ? !turned : turned;
        const int w = rotated ? it.h : it.w;
        const int h = rotated ? it.w : it.h;
        for (int s = 0; s < int(bin.strips.size()); ++s) {
            const Strip& strip = bin.strips[size_t(s)];
            if (m_stages >= 3 && m_stack) {
                for (int c = 0; c < int(strip.columns.size()); ++c) {
                    const Column& col = strip.columns[size_t(c)];
                    if (!fits(w, col.w) || !fits(h, strip.h - col.used))
                        continue;
                    const double score = double(col.w - w) * h;
                    if (!found || score < best.score) {
                        best = {b, s, c, rotated, score};
                        found = true;
                    }
                }
            }
            if (fits(h, strip.h) && fits(w, kind.W - strip.used)) {
                // With three stages the space above may still take pieces.
                const double score = double(strip.h - h) * w * (m_stages >= 3 && m_stack ? 0.5 : 1.0);
                if (!found || score < best.score) {
                    best = {b, s, -1, rotated, score};
                    found = true;
                }
            }
        }
    }
    return found;
}

void StripPacker::place(int item, const PackItem& it, const Choice& c)
{
    Bin& bin = m_bins[size_t(c.bin)];
    const PackBin& kind = m_kinds[size_t(bin.kind)];
    const int w = c.rotated ? it.h : it.w;
    const int h = c.rotated ? it.w : it.h;
    int strip = c.strip;
    if (strip < 0) {
        bin.strips.push_back({bin.used, h, 0, {}});
        bin.used = advance(bin.used, h, kind.H);
        strip = int(bin.strips.size()) - 1;
    }
    Strip& s = bin.strips[size_t(strip)];
    int column = c.column;
    if (column < 0) {
        s.columns.push_back({s.used, w, 0, {}});
        s.used = advance(s.used, w, kind.W);
        column = int(s.columns.size()) - 1;
    }
    Column& col = s.columns[size_t(column)];
    m_spots[size_t(item)] = {c.bin, col.x, s.y + col.used, w, h, c.rotated};
    col.used = advance(col.used, h, s.h);
    col.items.push_back(item);
    bin.pieceArea += Area(w) * h;
}

bool StripPacker::pack(const std::vector<PackItem>& items, const std::vector<int>& order,
    const std::vector<char>& turned, Rule rule, bool stack)
{
    m_stack = stack;
    m_bins.clear();
    m_spots.assign(items.size(), Spot{});
    m_left.clear();
    for (const PackBin& k : m_kinds)
        m_left.push_back(k.count);

    for (int item : order) {
        const PackItem& it = items[size_t(item)];
        const bool turn = turned[size_t(item)] != 0;
        Choice best;
        bool found = false;
        for (int b = 0; b < int(m_bins.size()); ++b) {
            Choice here;
            if (!bestInBin(b, it, turn, here))
                continue;
            if (!found || here.score < best.score) {
                best = here;
                found = true;
            }
            if (rule == Rule::FirstBin)
                break;
        }
        if (!found) {
            // A new strip: the first bin with room (or the one it leaves
            // least room in), in the preferred orientation when that fits.
            int bestRest = std::numeric_limits<int>::max();
            for (int b = 0; b < int(m_bins.size()) && !(found && rule == Rule::FirstBin); ++b) {
                const Bin& bin = m_bins[size_t(b)];
                const PackBin& kind = m_kinds[size_t(bin.kind)];
                for (int t = 0; t < (it.canRotate ? 2 : 1); ++t) {
                    const bool rotated = t == 1 ? !turn : turn;
                    const int w = rotated ? it.h : it.w;
                    const int h = rotated ? it.w : it.h;
                    if (fits(h, kind.H - bin.used) && fits(w, kind.W)) {
                        const int rest = kind.H - bin.used - h;
                        if (!found || rest < bestRest) {
                            best = {b, -1, -1, rotated, 0};
                            bestRest = rest;
                            found = true;
                        }
                        break;
                    }
                }
            }
        }
        if (!found) {
            for (int k = 0; k < int(m_kinds.size()) && !found; ++k) {
                if (m_left[size_t(k)] == 0)
                    continue;
                const PackBin& kind = m_kinds[size_t(k)];
                for (int t = 0; t < (it.canRotate ? 2 : 1); ++t) {
                    const bool rotated = t == 1 ? !turn : turn;
                    const int w = rotated ? it.h : it.w;
                    const int h = rotated ? it.w : it.h;
                    if (fits(h, kind.H) && fits(w, kind.W)) {
                        if (m_left[size_t(k)] > 0)
                            --m_left[size_t(k)];
                        m_bins.push_back({k, 0, 0, {}});
                        best = {int(m_bins.size()) - 1, -1, -1, rotated, 0};
                        found = true;
                        break;
                    }
                }
            }
            if (!found)
                return false;
        }
        place(item, it, best);
    }

    m_usedArea = 0;
    m_fillScore = 0;
    for (const Bin& bin : m_bins) {
        const PackBin& kind = m_kinds[size_t(bin.kind)];
        m_usedArea += kind.sheetArea;
        const double fill = double(bin.pieceArea) / (double(kind.W) * kind.H);
        m_fillScore += fill * fill;
    }
    return true;
}

} // namespace cutting
