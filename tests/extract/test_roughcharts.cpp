// Curves in the company a real figure gives them: a turned frame, grey grids
// of several shades and widths, JPEG copies of low quality, a label or a
// legend in the curve's own colour. Every point must lie on the drawn curve.

#include "extract/lineextract.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

using namespace Synth;

namespace {

double ValueX(double x)
{
    return (x - Left) / (Right - Left) * 10.0;
}
double PixelY(double v)
{
    return Bottom - (Bottom - Top) * v;
}

const TCurve Sine = [](double x) { return PixelY(0.5 + 0.35 * std::sin(0.9 * ValueX(x))); };
const TCurve Rising = [](double x) { return PixelY(0.1 + 0.055 * ValueX(x)); };
const QColor Blue(0, 0, 230), Red(220, 30, 30), Black(0, 0, 0);

struct TStats
{
    double Rms = 0.0;
    double Max = 0.0;
    double Coverage = 0.0;
    size_t Count = 0;
};

TStats Measure(const std::vector<TPointF>& Points, const TCurve& F,
    const std::function<TPointF(TPointF)>& Untransform, double X0, double X1)
{
    TStats S;
    S.Count = Points.size();
    if (Points.empty())
        return S;
    std::vector<char> Hit(size_t(X1 - X0 + 1), 0);
    double Sum = 0.0;
    for (const TPointF& Q : Points) {
        const TPointF P = Untransform(Q);
        const double D = NormalDistance(F, P);
        Sum += D * D;
        S.Max = std::max(S.Max, D);
        const long Bin = std::lround(P.x);
        if (Bin >= X0 && Bin <= X1)
            Hit[size_t(Bin - long(X0))] = 1;
    }
    S.Rms = std::sqrt(Sum / double(Points.size()));
    S.Coverage = double(std::count(Hit.begin(), Hit.end(), 1)) / double(Hit.size());
    return S;
}

enum class TScene
{
    Turned, // Param: degrees; the frame inside the region
    Grid, // Param: grey level; Width: grid pen width
    JpegCopy, // Param: quality
    EndLabel, // a label in the curve's colour touching its right end
    Legend, // a legend box inside the frame with a sample of the colour
    Dashed, // Dashes: ink and gap lengths in pen widths
    Dotted, // round dots, Dashes as for Dashed
    DashedEnd, // a dashed curve that ends, a level dash of its colour a gap beyond
};

struct TCase
{
    std::string Name;
    TScene Scene;
    QColor Color;
    double PenWidth;
    double Param;
    double GridWidth = 1.0;
    QList<qreal> Dashes = {};
};

void PrintTo(const TCase& C, std::ostream* Out)
{
    *Out << C.Name;
}

void DrawGrid(QImage& I, QColor Grey, double PenWidth)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Grey, PenWidth));
    for (double x = Left + 54; x < Right - 1; x += 54)
        P.drawLine(ToPaint(x, Top), ToPaint(x, Bottom));
    for (double y = Top + 40; y < Bottom - 1; y += 40)
        P.drawLine(ToPaint(Left, y), ToPaint(Right, y));
    P.setPen(QPen(Qt::black, 1.0));
    P.drawRect(QRectF(ToPaint(Left, Top), ToPaint(Right, Bottom)));
}

// Letters of a label, as strokes (a text needs fonts, which need a window
// system): an "s", an "i" and an "n" 10 pixels high from TopLeft.
void DrawLabel(QImage& I, TPointF TopLeft, QColor Color)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Color, 1.4));
    P.setBrush(Qt::NoBrush);
    const double x = TopLeft.x + 0.5, y = TopLeft.y + 0.5;
    QPainterPath S;
    S.moveTo(x + 6, y + 2);
    S.cubicTo(x + 3, y - 1, x - 1, y + 3, x + 3, y + 5);
    S.cubicTo(x + 8, y + 7, x + 5, y + 11, x, y + 9);
    P.drawPath(S);
    P.drawLine(QPointF(x + 10, y + 3), QPointF(x + 10, y + 10));
    P.drawPoint(QPointF(x + 10, y));
    P.drawLine(QPointF(x + 14, y + 10), QPointF(x + 14, y + 3));
    QPainterPath N;
    N.moveTo(x + 14, y + 5);
    N.cubicTo(x + 16, y + 2, x + 20, y + 2, x + 20, y + 5);
    N.lineTo(x + 20, y + 10);
    P.drawPath(N);
}

class RoughChart : public ::testing::TestWithParam<TCase>
{
};

