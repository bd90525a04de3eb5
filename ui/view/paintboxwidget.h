#pragma once
// The picture area: the widget the document shows its renderer's image on, at
// any zoom. It paints only from its paint event, composing the exposed part
// of what the renderer told it to show, so a repaint costs the visible area,
// never the whole picture, whatever the zoom.
//
// For the document it is a paint box of the picture's size (Width, Height);
// as a widget it takes that size times the zoom, inside the scroll area.

#include "core/viewtransform.h"
#include "core/zoomview.h"
#include "document/paintbox.h"

#include <QWidget>

#include <functional>
#include <optional>

class TPaintBoxWidget : public QWidget, public TPaintBox, private TDrawTarget
{
    Q_OBJECT
public:
    explicit TPaintBoxWidget(QWidget* Parent = nullptr);

    // TPaintBox: the picture's size, not the zoomed widget's.
    int32_t Width() const override { return PictureWidth; }
    int32_t Height() const override { return PictureHeight; }
    void SetSize(int32_t AWidth, int32_t AHeight) override;
    void Repaint() override { update(); }
    TDrawTarget& Target() override { return *this; }

    // What the widget shows now, for the zoom lens.
    const TTargetView& View() const { return ViewState; }

    // The zoom (1 is 100 %); the widget takes the zoomed size at once. Only
    // the exposed part is painted again: the renderer's image is not rebuilt.
    double Zoom() const { return Transform.Zoom(); }
    void SetZoom(double Zoom);
    // The mapping between this widget's pixels and the picture.
    const TViewTransform& ViewTransform() const { return Transform; }

    // The plain picture and the renderer, which a zoomed view draws from
    // (both may give null).
    std::function<const QImage*()> PictureSource;
    std::function<const TDataDraw*()> DrawSource;

    // Mouse events at exact picture positions.
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers Shift, TPointF At)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At)> OnMouseUp;
    // The buttons held at the last mouse event the widget received.
    Qt::MouseButtons HeldButtons() const { return Held; }

    // A point being dragged: its cross in Color inside the highlight square,
    // drawn over the picture at At until taken away (nullopt). Only the
    // squares it leaves and enters are painted again, so following the mouse
    // costs the same on any picture.
    void SetDragMark(std::optional<TPointF> At, TColor Color);
    std::optional<TPointF> DragMark() const { return DragAt; }
    // While the middle button drags: how far the picture should follow the
    // mouse since the last call, in widget pixels.
    std::function<void(QPoint Delta)> OnPan;
    // After SetSize or SetZoom: the widget's new size.
    std::function<void(int Width, int Height)> OnResized;
    // Wraps the paint handler, so a failure while painting is reported like
    // any other instead of crossing the event loop.
    std::function<void(const std::function<void()>&)> PaintGuard;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    // TDrawTarget
    void ShowBuffer(const QImage* Buffer, TPoint TopLeft) override;
    void InvertRect(const TRect& R) override;
    void ShowArea(const QImage* Buffer, TPoint TopLeft, const TRect& Area) override;
    void ApplySize();
    // The view pixels the drag mark at P covers.
    QRect DragMarkRect(TPointF P) const;
    void PaintDragMark(QPainter& P) const;

    int32_t PictureWidth = 0;
    int32_t PictureHeight = 0;
    TViewTransform Transform;
    TZoomedView Zoomed;
    TTargetView ViewState;
    qint64 ShownKey = 0; // cache key of the image as last shown
    bool InPaint = false;
    // A repaint of the whole widget is scheduled: the marks that follow a
    // ShowBuffer need no area of their own (a full selection would otherwise
    // queue one rectangle per point).
    bool WholeUpdatePending = false;
    // The middle button is held: the global position last seen.
    bool Panning = false;
    QPoint PanFrom;
    Qt::MouseButtons Held;
    std::optional<TPointF> DragAt;
    TColor DragColor = 0;
};
