#pragma once
// The weighted centre of one run of line pixels across a strip (a column or
// a row of the picture). Shared by line extraction and snapping.

#include "extract/colormatch.h"

#include <algorithm>

namespace Extract {

struct TStripRun
{
    double Centre = 0.0; // sub-pixel position along the strip
    double Weight = 0.0; // total amount of line colour in the run
    int First = 0; // first and last seed pixel
    int Last = 0;
    int Length() const { return Last - First + 1; }
};

// Anti-aliasing and mild blur spread a line at most this many pixels beyond
// the pixels that are mostly line colour.
constexpr int EdgeReach = 2;

// Measures the run whose seed pixels span First..Last. Pixel(i) reads the
// strip for Lo <= i <= Hi; the run's edges never reach below LimitLo or
// above LimitHi (the next run, the region). Edge pixels count by their blend
// with the colour just beyond them, so a light grid line or paper shade
// behind the line does not pull the centre towards itself.
template <class TPixelAt>
TStripRun MeasureRun(
    const TColorMatch& Match, TPixelAt Pixel, int Lo, int Hi, int First, int Last, int LimitLo, int LimitHi)
{
    TStripRun Run;
    Run.First = First;
    Run.Last = Last;
    auto LocalBackground = [&](int i) {
        if (i < Lo || i > Hi)
            return Match.Background();
        const QRgb C = Pixel(i);
        // Something of the target colour there is no background to measure against.
        return Match.Fraction(C, Match.Background()) < TColorMatch::SeedWeight ? C : Match.Background();
    };
    const QRgb BackLo = LocalBackground(First - EdgeReach - 1);
    const QRgb BackHi = LocalBackground(Last + EdgeReach + 1);
    const double Mid = 0.5 * (First + Last);
    double Sum = 0.0, Moment = 0.0;
    for (int i = First; i <= Last; ++i) {
        const double W = Match.Weight(Pixel(i), i <= Mid ? BackLo : BackHi);
        Sum += W;
        Moment += W * i;
    }
    for (int i = First - 1; i >= std::max({ Lo, LimitLo, First - EdgeReach }); --i) {
        const double W = Match.Weight(Pixel(i), BackLo);
        if (W <= 0.0)
            break;
        Sum += W;
        Moment += W * i;
    }
    for (int i = Last + 1; i <= std::min({ Hi, LimitHi, Last + EdgeReach }); ++i) {
        const double W = Match.Weight(Pixel(i), BackHi);
        if (W <= 0.0)
            break;
        Sum += W;
        Moment += W * i;
    }
    Run.Weight = Sum;
    Run.Centre = Sum > 0.0 ? Moment / Sum : Mid;
    return Run;
}

// Groups sorted seed positions into runs: seeds at most Join apart belong to
// one run (a thin steep line may miss a pixel in between).
template <class TSeedVec, class TOut> void GroupSeeds(const TSeedVec& Seeds, int Join, TOut& Out)
{
    for (size_t i = 0; i < Seeds.size();) {
        size_t j = i;
        while (j + 1 < Seeds.size() && Seeds[j + 1] - Seeds[j] <= Join)
            ++j;
        Out.push_back({ int(Seeds[i]), int(Seeds[j]) });
        i = j + 1;
    }
}

} // namespace Extract
