#pragma once
// The picture area: the widget the document shows its renderer's image on.
// It paints only from its paint event, composing the exposed part of what the
// renderer told it to show, so a repaint costs the visible area, never the
// whole picture.

#include "paintbox.h"

#include <QWidget>

#include <functional>

class TPaintBoxWidget : public QWidget, public TPaintBox, private TDrawTarget
{
    Q_OBJECT
public:
    explicit TPaintBoxWidget(QWidget* Parent = nullptr);

    // TPaintBox
    int32_t Width() const override { return width(); }
    int32_t Height() const override { return height(); }
    void SetSize(int32_t AWidth, int32_t AHeight) override;
    void Repaint() override { update(); }
    TDrawTarget& Target() override { return *this; }

    // What the widget shows now, for the zoom lens.
    const TTargetView& View() const { return ViewState; }

    // Mouse events in picture pixels.
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;
    // After SetSize: the widget's new size.
    std::function<void(int Width, int Height)> OnResized;
    // Wraps the paint handler, so a failure while painting is reported like
    // any other instead of crossing the event loop.
    std::function<void(const std::function<void()>&)> PaintGuard;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    // TDrawTarget
    void ShowBuffer(const QImage* Buffer, TPoint TopLeft) override;
    void InvertRect(const TRect& R) override;

    TTargetView ViewState;
    qint64 ShownKey = 0; // cache key of the image as last shown
    bool InPaint = false;
    // A repaint of the whole widget is scheduled: the marks that follow a
    // ShowBuffer need no area of their own (a full selection would otherwise
    // queue one rectangle per point).
    bool WholeUpdatePending = false;
};
