/*
 * Routes the user's input over the picture to one of six tool objects and handles the view's zoom
 * and pan. The paint box's mouse callbacks go through the runner into Press, Move and Release,
 * which hand a TToolEvent to the tool selected by Active. Wheel and key events arrive through
 * event filters on the viewport and the scroll area. Zoom and pan change only the paint box's zoom
 * and the scroll bar values, so the picture's placement is always margin minus scroll value. The
 * constructor installs the callbacks and the destructor removes them while the box still exists.
 */
#include "ui/view/pictureview.h"

#include "ui/view/calibratetools.h"
#include "ui/view/editpointstool.h"
#include "ui/view/errorbartool.h"
#include "ui/view/gathertool.h"

#include "core/viewtransform.h"
#include "document/document.h"
#include "ui/view/paintboxwidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// One notch of a common mouse wheel.
constexpr int WheelNotch = 120;

} // namespace

TPictureView::TPictureView(
    QScrollArea* AArea, TPaintBoxWidget* ABox, TToolHost& AHost, TRunner ARun, QObject* Parent)
    : QObject(Parent)
    , ScrollArea(AArea)
    , PaintBox(ABox)
    , BoxAlive(ABox)
    , Viewport(AArea->viewport())
    , Host(AHost)
    , Run(std::move(ARun))
{
    // Each slot is indexed by its TToolKind value, so Tool(Kind) finds a tool for each of the six
    // kinds.
    Tools[size_t(TToolKind::DefineOrigin)] = std::make_unique<TOriginTool>(*this, Host);
    // The bool picks the axis: true for X here, false for Y below.
    Tools[size_t(TToolKind::DefineXAxis)] = std::make_unique<TAxisTool>(*this, Host, true);
    Tools[size_t(TToolKind::DefineYAxis)] = std::make_unique<TAxisTool>(*this, Host, false);
    Tools[size_t(TToolKind::GatherData)] = std::make_unique<TGatherTool>(*this, Host);
    Tools[size_t(TToolKind::EditPoints)] = std::make_unique<TEditPointsTool>(*this, Host);
    Tools[size_t(TToolKind::AddErrorBar)] = std::make_unique<TErrorBarTool>(*this, Host);

    // The callbacks capture this and run inside Run, so a failure in a tool is reported by the
    // window's runner.
    PaintBox->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At) {
        Run([&] { Press(Button, Shift, At); });
    };
    PaintBox->OnMouseMove
        = [this](Qt::KeyboardModifiers Shift, TPointF At) { Run([&] { Move(Shift, At); }); };
    PaintBox->OnMouseUp = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At) {
        Run([&] { Release(Button, Shift, At); });
    };
    PaintBox->OnPan = [this](QPoint Delta) { PanBy(Delta); };
    // The viewport gets the wheel and the scroll area gets the keys; eventFilter tells them apart
    // by Watched.
    Viewport->installEventFilter(this);
    ScrollArea->installEventFilter(this);
}

// BoxAlive is null once the widget was destroyed first; otherwise the callbacks are cleared so the
// surviving box cannot call into this destroyed view through the captured this.
TPictureView::~TPictureView()
{
    // The paint box may outlive the view by a moment (its parent goes later).
    if (!BoxAlive)
        return;
    PaintBox->OnMouseDown = nullptr;
    PaintBox->OnMouseMove = nullptr;
    PaintBox->OnMouseUp = nullptr;
    PaintBox->OnPan = nullptr;
}

TEditPointsTool& TPictureView::EditPoints() const
{
    // The cast holds because the constructor puts a TEditPointsTool in this slot.
    return static_cast<TEditPointsTool&>(Tool(TToolKind::EditPoints));
}

void TPictureView::SetTool(TToolKind Kind)
{
    // The old tool is deactivated while Active still names it. Activate runs even for the same
    // kind, restarting it, but ToolChanged is emitted only on a real change.
    if (Kind != Active) {
        Tool().Deactivate();
        Active = Kind;
        PaintBox->setCursor(Tool().Cursor());
        emit ToolChanged(Kind);
    }
    Tool().Activate();
}

void TPictureView::GatherWhenComplete()
{
    if (Host.Doc().Input->IsComplete())
        SetTool(TToolKind::GatherData);
}

void TPictureView::CancelDrags()
{
    // Every tool is cancelled, not only the active one.
    for (const std::unique_ptr<TPictureTool>& T : Tools)
        T->Cancel();
}

void TPictureView::FocusPicture()
{
    ScrollArea->setFocus(Qt::MouseFocusReason);
}

