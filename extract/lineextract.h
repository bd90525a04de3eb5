#pragma once
// Follows one curve of a chosen colour across the picture and gives its
// centre line at sub-pixel accuracy.

#include "colormatch.h"
#include "types.h"

#include <QImage>

#include <functional>
#include <optional>
#include <vector>

namespace Extract {

// Called now and then with the fraction of the work done; returning false
// stops the work, and the function then returns nothing.
using TProgress = std::function<bool(double Fraction)>;

struct TLineOptions
{
    TColor Color = 0;
    double Tolerance = 20.0; // CIELAB distance, see TColorMatch
    TRect Region;            // where to look; empty means the whole picture
    double Step = 1.0;       // picture pixels between output points
    int MaxGap = 20;         // longest stretch without line pixels still bridged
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

} // namespace Extract
