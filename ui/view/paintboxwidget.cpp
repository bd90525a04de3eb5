#include "ui/view/paintboxwidget.h"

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
    const bool Same = Buffer == ViewState.Buffer && TopLeft == ViewState.TopLeft && Key == ShownKey;
    // Nothing to take away either: what is shown stays as it is.
    if (Same && (InPaint || ViewState.Marks.empty()))
        return;
    ViewState.Show(Buffer, TopLeft);
    ShownKey = Key;
    // From inside the paint event the new state is painted anyway.
    if (!InPaint) {
        WholeUpdatePending = true;
        update();
    }
}

void TPaintBoxWidget::ShowArea(const QImage* Buffer, TPoint TopLeft, const TRect& Area)
{
    // Highlights to take away, or another image: all of it, as ever.
    if (InPaint || Buffer != ViewState.Buffer || TopLeft != ViewState.TopLeft || !ViewState.Marks.empty()) {
        ShowBuffer(Buffer, TopLeft);
        return;
    }
    ShownKey = Buffer ? Buffer->cacheKey() : 0;
    if (WholeUpdatePending)
        return;
    // The view pixels of the area, and around them as far as a mark drawn
    // at its screen size reaches when zoomed out.
    constexpr int64_t Around = 32;
    const int64_t L = Transform.ViewColumn(double(int64_t(Area.Left) + TopLeft.x)) - Around;
    const int64_t T = Transform.ViewRow(double(int64_t(Area.Top) + TopLeft.y)) - Around;
    const int64_t R = Transform.ViewColumn(double(int64_t(Area.Right) + TopLeft.x)) + Around;
    const int64_t B = Transform.ViewRow(double(int64_t(Area.Bottom) + TopLeft.y)) + Around;
    const auto Held = [](int64_t V) { return int(std::clamp<int64_t>(V, -1, int64_t(QWIDGETSIZE_MAX))); };
    const QRect View(QPoint(Held(L), Held(T)), QPoint(Held(R), Held(B)));
    update(View & rect());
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
    // Each exposed rectangle on its own: a dragged mark exposes two small
    // squares that may lie far apart, and their bounding box could be most
    // of the view. White where the image does not reach (none yet, or
    // smaller than the box).
    const TDataDraw* Draw = DrawSource ? DrawSource() : nullptr;
    const QImage* Picture = PictureSource ? PictureSource() : nullptr;
    for (const QRect& Exposed : Event->region())
        Zoomed.Compose(P, { Exposed.left(), Exposed.top(), Exposed.right() + 1, Exposed.bottom() + 1 },
            Transform, ViewState, Draw, Picture, qRgb(255, 255, 255));
    PaintDragMark(P);
}

QRect TPaintBoxWidget::DragMarkRect(TPointF P) const
{
    // The highlight square's size around the view pixel the position falls
    // on, held inside the widget's coordinates.
    const int64_t Half = 2 * TDataDraw::CrossSize;
    const int64_t X = std::clamp<int64_t>(Transform.ViewColumn(P.x), -Half, int64_t(QWIDGETSIZE_MAX));
    const int64_t Y = std::clamp<int64_t>(Transform.ViewRow(P.y), -Half, int64_t(QWIDGETSIZE_MAX));
    return QRect(int(X - Half), int(Y - Half), int(2 * Half), int(2 * Half));
}

void TPaintBoxWidget::PaintDragMark(QPainter& P) const
{
    if (!DragAt)
        return;
    const QRect Square = DragMarkRect(*DragAt);
    const QPoint C = Square.topLeft() + QPoint(2 * TDataDraw::CrossSize, 2 * TDataDraw::CrossSize);
    P.save();
    P.setClipRect(rect());
    // The cross as the renderer draws it: 7 pixels each way, in the series'
    // colour; then the frame of a highlighted point around it.
    const QColor Color = QColor::fromRgb(QRgb(0xFF000000u | DragColor));
    P.fillRect(QRect(C.x() - TDataDraw::CrossSize, C.y(), 2 * TDataDraw::CrossSize + 1, 1), Color);
    P.fillRect(QRect(C.x(), C.y() - TDataDraw::CrossSize, 1, 2 * TDataDraw::CrossSize + 1), Color);
    PaintHighlight(P, { Square.left(), Square.top(), Square.right() + 1, Square.bottom() + 1 },
        { 0, 0, width(), height() });
    P.restore();
}

void TPaintBoxWidget::SetDragMark(std::optional<TPointF> At, TColor Color)
{
    if (DragAt)
        update(DragMarkRect(*DragAt));
    DragAt = At;
    DragColor = Color;
    if (DragAt)
        update(DragMarkRect(*DragAt));
}

void TPaintBoxWidget::mousePressEvent(QMouseEvent* Event)
{
    Held = Event->buttons();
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
    Held = Event->buttons();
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
    Held = Event->buttons();
    if (Event->button() == Qt::MiddleButton && Panning) {
        Panning = false;
        setCursor(Qt::CrossCursor);
        return;
    }
    if (OnMouseUp)
        OnMouseUp(Event->button(), Event->modifiers(), Transform.ViewToPicture(Event->position()));
}
