/*
 * Thins a curve to Count of its own points. For each of Count evenly spaced arc lengths, it picks
 * the point whose cumulative length is nearest, moving a single forward cursor through the points.
 */
#include "extract/evenpoints.h"

#include <cmath>

namespace Extract {

std::vector<TPointF> EvenlySpacedPoints(const std::vector<TPointF>& Curve, int Count)
{
    if (Count < 2 || Curve.size() <= size_t(Count))
        return Curve;
    // The length along the curve up to each point.
    std::vector<double> Along(Curve.size(), 0.0);
    for (size_t i = 1; i < Curve.size(); ++i)
        Along[i] = Along[i - 1] + std::hypot(Curve[i].x - Curve[i - 1].x, Curve[i].y - Curve[i - 1].y);
    const double Length = Along.back();
    // A curve with zero total length (all points equal), or a non-number length, yields only its
    // first point.
    if (!(Length > 0.0))
        return { Curve.front() };

    std::vector<TPointF> Out;
    Out.reserve(size_t(Count));
    size_t At = 0;
    // Curve.size() matches no index, so the first pick is always kept.
    size_t Last = Curve.size(); // index of the point taken last
    for (int k = 0; k < Count; ++k) {
        // With Count 3 on a curve 10 long, the wanted lengths are 0, 5 and 10.
        const double Wanted = Length * double(k) / double(Count - 1);
        while (At + 1 < Curve.size() && Along[At + 1] <= Wanted)
            ++At;
        size_t Nearest = At;
        if (At + 1 < Curve.size() && Along[At + 1] - Wanted < Wanted - Along[At])
            Nearest = At + 1;
        // When two neighbouring positions snap to the same point, that point is added only once.
        if (Nearest != Last)
            Out.push_back(Curve[Nearest]);
        Last = Nearest;
    }
    return Out;
}

} // namespace Extract
