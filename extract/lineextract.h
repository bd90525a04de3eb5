#pragma once
// Follows one curve of a chosen colour across the picture and gives its
// centre line at sub-pixel accuracy.

#include "core/types.h"
#include "extract/colormatch.h"

#include <QImage>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Extract {

// Called now and then with the fraction of the work done; returning false
// stops the work, and the function then returns nothing.
using TProgress = std::function<bool(double Fraction)>;

struct TLineOptions
{
    TColor Color = 0;
    double Tolerance = 20.0; // CIELAB distance, see TColorMatch
    TRect Region; // where to look; empty means the whole picture
    double Step = 1.0; // picture pixels between output points
    int MaxGap = 20; // longest stretch without line pixels still bridged
    // A position on or near the wanted curve where several of the colour
    // exist; without it the longest curve is taken.
    std::optional<TPointF> Start;
    TProgress Progress;
    // The background and other colours of Region read by ReadPictureColors
    // from this same picture, when the caller has them; else read here.
    std::optional<TPictureColors> Colors;
};

// Points along the curve from left to right, one every Step pixels along x
// (along y where the curve is steeper than 45 degrees), at the weighted
// centre of the line. Rows and columns filled with the colour over nearly the
// whole region (a frame, grid lines of the colour) are never taken.
std::vector<TPointF> ExtractLine(const QImage& Picture, const TLineOptions& Options);

// How sure a run is: where along x the line was seen, and where it was only
// bridged across a stretch with no line of the colour (or none on its course).
struct TLineReport
{
    double From = 0.0; // x of the first and the last point
    double To = 0.0;
    // The stretches of x, ends excluded, bridged with nothing seen.
    std::vector<std::pair<double, double>> Bridges;
    // Share 0..1 of From..To where the line was seen; 0 without points.
    double Covered() const;
    // Those of Points placed on a bridge: more than half a pixel along x
    // from any column where the line was seen.
    int BridgedAmong(const std::vector<TPointF>& Points) const;
};

// The same, telling how sure it is in Report.
std::vector<TPointF> ExtractLine(const QImage& Picture, const TLineOptions& Options, TLineReport& Report);

} // namespace Extract
