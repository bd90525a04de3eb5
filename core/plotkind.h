#pragma once
// What kind of plot a calibration describes, beside the x-y plot of two axes:
//
// Bars: one value axis calibrated by two of its points, the origin (value
// V0) and the axis point (value V1): the Y axis for vertical bars, the X axis
// for horizontal ones. A bar's value is read where its top edge (the end away
// from the origin) crosses that axis; its x value is its category, the bars
// of a series counted from the left (from the bottom for horizontal bars)
// from 1.
//
// Polar: the origin is the centre (radius V0, usually 0), the X axis point a
// point at a known radius R, and the Y axis point a point on the ray of angle
// 0 (on the centre itself: the ray to the right). Values are (angle, radius),
// the angle counter-clockwise or clockwise, in degrees in [0, 360) or radians
// in [0, 2 pi); the radius linear, or log10 when the X axis is.

#include "core/types.h"

#include <string_view>
#include <vector>

enum class TPlotKind
{
    XY,
    Bars,
    Polar
};

struct TPlotShape
{
    TPlotKind Kind = TPlotKind::XY;
    bool Horizontal = false; // bars along the X axis
    bool Clockwise = false; // polar angles
    bool Radians = false; // polar angles
    friend bool operator==(const TPlotShape&, const TPlotShape&) = default;
    bool IsBars() const { return Kind == TPlotKind::Bars; }
    bool IsPolar() const { return Kind == TPlotKind::Polar; }
};

// "XY", "Bars", "Polar": the names of the session file and the batch tool
// (read ignoring case; false for any other text).
const char* PlotKindName(TPlotKind Kind);
bool PlotKindFromName(std::string_view Name, TPlotKind& Kind);

// The angle of Position seen from Centre, measured from the ray through
// Angle0 (to the right when Angle0 is the centre), counter-clockwise on screen
// unless Clockwise; in [0, 2 pi), or in degrees [0, 360).
double PolarAngle(TPointF Centre, TPointF Angle0, TPointF Position, bool Clockwise, bool Radians);

// The category numbers (from 1) of bars whose tops lie at Points: counted
// from the left, or from the bottom for horizontal bars; a tie keeps the
// order of the points.
std::vector<int> BarCategoryNumbers(const std::vector<TPointF>& Points, bool Horizontal);
