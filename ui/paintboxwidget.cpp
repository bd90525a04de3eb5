#include "paintboxwidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

TPaintBoxWidget::TPaintBoxWidget(QWidget* Parent)
    : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void TPaintBoxWidget::ApplySize()
{
    // A widget cannot grow beyond QWIDGETSIZE_MAX; the zoom steps keep far
    // below it for any picture the program loads.
    auto Extent = [this](int32_t Size) {
        return int(std::min<int64_t>(Transform.ViewExtent(Size), QWIDGETSIZE_MAX));
    };
    setFixedSize(Extent(PictureWidth), Extent(PictureHeight));
    if (OnResized)
        OnResized(width(), height());
    update();
}

void TPaintBoxWidget::SetSize(int32_t AWidth, int32_t AHeight)
{
    PictureWidth = std::max(AWidth, 0);
    PictureHeight = std::max(AHeight, 0);
    ApplySize();
}

void TPaintBoxWidget::SetZoom(double Zoom)
{
    Transform.SetZoom(Zoom);
    ApplySize();
}

void TPaintBoxWidget::ShowBuffer(const QImage* Buffer, TPoint TopLeft)
{
    // Every paint asks the document to show its image again. Unless the
    // image was rebuilt meanwhile (a rebuild changes its cache key), that is
    // what the widget shows already, and the highlight on it stays.
    const qint64 Key = Buffer ? Buffer->cacheKey() : 0;
    if (InPaint && Buffer == ViewState.Buffer && TopLeft == ViewState.TopLeft && Key == ShownKey)
        return;
    ViewState.Show(Buffer, TopLeft);
    ShownKey = Key;
    // From inside the paint event the new state is painted anyway.
    if (!InPaint) {
        WholeUpdatePending = true;
        update();
    }
}

void TPaintBoxWidget::InvertRect(const TRect& R)
{
    ViewState.Invert(R);
    if (InPaint || WholeUpdatePending)
        return;
    if (Transform.Zoom() == 1.0) {
        update(QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top));
    } else {
        // The square keeps its size on the screen around its point's view
        // pixel; the whole visible part is repainted, once for many squares.
        WholeUpdatePending = true;
        update();
    }
}

void TPaintBoxWidget::paintEvent(QPaintEvent* Event)
{
    InPaint = true;
    WholeUpdatePending = false;
    auto Paint = [&] {
        if (OnPaint)
            OnPaint(this);
    };
    if (PaintGuard)
        PaintGuard(Paint);
    else
        Paint();
    InPaint = false;

    QPainter P(this);
    const QRect Exposed = Event->rect();
    // White where the image does not reach (none yet, or smaller than the box).
    Zoomed.Compose(P, { Exposed.left(), Exposed.top(), Exposed.right() + 1, Exposed.bottom() + 1 }, Transform,
        ViewState, DrawSource ? DrawSource() : nullptr, PictureSource ? PictureSource() : nullptr,
        qRgb(255, 255, 255));
}

void TPaintBoxWidget::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::MiddleButton) {
        Panning = true;
        PanFrom = Event->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (OnMouseDown)
        OnMouseDown(Event->button(), Event->modifiers(), Transform.ViewToPicture(Event->position()));
}

void TPaintBoxWidget::mouseMoveEvent(QMouseEvent* Event)
{
    if (Panning) {
        const QPoint Now = Event->globalPosition().toPoint();
        const QPoint Delta = Now - PanFrom;
        PanFrom = Now;
        if (OnPan && !Delta.isNull())
            OnPan(Delta);
    }
    if (OnMouseMove)
        OnMouseMove(Event->modifiers(), Transform.ViewToPicture(Event->position()));
}

void TPaintBoxWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::MiddleButton && Panning) {
        Panning = false;
        setCursor(Qt::CrossCursor);
    }
}
