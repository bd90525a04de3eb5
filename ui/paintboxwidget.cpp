#include "paintboxwidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

TPaintBoxWidget::TPaintBoxWidget(QWidget* Parent)
    : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void TPaintBoxWidget::SetSize(int32_t AWidth, int32_t AHeight)
{
    setFixedSize(std::max(AWidth, 0), std::max(AHeight, 0));
    if (OnResized)
        OnResized(width(), height());
    update();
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
    if (!InPaint && !WholeUpdatePending)
        update(QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top));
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
    QRegion Uncovered(Exposed);
    if (ViewState.Buffer && !ViewState.Buffer->isNull())
        Uncovered -= QRect(QPoint(ViewState.TopLeft.x, ViewState.TopLeft.y), ViewState.Buffer->size());
    for (const QRect& R : Uncovered)
        P.fillRect(R, Qt::white);
    ViewState.Compose(P, { Exposed.left(), Exposed.top(), Exposed.right() + 1, Exposed.bottom() + 1 });
}

void TPaintBoxWidget::mousePressEvent(QMouseEvent* Event)
{
    if (OnMouseDown) {
        const QPointF At = Event->position();
        OnMouseDown(Event->button(), Event->modifiers(), int(std::floor(At.x())), int(std::floor(At.y())));
    }
}

void TPaintBoxWidget::mouseMoveEvent(QMouseEvent* Event)
{
    if (OnMouseMove) {
        const QPointF At = Event->position();
        OnMouseMove(Event->modifiers(), int(std::floor(At.x())), int(std::floor(At.y())));
    }
}
