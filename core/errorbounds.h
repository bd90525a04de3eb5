#pragma once
// Error bars of a series' points: for a point, the two ends of its whiskers
// as picture positions, like the point itself, so their values come through
// the calibration as every point's do and a log axis reads them right.

#include "core/types.h"

#include <limits>
#include <vector>

class TDataInput;

// The whisker ends of one point. Which end is the lower value is left to
// the calibration (an axis may grow either way): Low and High are the ends
// as they were given, BoundValues puts them in order.
struct TErrorBound
{
    bool Set = false;
    TPointF Low;
    TPointF High;
    friend bool operator==(const TErrorBound&, const TErrorBound&) = default;
};

// A bound as plot values on the y axis: the smaller and the larger; NaN
// for a point without a bound.
struct TErrorValues
{
    double Low = std::numeric_limits<double>::quiet_NaN();
    double High = std::numeric_limits<double>::quiet_NaN();
};

TErrorValues BoundValues(const TDataInput& In, const TErrorBound& B);

// The whisker end that mirrors End across Point in the plot's values: the
// position on the line from End through Point, beyond Point, whose y value
// lies as far from Point's as End's does on the other side (on a log axis
// a different distance in pixels). Where no such value exists (below zero
// on a log axis) the mirror in pixels.
TPointF MirroredEnd(const TDataInput& In, TPointF Point, TPointF End);

// How many points of Bounds have a bound.
int BoundCount(const std::vector<TErrorBound>& Bounds);
