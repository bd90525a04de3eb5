#include "core/plotkind.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

const char* PlotKindName(TPlotKind Kind)
{
    return Kind == TPlotKind::Bars ? "Bars" : Kind == TPlotKind::Polar ? "Polar" : "XY";
}

bool PlotKindFromName(std::string_view Name, TPlotKind& Kind)
{
    for (TPlotKind K : { TPlotKind::XY, TPlotKind::Bars, TPlotKind::Polar }) {
        const std::string_view Known = PlotKindName(K);
        const bool Same = Known.size() == Name.size()
            && std::equal(Known.begin(), Known.end(), Name.begin(),
                [](char A, char B) { return (A | 0x20) == (B | 0x20); });
        if (Same) {
            Kind = K;
            return true;
        }
    }
    return false;
}

double PolarAngle(TPointF Centre, TPointF Angle0, TPointF Position, bool Clockwise, bool Radians)
{
    const double TwoPi = 2 * std::numbers::pi;
    // Screen y grows downwards: counter-clockwise on screen is the
    // mathematical sense of (x, -y).
    double Ray = 0.0;
    if (Angle0.x != Centre.x || Angle0.y != Centre.y)
        Ray = std::atan2(Centre.y - Angle0.y, Angle0.x - Centre.x);
    double A = std::atan2(Centre.y - Position.y, Position.x - Centre.x) - Ray;
    if (Clockwise)
        A = -A;
    A = std::fmod(A, TwoPi);
    if (A < 0)
        A += TwoPi;
    // fmod of a value just below 0 added to 2 pi rounds up to 2 pi itself.
    if (A >= TwoPi)
        A = 0.0;
    if (!Radians) {
        A = A * 180.0 / std::numbers::pi;
        if (A >= 360.0)
            A = 0.0;
    }
    return A;
}

std::vector<int> BarCategoryNumbers(const std::vector<TPointF>& Points, bool Horizontal)
{
    std::vector<size_t> Order(Points.size());
    std::iota(Order.begin(), Order.end(), size_t(0));
    // Along the category axis: x to the right, or up the picture.
    const auto At = [&](size_t i) { return Horizontal ? -Points[i].y : Points[i].x; };
    std::stable_sort(Order.begin(), Order.end(), [&](size_t a, size_t b) { return At(a) < At(b); });
    std::vector<int> Numbers(Points.size());
    for (size_t k = 0; k < Order.size(); ++k)
        Numbers[Order[k]] = int(k) + 1;
    return Numbers;
}
