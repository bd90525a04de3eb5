#pragma once
// Orders of a series' points: by their x value, or along the curve they draw.
// Each gives a permutation: Order[k] is the index of the point that comes
// k-th.

#include "core/types.h"

#include <vector>

// By x value, equal values (and the order of points that are no number,
// which come last) as they were.
std::vector<int> OrderByValue(const std::vector<double>& X);

// Along the curve the points draw: a chain grown from the first point at
// whichever end has the nearer point left, taking that point each time, so
// points gathered in any order come out as one line from end to end. Runs
// the way the given points mostly ran: it starts at the end whose point came
// first. Positions are picture pixels; near neighbours are found through a
// grid, so large extracted series take about linear time.
std::vector<int> OrderAlongCurve(const std::vector<TPointF>& Points);

// Length of the line through Points in Order (all of them in their order
// when Order is empty).
double PathLength(const std::vector<TPointF>& Points, const std::vector<int>& Order = {});
