#include "ui/dialogs/coordsystemdiagram.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// The labels of the editor sit around fixed places; the drawing is laid out
// around them: origin low on the left, X point far right, Y point above the
// origin, the whole system turned a few degrees counter-clockwise.
const QPointF OriginAt(72.0, 376.0);
const double Tilt = std::atan2(18.0, 360.0);
const double DistX = 360.0;
const double DistY = 156.0;

// Screen directions (y grows downwards) of the turned axes.
QPointF AlongX()
{
    return QPointF(std::cos(Tilt), -std::sin(Tilt));
}
QPointF AlongY()
{
    return QPointF(-std::sin(Tilt), -std::cos(Tilt));
}
// Square to the X axis, pointing down and away from the drawing.
QPointF BelowX()
{
    return QPointF(std::sin(Tilt), std::cos(Tilt));
}

const QColor Red(255, 0, 0);
const QColor Blue(0, 128, 255);
const QColor Purple(128, 0, 128);
const QColor Green(0, 128, 0);
const QColor AxisGrey(70, 70, 70);
const QColor LightGrey(150, 150, 150);

QPointF Unit(QPointF V)
{
    const double L = std::hypot(V.x(), V.y());
    return L > 0 ? V / L : V;
}

// A filled arrow head with its tip at Tip, pointing along Dir.
void ArrowHead(
    QPainter& P, QPointF Tip, QPointF Dir, const QColor& C, double Length = 10.0, double Half = 4.0)
{
    const QPointF U = Unit(Dir);
    const QPointF N(-U.y(), U.x());
    const QPointF Base = Tip - U * Length;
    P.save();
    P.setPen(Qt::NoPen);
    P.setBrush(C);
    P.drawPolygon(QPolygonF({ Tip, Base + N * Half, Base - N * Half }));
    P.restore();
}

void Line(
    QPainter& P, QPointF A, QPointF B, const QColor& C, double Width, Qt::PenStyle Style = Qt::SolidLine)
{
    QPen Pen(C, Width, Style, Qt::FlatCap);
    P.setPen(Pen);
    P.drawLine(QLineF(A, B));
}

// A dimension line from A to B with arrows out to both ends and short bars
// across them.
void Dimension(QPainter& P, QPointF A, QPointF B, const QColor& C)
{
    const QPointF U = Unit(B - A);
    const QPointF N(-U.y(), U.x());
    Line(P, A + U * 8.0, B - U * 8.0, C, 1.5);
    ArrowHead(P, A, A - B, C);
    ArrowHead(P, B, B - A, C);
    Line(P, A - N * 6.0, A + N * 6.0, C, 1.5);
    Line(P, B - N * 6.0, B + N * 6.0, C, 1.5);
}

void Dot(QPainter& P, QPointF At, const QColor& C)
{
    P.setPen(QPen(C.darker(150), 1.0));
    P.setBrush(C);
    P.drawEllipse(At, 6.0, 6.0);
}

QFont MarkFont()
{
    QFont F(QStringLiteral("Verdana"));
    F.setStyleHint(QFont::SansSerif);
    F.setPixelSize(16);
    F.setItalic(true);
    return F;
}

void Mark(QPainter& P, QPointF BaselineLeft, const QString& Text, const QColor& C)
{
    P.setPen(C);
    P.drawText(BaselineLeft, Text);
}

} // namespace

namespace CSystDiagram {

QPointF Origin()
{
    return OriginAt;
}
QPointF PointX()
{
    return OriginAt + AlongX() * DistX;
}
QPointF PointY()
{
    return OriginAt + AlongY() * DistY;
}

QImage Draw()
{
    QImage Img(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::transparent);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);
    P.setFont(MarkFont());

    const QPointF O = Origin();
    const QPointF X = PointX();
    const QPointF Y = PointY();

    // The picture's horizontal through the origin and the angle the X axis
    // makes with it.
    Line(P, O, O + QPointF(300.0, 0.0), LightGrey, 1.0, Qt::DashLine);
    // The wedge is thin at this tilt, so it is filled as well as edged.
    const double ArcRadius = 190.0;
    const QRectF ArcBox(O.x() - ArcRadius, O.y() - ArcRadius, 2 * ArcRadius, 2 * ArcRadius);
    const int TiltSixteenths = int(std::lround(Tilt * 180.0 / std::numbers::pi * 16.0));
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 128, 0, 50));
    P.drawPie(ArcBox, 0, TiltSixteenths);
    P.setPen(QPen(Green, 2.5, Qt::SolidLine, Qt::FlatCap));
    P.setBrush(Qt::NoBrush);
    P.drawArc(ArcBox, 0, TiltSixteenths);
    Mark(P, QPointF(254.0, 354.0), QString(QChar(0x03B1)), Green);

    // The axes.
    const QPointF TipX = O + AlongX() * 402.0;
    const QPointF TipY = O + AlongY() * 250.0;
    Line(P, O, TipX - AlongX() * 6.0, AxisGrey, 1.5);
    ArrowHead(P, TipX, AlongX(), AxisGrey, 12.0, 5.0);
    Line(P, O, TipY - AlongY() * 6.0, AxisGrey, 1.5);
    ArrowHead(P, TipY, AlongY(), AxisGrey, 12.0, 5.0);
    Mark(P, TipX + QPointF(-14.0, 22.0), QStringLiteral("x"), AxisGrey);
    Mark(P, TipY + QPointF(10.0, 10.0), QStringLiteral("y"), AxisGrey);

    // The distance along X, under the axis, from the origin to below the X point.
    const QPointF DxA = O + BelowX() * 46.0;
    const QPointF DxB = X + BelowX() * 46.0;
    Line(P, X + BelowX() * 9.0, DxB + BelowX() * 6.0, Blue, 1.0, Qt::DashLine);
    Dimension(P, DxA, DxB, Blue);
    Mark(P, QPointF(212.0, 404.0), QStringLiteral("\u0394x"), Blue);

    // The distance along Y, beside the axis, from the X axis up to the Y point's height.
    const QPointF DyA = O + AlongX() * 90.0;
    const QPointF DyB = Y + AlongX() * 90.0;
    Line(P, Y + AlongX() * 9.0, DyB + AlongX() * 6.0, Purple, 1.0, Qt::DashLine);
    Dimension(P, DyA, DyB, Purple);
    Mark(P, QPointF(122.0, 300.0), QStringLiteral("\u0394y"), Purple);

    Dot(P, Y, Purple);
    Dot(P, X, Blue);
    Dot(P, O, Red);
    P.end();
    return Img;
}

} // namespace CSystDiagram
