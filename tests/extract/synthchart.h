#pragma once
// Charts drawn here from known functions, so the exact centre of every line
// and marker is known, plus the rough copies a user's picture might be: a
// JPEG, a slightly turned scan, a noisy and blurred one.

#include "core/types.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace Synth {

// The plot area in picture positions (a whole position is a pixel centre).
constexpr double Left = 60, Right = 600, Top = 40, Bottom = 440;
constexpr int Width = 660, Height = 490;

// y of a curve, in picture positions, for x in picture positions.
using TCurve = std::function<double(double)>;

// QPainter measures from pixel corners, positions from pixel centres.
inline QPointF ToPaint(double x, double y)
{
    return { x + 0.5, y + 0.5 };
}

struct TChart
{
    QImage Picture;
    // Maps a position of Picture back to the chart as drawn (identity but
    // for the turned copy).
    std::function<TPointF(TPointF)> Untransform = [](TPointF P) { return P; };
};

inline QImage Blank()
{
    QImage I(Width, Height, QImage::Format_RGB32);
    I.fill(Qt::white);
    return I;
}

// Light grid lines every GridX / GridY pixels (or at the given rows), and a
// black frame on the plot area.
inline void DrawFrameAndGrid(QImage& I, const std::vector<double>& GridRows, double GridX = 54.0)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(QColor(210, 210, 210), 1.0));
    for (double x = Left + GridX; x < Right - 1; x += GridX)
        P.drawLine(ToPaint(x, Top), ToPaint(x, Bottom));
    for (double y : GridRows)
        P.drawLine(ToPaint(Left, y), ToPaint(Right, y));
    P.setPen(QPen(Qt::black, 1.0));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(ToPaint(Left, Top), ToPaint(Right, Bottom)));
}

inline std::vector<double> EvenRows(double Spacing = 40.0)
{
    std::vector<double> Rows;
    for (double y = Top + Spacing; y < Bottom - 1; y += Spacing)
        Rows.push_back(y);
    return Rows;
}

inline void DrawCurve(
    QImage& I, const TCurve& F, QColor Color, double PenWidth, double X0 = Left + 2, double X1 = Right - 2)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath Path;
    Path.moveTo(ToPaint(X0, F(X0)));
    for (double x = X0 + 0.125; x <= X1 + 1e-9; x += 0.125)
        Path.lineTo(ToPaint(x, F(x)));
    P.setPen(QPen(Color, PenWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    P.setBrush(Qt::NoBrush);
    P.drawPath(Path);
}

// The same drawn dashed: Dashes alternates lengths of ink and gap in pen
// widths (Qt's dash pattern); a round cap with ink lengths near zero draws dots.
inline void DrawDashedCurve(QImage& I, const TCurve& F, QColor Color, double PenWidth,
    const QList<qreal>& Dashes, Qt::PenCapStyle Cap = Qt::FlatCap, double X0 = Left + 2,
    double X1 = Right - 2)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath Path;
    Path.moveTo(ToPaint(X0, F(X0)));
    for (double x = X0 + 0.125; x <= X1 + 1e-9; x += 0.125)
        Path.lineTo(ToPaint(x, F(x)));
    QPen Pen(Color, PenWidth, Qt::CustomDashLine, Cap, Qt::RoundJoin);
    Pen.setDashPattern(Dashes);
    P.setPen(Pen);
    P.setBrush(Qt::NoBrush);
    P.drawPath(Path);
}

enum class TShape
{
    Circle,
    Square,
    Diamond
};

inline void DrawMarker(QImage& I, TPointF C, double Size, QColor Color, TShape Shape)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
    const QPointF M = ToPaint(C.x, C.y);
    const double h = Size / 2;
    switch (Shape) {
    case TShape::Circle:
        P.drawEllipse(M, h, h);
        break;
    case TShape::Square:
        P.drawRect(QRectF(M.x() - h, M.y() - h, Size, Size));
        break;
    case TShape::Diamond:
        P.drawPolygon(QPolygonF({ QPointF(M.x(), M.y() - h), QPointF(M.x() + h, M.y()),
            QPointF(M.x(), M.y() + h), QPointF(M.x() - h, M.y()) }));
        break;
    }
}

