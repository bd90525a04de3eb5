#pragma once
// A curve's points thinned to a chosen number, evenly spaced along it: a
// curve read at every pixel becomes, say, 50 points a table can hold.

#include "core/types.h"

#include <vector>

namespace Extract {

// Of Curve's points (in their order along the curve), the one nearest to each
// of Count positions evenly spaced by length along the curve, its first and
// last point included. Only points of Curve are taken, so a gap the curve
// jumps is never filled with made-up points; a point nearest to two
// positions is given once. Curves of no more than Count points, and a Count
// below 2, are given as they are.
std::vector<TPointF> EvenlySpacedPoints(const std::vector<TPointF>& Curve, int Count);

} // namespace Extract