void TPictureView::Press(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At)
{
    // The right button opens the pop-up menu and does nothing else.
    if (Button != Qt::LeftButton)
        return;
    // HeldButtons is what the paint box recorded for this same event.
    Tool().Press({ Button, PaintBox->HeldButtons(), Shift, At });
}

void TPictureView::Move(Qt::KeyboardModifiers Shift, TPointF At)
{
    // The signal goes out on every move, before the tool sees it, whether or not a button is held.
    emit CursorMoved(Shift, At);
    Tool().Move({ Qt::NoButton, PaintBox->HeldButtons(), Shift, At });
}

void TPictureView::Release(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, TPointF At)
{
    Tool().Release({ Button, PaintBox->HeldButtons(), Shift, At });
}

bool TPictureView::eventFilter(QObject* Watched, QEvent* Event)
{
    // The type first: the area's own events come here while it is taken
    // apart, when it is no longer one to ask anything.
    bool Handled = false;
    // Handled stays false if Run fails, so the event then falls through to the base filter.
    if (Event->type() == QEvent::Wheel && Watched == Viewport)
        Run([&] { Handled = Wheel(static_cast<QWheelEvent*>(Event)); });
    else if (Event->type() == QEvent::KeyPress && Watched == ScrollArea)
        Run([&] { Handled = Key(static_cast<QKeyEvent*>(Event)); });
    return Handled || QObject::eventFilter(Watched, Event);
}

// ---- Zoom and pan ----

double TPictureView::Zoom() const
{
    return PaintBox->Zoom();
}

TPointF TPictureView::PictureAt(QPointF ViewportPoint) const
{
    // mapTo gives the box's corner in the viewport, which includes the margin and the scroll
    // offset; subtracting it gives widget pixels for the transform.
    return PaintBox->ViewTransform().ViewToPicture(
        ViewportPoint - QPointF(PaintBox->mapTo(ScrollArea->viewport(), QPoint(0, 0))));
}

// Example, before clamping: zoom 1 to 2 about viewport (100,100) with the box at (8,8): picture
// point 92 stays under 100, so the offset becomes 100 − 184 = −84 and the scroll value is 8 −
// (−84) = 92.
void TPictureView::SetZoom(double NewZoom, QPointF Anchor)
{
    QScrollBar* H = ScrollArea->horizontalScrollBar();
    QScrollBar* V = ScrollArea->verticalScrollBar();
    // The picture's corner in the viewport, as the scroll area places it.
    TViewTransform T;
    T.SetZoom(PaintBox->Zoom());
    T.SetOffset(QPointF(PaintBox->mapTo(ScrollArea->viewport(), QPoint(0, 0))));
    T.ZoomAbout(Anchor, NewZoom);
    T.ClampOffset(
        QSize(PaintBox->Width(), PaintBox->Height()), ScrollArea->viewport()->size(), WorkspaceMargin);
    // The box takes its new size before the scroll bars are set, so their ranges already fit the
    // zoomed content.
    PaintBox->SetZoom(T.Zoom());
    // The scroll bars took the new size of the content at once (the resize
    // reaches the scroll area before this returns).
    H->setValue(int(std::lround(WorkspaceMargin - T.Offset().x())));
    V->setValue(int(std::lround(WorkspaceMargin - T.Offset().y())));
    emit ZoomChanged(PaintBox->Zoom());
}

void TPictureView::ZoomIn()
{
    const QSize Size = ScrollArea->viewport()->size();
    // Zoom steps from the buttons anchor at the viewport's centre.
    SetZoom(TViewTransform::NextZoomIn(Zoom()), QPointF(Size.width() / 2.0, Size.height() / 2.0));
}

void TPictureView::ZoomOut()
{
    const QSize Size = ScrollArea->viewport()->size();
    SetZoom(TViewTransform::NextZoomOut(Zoom()), QPointF(Size.width() / 2.0, Size.height() / 2.0));
}

QSize TPictureView::FullViewportSize() const
{
    // Once the whole picture fits, the scroll bars go: their room counts.
    QSize Size = ScrollArea->viewport()->size();
    if (ScrollArea->horizontalScrollBar()->isVisible())
        Size.rheight() += ScrollArea->horizontalScrollBar()->height();
    if (ScrollArea->verticalScrollBar()->isVisible())
        Size.rwidth() += ScrollArea->verticalScrollBar()->width();
    return Size;
}

