// The calibrated chart the window's extraction is tested on: one sine curve
// drawn into the synthetic chart's frame, with a calibration whose values
// are worked out by hand below.
#pragma once

#include "../extract/synthchart.h"

#include "core/calibration.h"

#include <cmath>

namespace SineChart {

// The curve in picture positions.
inline double Curve(double x)
{
    return 240.0 - 120.0 * std::sin((x - Synth::Left) / 80.0);
}

// Pixel (60, 440) reads (0, 0), (600, 440) reads (10, 0), (60, 40) reads (0, 4).
inline TCalibration Calibration()
{
    TCalibration C;
    C.Origin = { 60, 440 };
    C.PointX = { 600, 440 };
    C.PointY = { 60, 40 };
    C.ValueX = 10;
    C.ValueY = 4;
    return C;
}

// What that calibration gives, by hand: 54 pixels a unit along x, 100 along y.
inline double ValueX(double px)
{
    return (px - 60.0) / 54.0;
}
inline double ValueY(double py)
{
    return (440.0 - py) / 100.0;
}
inline double PixelX(double vx)
{
    return 60.0 + 54.0 * vx;
}

} // namespace SineChart
