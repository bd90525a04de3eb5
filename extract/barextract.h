#pragma once
// Bars of a bar chart by their colour: filled rectangles, upright or lying,
// each read at its far edge (the end away from the baseline) to a fraction of
// a pixel from the anti-aliased blend along that edge.

#include "core/types.h"
#include "extract/colormatch.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace Extract {

struct TBarSettings
{
    TColor Color = 0;
    double Tolerance = 20.0; // CIELAB distance, as for curves
    bool Horizontal = false; // bars lying along the X axis
    // The baseline across the bars (the picture row of upright bars, column
    // of lying ones): a bar beyond it on the far side is read at its near
    // end instead. NaN: every bar is read at its top (right) end.
    double Baseline = std::nan("");
    // A bar is at least this many pixels across, and at least this long:
    // thinner things are lines, letters or noise.
    int MinWidth = 3;
    int MinLength = 2;
};

struct TBar
{
    TRect Box; // its pixels; Right and Bottom exclusive
    // The middle of its far edge: what a series point of it is.
    TPointF Top;
};

// The bars of Settings' colour in Region (empty: the whole picture), in the
// order of their categories: from the left, or from the bottom when lying.
// A shape is a bar when it fills nearly all of its bounding box.
std::vector<TBar> FindBars(const QImage& Picture, const TBarSettings& Settings, const TRect& Region = {});

// The bar of Settings' colour whose far edge lies within Reach pixels of
// Near (its middle point closest), for a press near a bar's top; false when
// none is there. The bars are looked for in Region (empty: the picture).
bool BarNear(const QImage& Picture, const TBarSettings& Settings, TPointF Near, double Reach, TBar& Found,
    const TRect& Region = {});

} // namespace Extract