TEST_P(RoughChart, EveryPointLiesOnTheCurve)
{
    const TCase& C = GetParam();
    QImage I = Blank();
    TChart Chart;
    double X0 = Left + 2, X1 = Right - 2; // drawn x range
    double Inset = 0.0;
    bool Rough = true;
    TCurve Curve = Sine;
    switch (C.Scene) {
    case TScene::Turned:
        DrawFrameAndGrid(I, EvenRows());
        DrawCurve(I, Curve, C.Color, C.PenWidth);
        Chart = Turned(I, C.Param);
        // The turn moves the curve's ends by up to this much along x.
        Inset = 0.5 * Height * std::sin(std::abs(C.Param) * M_PI / 180.0) + 2;
        break;
    case TScene::Grid:
        DrawGrid(I, QColor(int(C.Param), int(C.Param), int(C.Param)), C.GridWidth);
        DrawCurve(I, Curve, C.Color, C.PenWidth);
        Chart.Picture = I;
        Rough = false;
        break;
    case TScene::JpegCopy:
        DrawFrameAndGrid(I, EvenRows());
        DrawCurve(I, Curve, C.Color, C.PenWidth);
        Chart.Picture = Jpeg(I, int(C.Param));
        break;
    case TScene::EndLabel: {
        DrawFrameAndGrid(I, EvenRows());
        X1 = Right - 120;
        DrawCurve(I, Curve, C.Color, C.PenWidth, X0, X1);
        // Its first letter touches the curve's last pixels.
        DrawLabel(I, { X1 + 1, Curve(X1) - 5 }, C.Color);
        Chart.Picture = I;
        Rough = false;
        break;
    }
    case TScene::Legend: {
        DrawFrameAndGrid(I, EvenRows());
        Curve = Rising;
        DrawCurve(I, Curve, C.Color, C.PenWidth);
        QPainter P(&I);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(Qt::black, 1.0));
        P.setBrush(Qt::white);
        P.drawRect(QRectF(ToPaint(Right - 170, Top + 12), ToPaint(Right - 12, Top + 60)));
        P.setPen(QPen(C.Color, C.PenWidth));
        P.drawLine(ToPaint(Right - 160, Top + 25), ToPaint(Right - 120, Top + 25));
        P.setPen(QPen(Red, C.PenWidth));
        P.drawLine(ToPaint(Right - 160, Top + 46), ToPaint(Right - 120, Top + 46));
        P.end();
        DrawLabel(I, { Right - 112, Top + 20 }, Qt::black);
        DrawLabel(I, { Right - 112, Top + 41 }, Qt::black);
        Chart.Picture = I;
        Rough = false;
        break;
    }
    case TScene::Dashed:
    case TScene::Dotted:
        DrawFrameAndGrid(I, EvenRows());
        DrawDashedCurve(
            I, Curve, C.Color, C.PenWidth, C.Dashes, C.Scene == TScene::Dotted ? Qt::RoundCap : Qt::FlatCap);
        Chart.Picture = C.Param > 0 ? Jpeg(I, int(C.Param)) : I;
        Rough = C.Param > 0;
        break;
    case TScene::DashedEnd: {
        DrawFrameAndGrid(I, EvenRows());
        X1 = Right - 120;
        DrawDashedCurve(I, Curve, C.Color, C.PenWidth, C.Dashes, Qt::FlatCap, X0, X1);
        // Within a dash gap of the end, level where the curve climbs: no
        // continuation of it, so never joined to it.
        const double Gap = C.Dashes.value(1) * C.PenWidth;
        QPainter P(&I);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(C.Color, C.PenWidth, Qt::SolidLine, Qt::FlatCap));
        P.drawLine(ToPaint(X1 + Gap, Curve(X1) + C.Param), ToPaint(X1 + Gap + 30, Curve(X1) + C.Param));
        P.end();
        // The pattern may end on a gap: the ink ends up to a period sooner.
        X1 -= (C.Dashes.value(0) + C.Dashes.value(1)) * C.PenWidth;
        Chart.Picture = I;
        Rough = false;
        break;
    }
    }
    Extract::TLineOptions O;
    O.Color = RGBColor(uint8_t(C.Color.red()), uint8_t(C.Color.green()), uint8_t(C.Color.blue()));
    O.Region = { int(Left), int(Top), int(Right) + 1, int(Bottom) + 1 };
    const std::vector<TPointF> Points = Extract::ExtractLine(Chart.Picture, O);
    const TStats S = Measure(Points, Curve, Chart.Untransform, std::ceil(X0 + Inset), std::floor(X1 - Inset));
    std::printf("%-28s points %5zu  rms %.4f  max %.3f  coverage %.4f\n", C.Name.c_str(), S.Count, S.Rms,
        S.Max, S.Coverage);
    int Shown = 0;
    for (const TPointF& Q : Points)
        if (NormalDistance(Curve, Chart.Untransform(Q)) > 1.0 && Shown++ < 6)
            ADD_FAILURE() << "off the curve: " << Q.x << "," << Q.y;
    EXPECT_LE(S.Max, 1.0);
    EXPECT_LE(S.Rms, Rough ? 0.25 : 0.1);
    EXPECT_GE(S.Coverage, Rough ? 0.97 : 0.99);
}

