#pragma once
// The zoom lens: a 33 x 33 pixel square of the picture area around the cursor
// with an inverting cross-hair, shown enlarged beside the series list.

#include "core/datadraw.h"

#include <QImage>
#include <QWidget>

#include <functional>

constexpr int LensSize = 33;
constexpr int LensCentre = LensSize / 2; // 16

// Fills Lens (LensSize x LensSize, Format_RGB32) with what the picture area
// shows in the square centred on (X, Y) in picture pixels: the view's image
// with its inverted marks, White inside the paint box where the image does
// not reach, Outside beyond the paint box (Box: its size). Costs the square,
// never the picture.
void CaptureLens(const TTargetView& View, int BoxWidth, int BoxHeight, int X, int Y, QRgb White, QRgb Outside,
    QImage& Lens);

// Inverts column LensCentre and then row LensCentre of Lens, so the centre
// pixel, inverted twice, keeps its own colour.
void InvertCrossHair(QImage& Lens);

// The lens paint box: it only asks its owner to paint it.
class TZoomLens : public QWidget
{
    Q_OBJECT
public:
    explicit TZoomLens(QWidget* Parent = nullptr);
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* Event) override;
};

// Stretches Lens onto the square (0, 0, side, side), side the smaller of the
// box's width and height, without smoothing.
void PaintLens(QPainter& P, const QImage& Lens, int BoxWidth, int BoxHeight);
