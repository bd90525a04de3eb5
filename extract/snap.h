#pragma once
// Moves a click onto the exact centre of the nearest line or marker of a
// colour, reading only a small window around it.

#include "core/types.h"

#include <QImage>

#include <optional>

namespace Extract {

struct TSnapOptions
{
    TColor Color = 0;
    double Tolerance = 20.0; // CIELAB distance, see TColorMatch
    double Radius = 10.0; // picture pixels
    double MaxMarker = 30.0; // larger groups are taken as lines
};

// The centre of the marker, or the nearest point of the centre line of the
// line, nearest to At and within Radius of it; nothing when there is none.
std::optional<TPointF> Snap(const QImage& Picture, TPointF At, const TSnapOptions& Options);

} // namespace Extract
