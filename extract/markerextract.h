#pragma once
// Finds the markers of a chosen colour (points of a scatter plot) and gives
// the centre of each at sub-pixel accuracy.

#include "core/types.h"
#include "extract/colormatch.h"
#include "extract/lineextract.h"

#include <QImage>

#include <optional>
#include <vector>

namespace Extract {

struct TMarkerOptions
{
    TColor Color = 0;
    double Tolerance = 20.0; // CIELAB distance, see TColorMatch
    TRect Region; // where to look; empty means the whole picture
    double MinSize = 3.0; // smallest and largest marker, picture pixels across
    double MaxSize = 30.0;
    TProgress Progress;
    // The background and other colours of Region read by ReadPictureColors
    // from this same picture, when the caller has them; else read here.
    std::optional<TPictureColors> Colors;
};

// The weighted centres of the markers, top to bottom, left to right. Groups
// smaller than MinSize are specks; larger than MaxSize are either markers
// touching each other, split by the size of the lone markers, or lines and
// bars of the colour, left out.
std::vector<TPointF> ExtractMarkers(const QImage& Picture, const TMarkerOptions& Options);

} // namespace Extract
