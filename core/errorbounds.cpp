/*
 * Reads error-bar ends, given as picture positions, as y values through In's calibration, and
 * finds a mirrored whisker end by searching along the line from End through Point.
 */
#include "core/errorbounds.h"

#include "core/datainput.h"

#include <algorithm>
#include <cmath>

TErrorValues BoundValues(const TDataInput& In, const TErrorBound& B)
{
    if (!B.Set)
        return {};
    const double A = In.PixelToValue(B.Low).y;
    const double C = In.PixelToValue(B.High).y;
    // fmin and fmax put the two values in order, as an axis may grow either way; where one end
    // reads NaN, both fields get the other end's value.
    return { std::fmin(A, C), std::fmax(A, C) };
}

TPointF MirroredEnd(const TDataInput& In, TPointF Point, TPointF End)
{
    const TPointF Pixels { 2 * Point.x - End.x, 2 * Point.y - End.y };
    const double YP = In.PixelToValue(Point).y;
    const double Target = 2 * YP - In.PixelToValue(End).y;
    const double DX = Point.x - End.x, DY = Point.y - End.y;
    if (!std::isfinite(Target) || (DX == 0 && DY == 0))
        return Pixels;
    // The value along the line beyond Point, at t lengths End..Point: it
    // moves away from YP as t grows on any calibration of one y axis.
    const auto At = [&](double t) { return TPointF { Point.x + t * DX, Point.y + t * DY }; };
    const auto Past = [&](double t) {
        const double V = In.PixelToValue(At(t)).y;
        return std::isfinite(V) && (Target >= YP ? V >= Target : V <= Target);
    };
    double Lo = 0.0, Hi = 1.0;
    // Doubles t until the value passes Target (t = 1, 2, 4, ...), giving up past a million
    // lengths; the bisection below then halves [Lo, Hi] 60 times.
    while (!Past(Hi)) {
        Lo = Hi;
        Hi *= 2;
        if (Hi > 1e6)
            return Pixels;
    }
    for (int k = 0; k < 60; ++k) {
        const double Mid = 0.5 * (Lo + Hi);
        (Past(Mid) ? Hi : Lo) = Mid;
    }
    return At(0.5 * (Lo + Hi));
}

int BoundCount(const std::vector<TErrorBound>& Bounds)
{
    return int(std::count_if(Bounds.begin(), Bounds.end(), [](const TErrorBound& B) { return B.Set; }));
}