std::vector<TCase> Cases()
{
    std::vector<TCase> Out;
    for (double Degrees : { 1.0, -2.0, 2.0, 3.0 }) {
        const std::string D = (Degrees < 0 ? "m" : "") + std::to_string(int(std::abs(Degrees))) + "deg";
        Out.push_back({ "turned_" + D + "_blue_1px", TScene::Turned, Blue, 1.0, Degrees });
        Out.push_back({ "turned_" + D + "_black_1px", TScene::Turned, Black, 1.0, Degrees });
        Out.push_back({ "turned_" + D + "_red_3px", TScene::Turned, Red, 3.0, Degrees });
    }
    for (int Grey : { 120, 160, 200, 230 })
        for (double W : { 1.0, 2.0 }) {
            const std::string N = "grid_grey" + std::to_string(Grey) + "_w" + std::to_string(int(W));
            Out.push_back({ N + "_blue_1px", TScene::Grid, Blue, 1.0, double(Grey), W });
            Out.push_back({ N + "_red_2px", TScene::Grid, Red, 2.0, double(Grey), W });
        }
    for (int Q : { 50, 60, 70, 90 }) {
        const std::string N = "jpeg_q" + std::to_string(Q);
        Out.push_back({ N + "_blue_1px", TScene::JpegCopy, Blue, 1.0, double(Q) });
        Out.push_back({ N + "_red_3px", TScene::JpegCopy, Red, 3.0, double(Q) });
        Out.push_back({ N + "_black_1px", TScene::JpegCopy, Black, 1.0, double(Q) });
    }
    Out.push_back({ "end_label_blue_1px", TScene::EndLabel, Blue, 1.0, 0 });
    Out.push_back({ "end_label_red_3px", TScene::EndLabel, Red, 3.0, 0 });
    Out.push_back({ "legend_blue_1px", TScene::Legend, Blue, 1.0, 0 });
    Out.push_back({ "legend_blue_2px", TScene::Legend, Blue, 2.0, 0 });
    // Dashes of several patterns, in pen widths as Qt draws them.
    Out.push_back({ "dashed_4_4_blue_1px", TScene::Dashed, Blue, 1.0, 0, 1.0, { 4, 4 } });
    Out.push_back({ "dashed_8_3_black_1px", TScene::Dashed, Black, 1.0, 0, 1.0, { 8, 3 } });
    Out.push_back({ "dashed_3_3_red_2px", TScene::Dashed, Red, 2.0, 0, 1.0, { 3, 3 } });
    Out.push_back({ "dashed_6_2_1_2_blue_2px", TScene::Dashed, Blue, 2.0, 0, 1.0, { 6, 2, 1, 2 } });
    Out.push_back({ "dashed_5_5_red_3px", TScene::Dashed, Red, 3.0, 0, 1.0, { 5, 5 } });
    Out.push_back({ "dashed_4_4_blue_2px_jpeg90", TScene::Dashed, Blue, 2.0, 90, 1.0, { 4, 4 } });
    for (int Q : { 50, 70 }) {
        const std::string N = "_jpeg" + std::to_string(Q);
        Out.push_back({ "dashed_5_5_red_3px" + N, TScene::Dashed, Red, 3.0, double(Q), 1.0, { 5, 5 } });
        Out.push_back({ "dotted_black_3px" + N, TScene::Dotted, Black, 3.0, double(Q), 1.0, { 0.01, 2 } });
    }
    Out.push_back(
        { "dashed_end_blue_1px_level_dash_beyond", TScene::DashedEnd, Blue, 1.0, 4, 1.0, { 6, 4 } });
    Out.push_back({ "dashed_end_red_2px_level_dash_beyond", TScene::DashedEnd, Red, 2.0, -3, 1.0, { 4, 3 } });
    Out.push_back({ "dotted_blue_2px", TScene::Dotted, Blue, 2.0, 0, 1.0, { 0.01, 2.5 } });
    Out.push_back({ "dotted_black_3px", TScene::Dotted, Black, 3.0, 0, 1.0, { 0.01, 2 } });
    Out.push_back({ "dotted_red_2px_sparse", TScene::Dotted, Red, 2.0, 0, 1.0, { 0.01, 4 } });
    return Out;
}

INSTANTIATE_TEST_SUITE_P(Charts, RoughChart, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<TCase>& I) { return I.param.Name; });

} // namespace
