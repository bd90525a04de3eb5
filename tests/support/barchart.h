#pragma once
// Bar charts drawn anti-aliased from known values, the way charting programs
// draw them: grey grid lines behind, black axes, tick labels and a title,
// value labels in the bars' own colour above upright bars. Each bar's true
// far edge is known to the fraction of a pixel, in the program's positions
// (a whole number is a pixel's centre, so a painter coordinate c is c - 0.5).

#include "core/types.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

struct TBarChart
{
    QImage Image;
    // Upright bars: the baseline's row and the pixels per value unit; lying
    // bars: the baseline's column.
    double Base = 0;
    double PixelsPerUnit = 0;
    // Per colour, per category: where the bar's far edge truly is (its
    // position along the value axis) and the middle across it.
    std::vector<std::vector<TPointF>> Tops;
};

enum class TBarLayout
{
    Single, // one colour
    Grouped, // three colours side by side in each category
    Stacked, // three colours one on another
    Lying // one colour, horizontal bars, categories counted from the bottom
};

// The categories' names under upright bars.
inline const char* const BarMonths[6] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun" };

inline const QColor BarColors[3] = { QColor("#1f77b4"), QColor("#ff7f0e"), QColor("#2ca02c") };

// Values per colour (rows) and category (columns); not whole numbers, so
// edges fall between pixels.
inline const std::vector<std::vector<double>> BarValues = {
    { 3.137, 7.52, 1.26, 5.885, 8.03, 4.444 },
    { 2.71, 4.05, 6.333, 1.91, 3.47, 2.2 },
    { 1.55, 0.87, 2.42, 4.61, 0.66, 3.93 },
};

inline TBarChart DrawBarChart(TBarLayout Layout)
{
    TBarChart C;
    C.Image = QImage(640, 480, QImage::Format_RGB32);
    C.Image.fill(Qt::white);
    QPainter P(&C.Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);
    const double Left = 80, Right = 610, Top = 40, Bottom = 420;
    const bool Lying = Layout == TBarLayout::Lying;
    const int Colours = Layout == TBarLayout::Grouped || Layout == TBarLayout::Stacked ? 3 : 1;
    const int Categories = int(BarValues[0].size());
    C.Base = Lying ? Left : Bottom;
    C.PixelsPerUnit = Lying ? 50.0 : (Layout == TBarLayout::Stacked ? 25.0 : 40.0);
    P.setFont(QFont("DejaVu Sans", 9));
    // Grid lines behind the bars, tick labels beside them.
    P.setPen(QPen(QColor("#dddddd"), 1));
    for (int v = 1; v <= 10; ++v) {
        const double At = Lying ? Left + v * C.PixelsPerUnit : Bottom - v * C.PixelsPerUnit;
        if (Lying ? At > Right : At < Top)
            break;
        P.setPen(QPen(QColor("#dddddd"), 1));
        if (Lying)
            P.drawLine(QPointF(At, Top), QPointF(At, Bottom));
        else
            P.drawLine(QPointF(Left, At), QPointF(Right, At));
        P.setPen(Qt::black);
        if (Lying)
            P.drawText(QPointF(At - 4, Bottom + 16), QString::number(v));
        else
            P.drawText(QPointF(Left - 22, At + 4), QString::number(v));
    }
    P.setPen(Qt::NoPen);
    const double Pitch = ((Lying ? Bottom - Top : Right - Left)) / Categories;
    C.Tops.assign(size_t(Colours), {});
    for (int k = 0; k < Categories; ++k) {
        // Centres shifted by a fraction of a pixel from category to category.
        const double Middle = (Lying ? Bottom - Pitch * (k + 0.5) : Left + Pitch * (k + 0.5)) + 0.3 * k;
        double Stack = 0;
        for (int c = 0; c < Colours; ++c) {
            const double V = BarValues[size_t(c)][size_t(k)];
            double From = 0, To = V, Width = 40, Centre = Middle;
            if (Layout == TBarLayout::Grouped) {
                Width = 22;
                Centre = Middle + (c - 1) * Width;
            } else if (Layout == TBarLayout::Stacked) {
                From = Stack;
                To = Stack + V;
                Stack = To;
            }
            P.setBrush(BarColors[c]);
            const double A = From * C.PixelsPerUnit, B = To * C.PixelsPerUnit;
            if (Lying) {
                P.drawRect(QRectF(Left + A, Centre - Width / 2, B - A, Width));
                C.Tops[size_t(c)].push_back({ Left + B - 0.5, Centre - 0.5 });
            } else {
                P.drawRect(QRectF(Centre - Width / 2, Bottom - B, Width, B - A));
                C.Tops[size_t(c)].push_back({ Centre - 0.5, Bottom - B - 0.5 });
            }
            if (Layout == TBarLayout::Single) {
                // The value above the bar, in the bar's colour.
                P.setPen(BarColors[c]);
                P.drawText(QPointF(Centre - 12, Bottom - B - 6), QString::number(V, 'f', 1));
                P.setPen(Qt::NoPen);
            }
        }
        P.setPen(Qt::black);
        if (Lying)
            P.drawText(QPointF(Left - 30, Middle + 4), QString("C%1").arg(k + 1));
        else
            P.drawText(QPointF(Middle - 10, Bottom + 16), QString::fromLatin1(BarMonths[k]));
        P.setPen(Qt::NoPen);
    }
    // Axes over the bars' feet, and a title.
    P.setPen(QPen(Qt::black, 1.5));
    P.drawLine(QPointF(Left, Bottom), QPointF(Right, Bottom));
    P.drawLine(QPointF(Left, Bottom), QPointF(Left, Top));
    P.setFont(QFont("DejaVu Sans", 12));
    P.drawText(QPointF(Left + 150, 24), "Sales per month, thousands");
    return C;
}
