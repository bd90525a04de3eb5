/*
 * Maps between view pixels and picture positions for one zoom and offset. The static helpers pick
 * and clamp zoom levels. The instance methods share one rule: view pixel v shows picture pixel
 * floor((v + 0.5 - offset) / zoom). Because of that, ViewToPicture, PictureColumn, ViewExtent and
 * PictureArea agree on which pixel a press hits and which pixel gets painted. ZoomAbout and
 * ClampOffset only move the offset. Every integer result passes through FloorTo64, so huge or
 * non-finite inputs never reach an overflowing cast.
 */
#include "core/viewtransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Ascending from MinZoom to MaxZoom; NextZoomIn walks it forwards and NextZoomOut backwards, so
// the order must stay sorted.
constexpr std::array<double, 18> Steps { 0.10, 0.15, 0.20, 0.25, 1.0 / 3.0, 0.50, 2.0 / 3.0, 1.0, 1.5, 2.0,
    3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0 };

// Two zooms this close are the same step: Fit may land a rounding error away.
constexpr double Tolerance = 1e-9;

// Floors V into an int64 held to half the type's range, which leaves room for callers that add or
// subtract a few pixels, such as a mark reach.
int64_t FloorTo64(double V)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also lands here.
    if (!(V > -9.0e18))
        return std::numeric_limits<int64_t>::min() / 2;
    if (V >= 9.0e18)
        return std::numeric_limits<int64_t>::max() / 2;
    return int64_t(std::floor(V));
}

} // namespace

std::span<const double> TViewTransform::ZoomSteps()
{
    return Steps;
}

double TViewTransform::NextZoomIn(double Zoom)
{
    // A Fit zoom of 0.9999999999 counts as 1.0, since 1.0 is not above 0.9999999999 * (1 + 1e-9);
    // it steps to 1.5 rather than to 1.0.
    for (double S : Steps)
        if (S > Zoom * (1 + Tolerance))
            return S;
    // At or above 32 there is no higher step.
    return MaxZoom;
}

double TViewTransform::NextZoomOut(double Zoom)
{
    // From the top down, so the first step below Zoom is the nearest; at 1.0 this gives 2/3.
    for (auto It = Steps.rbegin(); It != Steps.rend(); ++It)
        if (*It < Zoom * (1 - Tolerance))
            return *It;
    return MinZoom;
}

double TViewTransform::ClampZoom(double Zoom)
{
    if (std::isnan(Zoom))
        return 1.0;
    return std::clamp(Zoom, MinZoom, MaxZoom);
}

double TViewTransform::FitZoom(QSize Picture, QSize View, int Margin)
{
    const double W = View.width() - 2.0 * Margin, H = View.height() - 2.0 * Margin;
    // A margin of half the view or more leaves W or H non-positive. Example: a 1000 x 500 picture
    // in a 620 x 420 view with margin 10 gives W 600 and H 400, so min(0.6, 0.8) is 0.6.
    if (Picture.width() <= 0 || Picture.height() <= 0 || W <= 0 || H <= 0)
        return 1.0;
    return ClampZoom(std::min(W / Picture.width(), H / Picture.height()));
}

TPointF TViewTransform::ViewToPicture(QPointF At) const
{
    // Every point inside one view pixel gives the same position. At zoom 4 with offset 0, At.x 5.7
    // gives Cx 5.5, and 5.5 / 4 - 0.5 = 0.875.
    const double Cx = std::floor(At.x()) + 0.5, Cy = std::floor(At.y()) + 0.5;
    return { (Cx - OffsetValue.x()) / ZoomValue - 0.5, (Cy - OffsetValue.y()) / ZoomValue - 0.5 };
}

QPointF TViewTransform::PictureToView(TPointF P) const
{
    return { (P.x + 0.5) * ZoomValue + OffsetValue.x(), (P.y + 0.5) * ZoomValue + OffsetValue.y() };
}

