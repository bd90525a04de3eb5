/*
 * Builds and shows the zoom lens. CaptureLens redraws the square around a picture point into a
 * reused RGB32 image, and InvertCrossHair must run after it because each capture overwrites the
 * lens. PaintLens stretches the result into the box, whose paint event hands its painter to
 * OnPaint.
 */
#include "ui/view/zoomlens.h"

#include <QPainter>

#include <algorithm>

void CaptureLens(const TTargetView& View, int BoxWidth, int BoxHeight, int X, int Y, QRgb White, QRgb Outside,
    QImage& Lens)
{
    // The image is reallocated only when its size or format differs, so repeated captures reuse
    // one buffer.
    if (Lens.width() != LensSize || Lens.height() != LensSize || Lens.format() != QImage::Format_RGB32)
        Lens = QImage(LensSize, LensSize, QImage::Format_RGB32);
    const int Left = X - LensCentre;
    const int Top = Y - LensCentre;
    Lens.fill(Outside);
    QPainter P(&Lens);
    // For X = 100, Left = 84, so picture x 84 lands at lens x 0.
    P.translate(-Left, -Top);
    const QRect Square(Left, Top, LensSize, LensSize);
    const QRect Box = QRect(0, 0, BoxWidth, BoxHeight).intersected(Square);
    if (!Box.isEmpty())
        P.fillRect(Box, QColor::fromRgb(White));
    View.Compose(P, { Left, Top, Left + LensSize, Top + LensSize });
}

void InvertCrossHair(QImage& Lens)
{
    const int W = std::min(Lens.width(), LensSize);
    const int H = std::min(Lens.height(), LensSize);
    if (Lens.format() != QImage::Format_RGB32 || W <= LensCentre || H <= LensCentre)
        return;
    for (int y = 0; y < H; ++y) {
        auto* Row = reinterpret_cast<QRgb*>(Lens.scanLine(y));
        // XOR flips the three colour bytes and leaves the top byte unchanged.
        Row[LensCentre] ^= 0x00FFFFFFu;
    }
    auto* Row = reinterpret_cast<QRgb*>(Lens.scanLine(LensCentre));
    for (int x = 0; x < W; ++x)
        Row[x] ^= 0x00FFFFFFu;
}

void PaintLens(QPainter& P, const QImage& Lens, int BoxWidth, int BoxHeight)
{
    const int Side = std::min(BoxWidth, BoxHeight);
    if (Side <= 0 || Lens.isNull())
        return;
    // Without smoothing, each lens pixel stays a sharp block.
    P.setRenderHint(QPainter::SmoothPixmapTransform, false);
    P.drawImage(QRect(0, 0, Side, Side), Lens);
}

TZoomLens::TZoomLens(QWidget* Parent)
    : QWidget(Parent)
{ }

void TZoomLens::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    if (OnPaint)
        OnPaint(P);
}
