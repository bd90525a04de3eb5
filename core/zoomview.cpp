#include "zoomview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr QRgb White = 0xFFFFFFFFu;

// The picture as the renderer lays it: opaque, on white where it is
// transparent.
QImage OnWhite(const QImage& Picture)
{
    if (Picture.format() == QImage::Format_RGB32)
        return Picture;
    QImage Out(Picture.size(), QImage::Format_RGB32);
    Out.fill(White);
    QPainter P(&Out);
    P.drawImage(0, 0, Picture);
    return Out;
}

// Each pixel the mean of the (up to) four pixels it covers.
QImage Halve(const QImage& From)
{
    const int W = std::max(1, (From.width() + 1) / 2), H = std::max(1, (From.height() + 1) / 2);
    QImage To(W, H, QImage::Format_RGB32);
    const int FW = From.width(), FH = From.height();
    for (int y = 0; y < H; ++y) {
        const auto* A = reinterpret_cast<const QRgb*>(From.constScanLine(std::min(2 * y, FH - 1)));
        const auto* B = reinterpret_cast<const QRgb*>(From.constScanLine(std::min(2 * y + 1, FH - 1)));
        auto* Out = reinterpret_cast<QRgb*>(To.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const int x0 = std::min(2 * x, FW - 1), x1 = std::min(2 * x + 1, FW - 1);
            const QRgb p = A[x0], q = A[x1], r = B[x0], s = B[x1];
            const uint32_t Red = qRed(p) + qRed(q) + qRed(r) + qRed(s) + 2;
            const uint32_t Green = qGreen(p) + qGreen(q) + qGreen(r) + qGreen(s) + 2;
            const uint32_t Blue = qBlue(p) + qBlue(q) + qBlue(r) + qBlue(s) + 2;
            Out[x] = qRgb(int(Red / 4), int(Green / 4), int(Blue / 4));
        }
    }
    return To;
}

} // namespace

// ---- TPicturePyramid ----

void TPicturePyramid::Clear()
{
    Levels.clear();
    Key = 0;
    Size = QSize();
}

void TPicturePyramid::SetSource(const QImage& Picture)
{
    if (Picture.isNull()) {
        Clear();
        return;
    }
    if (!Levels.empty() && Picture.cacheKey() == Key && Picture.size() == Size)
        return;
    Key = Picture.cacheKey();
    Size = Picture.size();
    Levels.clear();
    Levels.push_back(OnWhite(Picture));
}

const QImage& TPicturePyramid::Level(int k)
{
    static const QImage None;
    if (Levels.empty())
        return None;
    k = std::max(k, 0);
    while (int(Levels.size()) <= k) {
        const QImage& Last = Levels.back();
        if (Last.width() <= 1 && Last.height() <= 1)
            return Last;
        Levels.push_back(Halve(Last));
        ++Builds;
    }
    return Levels[size_t(k)];
}

// ---- TZoomedView ----

void TZoomedView::ScalePicture(const TRect& Exposed, const TViewTransform& T, const QImage& Picture, QSize Limit)
{
    Pyramid.SetSource(Picture);
    // The picture stops where the paint box does.
    const int PW = std::min(Picture.width(), Limit.width()), PH = std::min(Picture.height(), Limit.height());
    if (PW <= 0 || PH <= 0)
        return;
    const int CW = Canvas.width(), CH = Canvas.height();
    const double Z = T.Zoom();
    if (Z >= 1.0) {
        // Sharp squares: every view pixel takes the picture pixel it shows,
        // the same rule a press maps by.
        const QImage& Src = Pyramid.Level(0);
        const int SW = PW, SH = PH;
        std::vector<int> Cols(static_cast<size_t>(CW));
        int X0 = CW, X1 = 0;
        for (int x = 0; x < CW; ++x) {
            const int64_t c = T.PictureColumn(int64_t(Exposed.Left) + x);
            Cols[size_t(x)] = (c >= 0 && c < SW) ? int(c) : -1;
            if (Cols[size_t(x)] >= 0) {
                X0 = std::min(X0, x);
                X1 = std::max(X1, x + 1);
            }
        }
        if (X0 >= X1)
            return;
        int64_t LastRow = -1;
        const QRgb* LastOut = nullptr;
        for (int y = 0; y < CH; ++y) {
            const int64_t r = T.PictureRow(int64_t(Exposed.Top) + y);
            if (r < 0 || r >= SH)
                continue;
            auto* Out = reinterpret_cast<QRgb*>(Canvas.scanLine(y));
            if (r == LastRow && LastOut) {
                std::memcpy(Out + X0, LastOut + X0, size_t(X1 - X0) * sizeof(QRgb));
            } else {
                const auto* In = reinterpret_cast<const QRgb*>(Src.constScanLine(int(r)));
                // Runs of view pixels showing the same picture pixel.
                for (int x = X0; x < X1;) {
                    const int c = Cols[size_t(x)];
                    int e = x + 1;
                    while (e < X1 && Cols[size_t(e)] == c)
                        ++e;
                    std::fill(Out + x, Out + e, In[c]);
                    x = e;
                }
            }
            LastRow = r;
            LastOut = Out;
        }
        return;
    }
    // Smooth: from the largest level not smaller than the view, filtered
    // over the exposed part only.
    const QImage& Src = Pyramid.Level(std::max(0, int(std::floor(std::log2(1.0 / Z) + 1e-9))));
    if (Src.isNull())
        return;
    // Level k's pixel j covers picture pixels 2^k j .. 2^k (j + 1) - 1.
    const int k = int(std::lround(std::log2(double(Picture.width()) / Src.width())));
    const double LZ = Z * std::ldexp(1.0, k); // view pixels per level pixel
    const QPointF Off = T.Offset();
    // The level pixels under the canvas, two more on each side for the filter.
    const double U0 = (Exposed.Left - Off.x()) / LZ, U1 = (Exposed.Right - Off.x()) / LZ;
    const double V0 = (Exposed.Top - Off.y()) / LZ, V1 = (Exposed.Bottom - Off.y()) / LZ;
    const int SX0 = std::clamp(int(std::floor(U0)) - 2, 0, Src.width());
    const int SX1 = std::clamp(int(std::ceil(U1)) + 2, 0, Src.width());
    const int SY0 = std::clamp(int(std::floor(V0)) - 2, 0, Src.height());
    const int SY1 = std::clamp(int(std::ceil(V1)) + 2, 0, Src.height());
    if (SX0 >= SX1 || SY0 >= SY1)
        return;
    // Only the picture area: the filter must not spill past the picture's
    // own last pixel.
    const TRect Area = T.PictureArea(PW, PH);
    QPainter P(&Canvas);
    P.setClipRect(QRect(Area.Left - Exposed.Left, Area.Top - Exposed.Top, Area.Width(), Area.Height()));
    P.setRenderHint(QPainter::SmoothPixmapTransform, true);
    P.setCompositionMode(QPainter::CompositionMode_Source);
    const QRectF Target(SX0 * LZ + Off.x() - Exposed.Left, SY0 * LZ + Off.y() - Exposed.Top, (SX1 - SX0) * LZ,
        (SY1 - SY0) * LZ);
    P.drawImage(Target, Src, QRectF(SX0, SY0, SX1 - SX0, SY1 - SY0));
}