int64_t TViewTransform::ViewColumn(double PictureX) const
{
    return FloorTo64((PictureX + 0.5) * ZoomValue + OffsetValue.x());
}

int64_t TViewTransform::ViewRow(double PictureY) const
{
    return FloorTo64((PictureY + 0.5) * ZoomValue + OffsetValue.y());
}

int64_t TViewTransform::PictureColumn(int64_t ViewX) const
{
    return FloorTo64((double(ViewX) + 0.5 - OffsetValue.x()) / ZoomValue);
}

int64_t TViewTransform::PictureRow(int64_t ViewY) const
{
    return FloorTo64((double(ViewY) + 0.5 - OffsetValue.y()) / ZoomValue);
}

int64_t TViewTransform::ViewExtent(int64_t Size) const
{
    // View pixel v shows picture pixel floor((v + 0.5) / zoom), so the last
    // one showing the picture is the last with v + 0.5 < Size * zoom.
    if (Size <= 0)
        return 0;
    // Zoom 0.5, Size 3 gives ceil(1.5 - 0.5) = 1. The floor of 1 keeps a tiny picture visible:
    // Size 1 at zoom 0.1 would otherwise give ceil(-0.4) = 0.
    return std::max<int64_t>(1, int64_t(std::ceil(double(Size) * ZoomValue - 0.5)));
}

TRect TViewTransform::PictureArea(int64_t Width, int64_t Height) const
{
    // View pixel v shows picture pixel floor((v + 0.5 - offset) / zoom).
    auto Clamp = [](double V) {
        return int32_t(std::clamp(
            V, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
    };
    // The first v with v + 0.5 - offset >= 0; offset 10 gives ceil(9.5) = 10.
    const double X0 = std::ceil(OffsetValue.x() - 0.5), Y0 = std::ceil(OffsetValue.y() - 0.5);
    if (Width <= 0 || Height <= 0)
        return { Clamp(X0), Clamp(Y0), Clamp(X0), Clamp(Y0) };
    const double X1 = std::max(X0 + 1, std::ceil(double(Width) * ZoomValue + OffsetValue.x() - 0.5));
    const double Y1 = std::max(Y0 + 1, std::ceil(double(Height) * ZoomValue + OffsetValue.y() - 0.5));
    return { Clamp(X0), Clamp(Y0), Clamp(X1), Clamp(Y1) };
}

void TViewTransform::ZoomAbout(QPointF At, double NewZoom)
{
    const double Old = ZoomValue;
    // SetZoom clamps, so ZoomValue may differ from NewZoom; Old is taken before the change.
    SetZoom(NewZoom);
    // The continuous picture coordinate under At, then the offset that puts
    // it there again at the new zoom.
    const double Ux = (At.x() - OffsetValue.x()) / Old, Uy = (At.y() - OffsetValue.y()) / Old;
    // At.x 100, offset 20, zoom 1 to 2: Ux is 80 and the offset becomes 100 - 160 = -60. Rounding
    // keeps the offset whole, which Compose requires for its unscaled and tiled paths.
    OffsetValue = QPointF(std::round(At.x() - Ux * ZoomValue), std::round(At.y() - Uy * ZoomValue));
}

void TViewTransform::ClampOffset(QSize Picture, QSize View, int Margin)
{
    auto Clamp = [&](double Off, int64_t Extent, int ViewSize) {
        // Scroll range 0 .. max(0, Margin + Extent - View); offset = Margin - scroll.
        const double MaxScroll = double(std::max<int64_t>(0, Margin + Extent - ViewSize));
        // Margin 10, extent 1000, view 600 gives MaxScroll 410, so the offset is held to -400 ..
        // 10. A picture narrower than the view has MaxScroll 0 and is fixed at Margin.
        return std::clamp(Off, Margin - MaxScroll, double(Margin));
    };
    OffsetValue = QPointF(Clamp(OffsetValue.x(), ViewExtent(Picture.width()), View.width()),
        Clamp(OffsetValue.y(), ViewExtent(Picture.height()), View.height()));
}
