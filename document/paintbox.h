#pragma once
// The surface the document shows its picture on, reduced to what the document
// needs of it: a size, a way to ask for a repaint, the renderer's target and a
// paint handler. The main window implements it in a widget; the batch tool and
// the tests use TMemoryPaintBox, so the document runs without any widget.
//
// How a widget implements it:
//   - Width()/Height() are the widget's size; SetSize() resizes the widget
//     (fixed size inside its scroll area) and schedules a repaint.
//   - Repaint() is QWidget::update().
//   - Target() returns a TDrawTarget whose ShowBuffer/InvertRect record the
//     state in a TTargetView and schedule a repaint (not from inside
//     paintEvent, which paints the new state anyway).
//   - paintEvent() first calls OnPaint(this) (the document's PaintBoxPaint,
//     which either re-lays the renderer for a new size or has it show its
//     finished image again), then composes the exposed rectangle with
//     TTargetView::Compose.
// The document sets OnPaint in its constructor and clears it in its
// destructor; the paint box must not call it at any other moment.

#include "core/datadraw.h"
#include "core/types.h"

#include <cstdint>

class TPaintBox : public TObject
{
public:
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Both sizes at once, so a resize triggers one re-layout, not two.
    virtual void SetSize(int32_t AWidth, int32_t AHeight) = 0;
    // Asks for a repaint: a widget schedules one, the memory paint box paints
    // at once.
    virtual void Repaint() = 0;
    // What the renderer shows its image on; lives as long as the paint box.
    virtual TDrawTarget& Target() = 0;

    // Called by the paint box at the start of every paint, with itself as
    // Sender.
    TNotifyEvent OnPaint;
};

// A paint box in memory: Repaint() paints at once, Image() is what a screen
// of this size would show now.
class TMemoryPaintBox final : public TPaintBox
{
public:
    TMemoryPaintBox(int32_t AWidth = 640, int32_t AHeight = 480);

    int32_t Width() const override { return ImageTarget.Width; }
    int32_t Height() const override { return ImageTarget.Height; }
    void SetSize(int32_t AWidth, int32_t AHeight) override;
    void Repaint() override;
    TDrawTarget& Target() override { return ImageTarget; }

    // The paint box as shown after the last Repaint() (Format_RGB32).
    QImage Image() const { return ImageTarget.Image(); }
    int PaintCount = 0;
    TImageTarget ImageTarget;
};