// The outline alone, drawn with a pen of PenWidth (an open marker).
inline void DrawHollowMarker(
    QImage& I, TPointF C, double Size, QColor Color, TShape Shape, double PenWidth = 1.0)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Color, PenWidth));
    P.setBrush(Qt::NoBrush);
    const QPointF M = ToPaint(C.x, C.y);
    const double h = (Size - PenWidth) / 2;
    switch (Shape) {
    case TShape::Circle:
        P.drawEllipse(M, h, h);
        break;
    case TShape::Square:
        P.drawRect(QRectF(M.x() - h, M.y() - h, 2 * h, 2 * h));
        break;
    case TShape::Diamond:
        P.drawPolygon(QPolygonF({ QPointF(M.x(), M.y() - h), QPointF(M.x() + h, M.y()),
            QPointF(M.x(), M.y() + h), QPointF(M.x() - h, M.y()) }));
        break;
    }
}

inline QImage Jpeg(const QImage& I, int Quality = 80)
{
    QByteArray Bytes;
    QBuffer B(&Bytes);
    B.open(QIODevice::WriteOnly);
    I.save(&B, "JPG", Quality);
    return QImage::fromData(Bytes, "JPG").convertToFormat(QImage::Format_RGB32);
}

// Turned by Degrees about the picture's middle, resampled smoothly.
inline TChart Turned(const QImage& I, double Degrees)
{
    QTransform T;
    T.translate(Width / 2.0, Height / 2.0);
    T.rotate(Degrees);
    T.translate(-Width / 2.0, -Height / 2.0);
    QImage Out = Blank();
    QPainter P(&Out);
    P.setRenderHint(QPainter::SmoothPixmapTransform, true);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setTransform(T);
    P.drawImage(0, 0, I);
    P.end();
    const QTransform Back = T.inverted();
    TChart C;
    C.Picture = Out;
    C.Untransform = [Back](TPointF Q) {
        const QPointF O = Back.map(QPointF(Q.x + 0.5, Q.y + 0.5));
        return TPointF { O.x() - 0.5, O.y() - 0.5 };
    };
    return C;
}

// A [1 2 1] blur both ways, then Gaussian noise of Sigma in every channel.
inline QImage NoisyBlurred(const QImage& I, double Sigma = 6.0)
{
    const int W = I.width(), H = I.height();
    std::vector<double> Ch(size_t(W) * size_t(H) * 3), Tmp(Ch.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb C = I.pixel(x, y);
            const size_t k = (size_t(y) * size_t(W) + size_t(x)) * 3;
            Ch[k] = qRed(C);
            Ch[k + 1] = qGreen(C);
            Ch[k + 2] = qBlue(C);
        }
    auto At = [&](const std::vector<double>& V, int x, int y, int c) {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        return V[(size_t(y) * size_t(W) + size_t(x)) * 3 + size_t(c)];
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                Tmp[(size_t(y) * size_t(W) + size_t(x)) * 3 + size_t(c)]
                    = (At(Ch, x - 1, y, c) + 2 * At(Ch, x, y, c) + At(Ch, x + 1, y, c)) / 4;
    std::mt19937 Random(12345);
    std::normal_distribution<double> Noise(0.0, Sigma);
    QImage Out(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int V[3];
            for (int c = 0; c < 3; ++c) {
                const double B = (At(Tmp, x, y - 1, c) + 2 * At(Tmp, x, y, c) + At(Tmp, x, y + 1, c)) / 4;
                V[c] = std::clamp(int(std::lround(B + Noise(Random))), 0, 255);
            }
            Out.setPixel(x, y, qRgb(V[0], V[1], V[2]));
        }
    return Out;
}

// Distance from P to the curve y = F(x), along the curve's normal (the
// nearest point of the curve).
inline double NormalDistance(const TCurve& F, TPointF P, double Reach = 12.0)
{
    double Best = 1e300, BestX = P.x;
    for (double x = P.x - Reach; x <= P.x + Reach; x += 0.05) {
        const double D = std::hypot(x - P.x, F(x) - P.y);
        if (D < Best) {
            Best = D;
            BestX = x;
        }
    }
    for (double x = BestX - 0.05; x <= BestX + 0.05; x += 0.0005)
        Best = std::min(Best, std::hypot(x - P.x, F(x) - P.y));
    return Best;
}

} // namespace Synth