void TPictureView::FitPicture()
{
    const QSize Picture(PaintBox->Width(), PaintBox->Height());
    // Anchored at the corner, then both scroll bars go to 0, so the picture starts at the margin.
    SetZoom(TViewTransform::FitZoom(Picture, FullViewportSize(), WorkspaceMargin), QPointF(0, 0));
    ScrollArea->horizontalScrollBar()->setValue(0);
    ScrollArea->verticalScrollBar()->setValue(0);
}

void TPictureView::ActualSize()
{
    const QSize Size = ScrollArea->viewport()->size();
    SetZoom(1.0, QPointF(Size.width() / 2.0, Size.height() / 2.0));
}

void TPictureView::StartPictureView()
{
    // A hidden window has no picture area to measure yet: 100 %.
    const QSize Room = FullViewportSize();
    // The picture counts as larger when it and a margin on each side do not fit in either
    // direction.
    const bool Larger = ScrollArea->window()->isVisible()
        && (PaintBox->Width() + 2 * WorkspaceMargin > Room.width()
            || PaintBox->Height() + 2 * WorkspaceMargin > Room.height());
    if (Larger) {
        FitPicture();
    } else {
        // SetZoom is bypassed here, so ZoomChanged is emitted directly.
        PaintBox->SetZoom(1.0);
        ScrollArea->horizontalScrollBar()->setValue(0);
        ScrollArea->verticalScrollBar()->setValue(0);
        emit ZoomChanged(PaintBox->Zoom());
    }
}

void TPictureView::PanBy(QPoint Delta)
{
    QScrollBar* H = ScrollArea->horizontalScrollBar();
    QScrollBar* V = ScrollArea->verticalScrollBar();
    // Subtracting makes the picture follow the mouse: a drag of 10 pixels to the right lowers the
    // scroll value by 10.
    H->setValue(H->value() - Delta.x());
    V->setValue(V->value() - Delta.y());
}

bool TPictureView::Wheel(QWheelEvent* Event)
{
    const QPoint Angle = Event->angleDelta();
    if (Event->modifiers() & Qt::ControlModifier) {
        // Zoom about the cursor, a step per notch; finer wheels add up.
        WheelZoomRest += Angle.y() != 0 ? Angle.y() : Angle.x();
        double Z = Zoom();
        while (WheelZoomRest >= WheelNotch) {
            Z = TViewTransform::NextZoomIn(Z);
            WheelZoomRest -= WheelNotch;
        }
        while (WheelZoomRest <= -WheelNotch) {
            Z = TViewTransform::NextZoomOut(Z);
            WheelZoomRest += WheelNotch;
        }
        // Turns below a notch change nothing, yet return true, so Ctrl+wheel never scrolls.
        if (Z != Zoom())
            SetZoom(Z, Event->position());
        return true;
    }
    if (Event->modifiers() & Qt::ShiftModifier) {
        // Across: Shift turns the vertical wheel sideways.
        const int Delta = Angle.y() != 0 ? Angle.y() : Angle.x();
        QScrollBar* H = ScrollArea->horizontalScrollBar();
        // One notch moves by wheelScrollLines × singleStep, for example 3 × 20 = 60 pixels, to the
        // left for a positive angle; the division comes last so small steps are not lost.
        H->setValue(H->value() - Delta * QApplication::wheelScrollLines() * H->singleStep() / WheelNotch);
        return true;
    }
    return false; // the scroll area scrolls up and down itself
}

bool TPictureView::Key(QKeyEvent* Event)
{
    // Shift does not count against Plain.
    const bool Plain = !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The active tool first (Edit Points takes the arrow keys, Delete and
    // Escape for its point).
    if (Plain && Tool().Key(Event->key()))
        return true;
    // Keys that are not arrows and not taken by the tool go back to Qt.
    switch (Event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    if (!Plain)
        return false;
    // With points highlighted the arrow keys are theirs, not the view's.
    const TDataDraw* Draw = Host.Doc().Draw.get();
    // A highlighted range (SelLast ≥ SelFirst in a selected series) swallows the arrows without
    // scrolling.
    if (Draw && Draw->SelSeries >= 0 && Draw->SelLast >= Draw->SelFirst)
        return true;
    QScrollBar* H = ScrollArea->horizontalScrollBar();
    QScrollBar* V = ScrollArea->verticalScrollBar();
    switch (Event->key()) {
    case Qt::Key_Left:
        // Each arrow scrolls by the bar's single step, through its own action so the range clamps
        // it.
        H->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        H->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Up:
        V->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    default:
        V->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    }
    return true;
}
