#pragma once
// How the picture area maps the picture onto the screen: the zoom, where the
// picture's top-left corner sits in the view and the screen's device pixel
// ratio. Every press, every mark and every scaled picture pixel goes through
// this one mapping, so what the user sees is what a click gives.
//
// View coordinates are the widget's logical pixels; view pixel v covers
// [v, v + 1). Picture positions are exact (TPointF): a whole position is the
// centre of that picture pixel, so picture pixel i covers [i - 0.5, i + 0.5).

#include "core/types.h"

#include <QPointF>
#include <QSize>

#include <cstdint>
#include <span>

class TViewTransform
{
public:
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 32.0;
    // The zoom levels Zoom In and Zoom Out step through, from 10 % to 3200 %.
    static std::span<const double> ZoomSteps();
    // The next step above / below Zoom (a zoom between steps, e.g. after
    // Fit Picture, goes to the neighbouring step).
    static double NextZoomIn(double Zoom);
    static double NextZoomOut(double Zoom);
    // Zoom held inside MinZoom .. MaxZoom; not a number gives 1.
    static double ClampZoom(double Zoom);
    // The largest zoom at which the whole picture (plus Margin view pixels on
    // every side) fits into View, held inside MinZoom .. MaxZoom; 1 for an
    // empty picture or view.
    static double FitZoom(QSize Picture, QSize View, int Margin);

    double Zoom() const { return ZoomValue; }
    void SetZoom(double Zoom) { ZoomValue = ClampZoom(Zoom); }
    // Where the picture's top-left corner lies in the view.
    QPointF Offset() const { return OffsetValue; }
    void SetOffset(QPointF Offset) { OffsetValue = Offset; }
    double DevicePixelRatio() const { return Ratio; }
    void SetDevicePixelRatio(double R) { Ratio = R > 0 ? R : 1.0; }

    // The exact picture position under the centre of the view pixel holding
    // At. At 100 % with a whole offset that is the whole pixel pressed, at
    // 400 % one of the four quarter positions inside it.
    TPointF ViewToPicture(QPointF At) const;
    // Where position P lies in the view (continuous view coordinates).
    QPointF PictureToView(TPointF P) const;
    // The view pixel P falls on; ViewToPicture of that pixel comes back to
    // within half a view pixel of P.
    int64_t ViewColumn(double PictureX) const;
    int64_t ViewRow(double PictureY) const;
    // The picture pixel a view pixel shows (may lie outside the picture).
    int64_t PictureColumn(int64_t ViewX) const;
    int64_t PictureRow(int64_t ViewY) const;
    // How many view pixels Size picture pixels take at this zoom.
    int64_t ViewExtent(int64_t Size) const;
    // The view pixels showing a picture of Width x Height pixels (Right and
    // Bottom exclusive, held inside 32 bits).
    TRect PictureArea(int64_t Width, int64_t Height) const;

    // Sets Zoom and moves the picture so that the picture position under the
    // view point At stays under it, the offset kept on whole view pixels
    // (the view scrolls by whole pixels).
    void ZoomAbout(QPointF At, double NewZoom);
    // Keeps the offset within the pan limits of a view of size View showing
    // the picture with Margin view pixels before its top-left corner (the
    // scroll area's content: Margin plus the zoomed picture): the picture can
    // be moved no further than its far edge reaching the view's far edge, nor
    // its near edge beyond Margin.
    void ClampOffset(QSize Picture, QSize View, int Margin);

private:
    double ZoomValue = 1.0;
    QPointF OffsetValue { 0, 0 };
    double Ratio = 1.0;
};