void TZoomedView::Compose(QPainter& P, const TRect& Exposed, const TViewTransform& T, const TTargetView& Shown,
    const TDataDraw* Draw, const QImage* Picture, QRgb Outside)
{
    if (Exposed.Left >= Exposed.Right || Exposed.Top >= Exposed.Bottom)
        return;
    const QPointF Off = T.Offset();
    const bool Whole = Off.x() == std::round(Off.x()) && Off.y() == std::round(Off.y());
    if (T.Zoom() == 1.0 && Whole) {
        // Exactly the renderer's image, as without zoom.
        const int Dx = int(Off.x()), Dy = int(Off.y());
        QRegion Uncovered(QRect(Exposed.Left, Exposed.Top, Exposed.Width(), Exposed.Height()));
        if (Shown.Buffer && !Shown.Buffer->isNull())
            Uncovered -= QRect(QPoint(Shown.TopLeft.x + Dx, Shown.TopLeft.y + Dy), Shown.Buffer->size());
        for (const QRect& R : Uncovered)
            P.fillRect(R, QColor::fromRgb(Outside));
        P.save();
        P.translate(Dx, Dy);
        Shown.Compose(P, { Exposed.Left - Dx, Exposed.Top - Dy, Exposed.Right - Dx, Exposed.Bottom - Dy });
        P.restore();
        return;
    }
    if (Canvas.width() != Exposed.Width() || Canvas.height() != Exposed.Height())
        Canvas = QImage(Exposed.Width(), Exposed.Height(), QImage::Format_RGB32);
    if (Canvas.isNull())
        return;
    if (Draw) {
        const TRect Area = T.PictureArea(Draw->Bounds.Width(), Draw->Bounds.Height());
        const QRect Paper = QRect(Area.Left - Exposed.Left, Area.Top - Exposed.Top, Area.Width(), Area.Height())
                                .intersected(Canvas.rect());
        // Outside around the picture area, white under it where an opaque
        // picture does not cover it.
        if (Paper != Canvas.rect())
            Canvas.fill(Outside);
        const bool Covered = Picture && !Picture->hasAlphaChannel() && Picture->width() >= Draw->Bounds.Width()
            && Picture->height() >= Draw->Bounds.Height();
        if (!Paper.isEmpty() && !Covered) {
            QPainter F(&Canvas);
            F.fillRect(Paper, QColor::fromRgb(White));
        }
        if (Picture && !Picture->isNull())
            ScalePicture(Exposed, T, *Picture, QSize(Draw->Bounds.Width(), Draw->Bounds.Height()));
        const TPoint At { Exposed.Left, Exposed.Top };
        Draw->DrawZoomedMarks(Canvas, At, T);
        Draw->InvertZoomedSelection(Canvas, At, T);
    } else {
        Canvas.fill(Outside);
    }
    P.save();
    P.setCompositionMode(QPainter::CompositionMode_Source);
    P.drawImage(QPoint(Exposed.Left, Exposed.Top), Canvas);
    P.restore();
}

QImage TZoomedView::ComposeImage(const TRect& Exposed, const TViewTransform& T, const TTargetView& Shown,
    const TDataDraw* Draw, const QImage* Picture, QRgb Outside)
{
    QImage Out(std::max(Exposed.Width(), 0), std::max(Exposed.Height(), 0), QImage::Format_RGB32);
    if (Out.isNull())
        return Out;
    Out.fill(Outside);
    QPainter P(&Out);
    P.translate(-Exposed.Left, -Exposed.Top);
    Compose(P, Exposed, T, Shown, Draw, Picture, Outside);
    return Out;
}
