// Zoom and pan of the picture area: the View commands, the wheel, the middle
// button and the arrow keys, and the zoom shown in the status bar. The zoom
// belongs to this run of the window, not to the session file.

#include "bm_plotharvest_mainform.h"

#include "numtext.h"
#include "paintboxwidget.h"
#include "viewtransform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One notch of a common mouse wheel.
constexpr int WheelNotch = 120;

} // namespace

double TMainForm::Zoom() const
{
    return pbDocument->Zoom();
}

TPointF TMainForm::PictureAt(QPointF ViewportPoint) const
{
    return pbDocument->ViewTransform().ViewToPicture(
        ViewportPoint - QPointF(pbDocument->mapTo(sbWorkspace->viewport(), QPoint(0, 0))));
}

void TMainForm::SetZoom(double NewZoom, QPointF Anchor)
{
    QScrollBar* H = sbWorkspace->horizontalScrollBar();
    QScrollBar* V = sbWorkspace->verticalScrollBar();
    // The picture's corner in the viewport, as the scroll area places it.
    TViewTransform T;
    T.SetZoom(pbDocument->Zoom());
    T.SetOffset(QPointF(pbDocument->mapTo(sbWorkspace->viewport(), QPoint(0, 0))));
    T.ZoomAbout(Anchor, NewZoom);
    T.ClampOffset(QSize(pbDocument->Width(), pbDocument->Height()), sbWorkspace->viewport()->size(),
        WorkspaceMargin);
    pbDocument->SetZoom(T.Zoom());
    // The scroll bars took the new size of the content at once (the resize
    // reaches the scroll area before this returns).
    H->setValue(int(std::lround(WorkspaceMargin - T.Offset().x())));
    V->setValue(int(std::lround(WorkspaceMargin - T.Offset().y())));
    ShowZoom();
}

void TMainForm::ShowZoom()
{
    // Tenths of a percent, as many as the zoom needs: "100 %", "27.6 %".
    const double Percent = std::round(pbDocument->Zoom() * 1000.0) / 10.0;
    lblZoom->setText(QString::fromStdString(NumberText(Percent, 15, LocaleDecimalSeparator()) + " %"));
}

void TMainForm::aZoomInExecute()
{
    const QSize Size = sbWorkspace->viewport()->size();
    SetZoom(TViewTransform::NextZoomIn(Zoom()), QPointF(Size.width() / 2.0, Size.height() / 2.0));
}

void TMainForm::aZoomOutExecute()
{
    const QSize Size = sbWorkspace->viewport()->size();
    SetZoom(TViewTransform::NextZoomOut(Zoom()), QPointF(Size.width() / 2.0, Size.height() / 2.0));
}

QSize TMainForm::FullViewportSize() const
{
    // Once the whole picture fits, the scroll bars go: their room counts.
    QSize Size = sbWorkspace->viewport()->size();
    if (sbWorkspace->horizontalScrollBar()->isVisible())
        Size.rheight() += sbWorkspace->horizontalScrollBar()->height();
    if (sbWorkspace->verticalScrollBar()->isVisible())
        Size.rwidth() += sbWorkspace->verticalScrollBar()->width();
    return Size;
}

void TMainForm::aFitPictureExecute()
{
    const QSize Picture(pbDocument->Width(), pbDocument->Height());
    SetZoom(TViewTransform::FitZoom(Picture, FullViewportSize(), WorkspaceMargin), QPointF(0, 0));
    sbWorkspace->horizontalScrollBar()->setValue(0);
    sbWorkspace->verticalScrollBar()->setValue(0);
}

void TMainForm::aActualSizeExecute()
{
    const QSize Size = sbWorkspace->viewport()->size();
    SetZoom(1.0, QPointF(Size.width() / 2.0, Size.height() / 2.0));
}

void TMainForm::StartPictureView()
{
    // A hidden window has no picture area to measure yet: 100 %.
    const QSize Room = FullViewportSize();
    const bool Larger = isVisible()
        && (pbDocument->Width() + 2 * WorkspaceMargin > Room.width()
            || pbDocument->Height() + 2 * WorkspaceMargin > Room.height());
    if (Larger) {
        aFitPictureExecute();
    } else {
        pbDocument->SetZoom(1.0);
        sbWorkspace->horizontalScrollBar()->setValue(0);
        sbWorkspace->verticalScrollBar()->setValue(0);
        ShowZoom();
    }
}

void TMainForm::PanBy(QPoint Delta)
{
    QScrollBar* H = sbWorkspace->horizontalScrollBar();
    QScrollBar* V = sbWorkspace->verticalScrollBar();
    H->setValue(H->value() - Delta.x());
    V->setValue(V->value() - Delta.y());
}

bool TMainForm::WorkspaceWheel(QWheelEvent* Event)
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
        if (Z != Zoom())
            SetZoom(Z, Event->position());
        return true;
    }
    if (Event->modifiers() & Qt::ShiftModifier) {
        // Across: Shift turns the vertical wheel sideways.
        const int Delta = Angle.y() != 0 ? Angle.y() : Angle.x();
        QScrollBar* H = sbWorkspace->horizontalScrollBar();
        H->setValue(H->value() - Delta * QApplication::wheelScrollLines() * H->singleStep() / WheelNotch);
        return true;
    }
    return false; // the scroll area scrolls up and down itself
}

bool TMainForm::WorkspaceKey(QKeyEvent* Event)
{
    // In the edit-points mode the selected point takes the arrow keys, Delete
    // and Escape.
    if (aModeEditPoints->isChecked()
        && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && EditPointsKey(Event->key()))
        return true;
    switch (Event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // With points highlighted the arrow keys are theirs, not the view's.
    const TDataDraw* Draw = Document ? Document->Draw.get() : nullptr;
    if (Draw && Draw->SelSeries >= 0 && Draw->SelLast >= Draw->SelFirst)
        return true;
    QScrollBar* H = sbWorkspace->horizontalScrollBar();
    QScrollBar* V = sbWorkspace->verticalScrollBar();
    switch (Event->key()) {
    case Qt::Key_Left:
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
