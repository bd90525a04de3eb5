#pragma once
// Finds the error bars drawn on the points of a series (marker centres of a
// dot plot, the tops of bars): the whisker of a chosen colour running up and
// down from each point, and where it ends, at its cap when it has one.

#include "core/errorbounds.h"
#include "core/types.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

class TDataInput;
class TDataSet;

namespace Extract {

struct TErrorBarOptions
{
    TColor Color = 0;
    double Tolerance = 20.0; // CIELAB distance, see TColorMatch
    TRect Region; // where to look; empty means the whole picture
    // How far from a point its whisker may first be seen, picture pixels:
    // a marker hides the whisker under it, half its size at most.
    double MaxGap = 15.0;
};

// The whisker ends seen above (smaller picture y) and below a point, as
// picture positions straight above and below it.
struct TWhiskers
{
    std::optional<TPointF> Up;
    std::optional<TPointF> Down;
};

// The whiskers of every point, in the order of Points. A whisker is a
// narrow vertical run of the colour that starts within MaxGap of the point;
// it ends at the centre line of its cap (a wider run across its end) or,
// without a cap, where its colour runs out, to a fraction of a pixel by
// the coverage of its last pixel. Lines across (axes, grid lines) and
// filled areas are no whiskers.
std::vector<TWhiskers> FindWhiskers(
    const QImage& Picture, const std::vector<TPointF>& Points, const TErrorBarOptions& Options);

// How the error bars of a run came out: attached to points (both whiskers
// seen, or one mirrored), and points where none was seen.
struct TErrorBarCount
{
    int Found = 0; // points that got an error bar
    int Mirrored = 0; // of them, those with only one whisker, mirrored
    int Missing = 0; // points where no whisker was seen
};

// The bounds the whiskers give the points, through In's calibration: one
// whisker alone is mirrored across its point in the plot's values
// (MirroredEnd). Points without a whisker keep Keep's bound when Keep has
// one for them (an earlier run's, one added by hand).
std::vector<TErrorBound> BoundsFromWhiskers(const TDataInput& In, const std::vector<TPointF>& Points,
    const std::vector<TWhiskers>& Whiskers, const std::vector<TErrorBound>& Keep, TErrorBarCount& Count);

// FindWhiskers and BoundsFromWhiskers on the points of S, whose
// calibration In is: the bounds S gets, every point's.
std::vector<TErrorBound> FindSeriesErrorBars(const QImage& Picture, const TDataInput& In, const TDataSet& S,
    const TErrorBarOptions& Options, TErrorBarCount& Count);

// "6 error bars found (2 mirrored from one whisker), 1 point without one".
std::string ErrorBarCountText(const TErrorBarCount& Count);

} // namespace Extract
