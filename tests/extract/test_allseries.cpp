// Every series of a chart at once: curves and marker sets of several
// colours, black among them, on a grey grid inside a black frame with tick
// marks and labels, each found whole, on its drawn function or at its drawn
// centres, and named by its colour and kind; nothing else becomes a series.

#include "extract/allseries.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace Synth;

namespace {

struct TTruthCurve
{
    std::string Name;
    QColor Color;
    TCurve F;
};

struct TTruthMarkers
{
    std::string Name;
    QColor Color;
    TShape Shape;
    std::vector<TPointF> Centres;
};

std::vector<TPointF> Along(double Y0, double Amplitude, double Phase)
{
    std::vector<TPointF> Out;
    for (int k = 0; k < 9; ++k) {
        const double x = Left + 30.3 + 58.7 * k;
        Out.push_back({ x, Y0 + Amplitude * std::sin(0.7 * k + Phase) + 0.31 * (k % 3) });
    }
    return Out;
}

// Strokes like letters (no fonts without a window system), in black.
void DrawLabel(QImage& I, double x, double y)
{
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Qt::black, 1.2));
    for (int k = 0; k < 5; ++k) {
        const double X = x + 8 * k;
        P.drawLine(QPointF(X, y), QPointF(X + 3, y + 9));
        P.drawLine(QPointF(X + 3, y + 9), QPointF(X + 6, y));
    }
}

class AllSeries : public ::testing::TestWithParam<int>
{
};

TEST_P(AllSeries, EveryCurveAndMarkerSetIsFoundAndNamedByItsColour)
{
    const int Curves = GetParam();
    const std::vector<TTruthCurve> AllCurves = {
        { "blue line", QColor(31, 119, 180), [](double x) { return 240 - 120 * std::sin((x - Left) / 90); } },
        { "red line", QColor(214, 39, 40), [](double x) { return 100 + 0.45 * (x - Left); } },
        { "black line", Qt::black, [](double x) { return 400 - 0.0009 * (x - Left) * (x - Left); } },
        { "green line", QColor(44, 160, 44), [](double x) { return 300 + 50 * std::cos((x - Left) / 60); } },
        { "orange line", QColor(255, 127, 14), [](double x) { return 70 + 0.1 * (x - Left); } },
    };
    const std::vector<TTruthMarkers> Sets = {
        { "purple squares", QColor(148, 103, 189), TShape::Square, Along(160, 40, 0.0) },
        { "brown circles", QColor(139, 69, 19), TShape::Circle, Along(330, 50, 1.3) },
        { "magenta diamonds", QColor(255, 0, 255), TShape::Diamond, Along(220, 70, 2.1) },
    };
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows(), 54.0);
    {
        // Tick marks outside the frame and labels inside and out.
        QPainter P(&I);
        P.setPen(QPen(Qt::black, 1.0));
        for (double x = Left; x <= Right; x += 54)
            P.drawLine(ToPaint(x, Bottom), ToPaint(x, Bottom + 5));
    }
    DrawLabel(I, Right - 80, Top + 12);
    DrawLabel(I, Left + 200, Bottom + 15);
    std::vector<TTruthCurve> Drawn(AllCurves.begin(), AllCurves.begin() + Curves);
    for (const TTruthCurve& C : Drawn)
        DrawCurve(I, C.F, C.Color, 1.5);
    for (const TTruthMarkers& S : Sets)
        for (const TPointF& P : S.Centres)
            DrawMarker(I, P, 9.0, S.Color, S.Shape);

    if (std::getenv("CG_SAVE_CHART"))
        I.save(QString::fromLatin1(std::getenv("CG_SAVE_CHART")));
    Extract::TAllOptions O;
    O.Region = { int(Left), int(Top), int(Right) + 1, int(Bottom) + 1 };
    const std::vector<Extract::TFoundSeries> Found = Extract::ExtractAll(I, O);
    std::map<std::string, const Extract::TFoundSeries*> ByName;
    for (const Extract::TFoundSeries& S : Found) {
        std::printf("%-20s #%06x %s %4zu points, x %.0f..%.0f\n", S.Name.c_str(), unsigned(S.Color),
            S.Markers ? "markers" : "curve  ", S.Points.size(), S.Points.empty() ? 0.0 : S.Points.front().x,
            S.Points.empty() ? 0.0 : S.Points.back().x);
        ByName[S.Name] = &S;
    }
    EXPECT_EQ(Found.size(), Drawn.size() + Sets.size());
    for (const TTruthCurve& C : Drawn) {
        const auto It = ByName.find(C.Name);
        ASSERT_NE(It, ByName.end()) << C.Name;
        const Extract::TFoundSeries& S = *It->second;
        EXPECT_FALSE(S.Markers);
        // Crossings of other curves may cut a few columns: most is seen.
        EXPECT_GE(S.Points.size(), size_t(0.85 * (Right - Left))) << C.Name;
        int Off = 0;
        for (const TPointF& P : S.Points)
            Off += NormalDistance(C.F, P) > 1.0;
        EXPECT_EQ(Off, 0) << C.Name;
    }
    for (const TTruthMarkers& T : Sets) {
        const auto It = ByName.find(T.Name);
        ASSERT_NE(It, ByName.end()) << T.Name;
        const Extract::TFoundSeries& S = *It->second;
        EXPECT_TRUE(S.Markers);
        EXPECT_GE(S.Points.size(), T.Centres.size() - 1) << T.Name; // one may sit on a crossing curve
        EXPECT_LE(S.Points.size(), T.Centres.size()) << T.Name;
        for (const TPointF& P : S.Points) {
            double Best = 1e9;
            for (const TPointF& C : T.Centres)
                Best = std::min(Best, std::hypot(P.x - C.x, P.y - C.y));
            EXPECT_LT(Best, 1.0) << T.Name << " " << P.x << "," << P.y;
        }
    }
}

// Five to eight series: two to five curves beside the three marker sets.
INSTANTIATE_TEST_SUITE_P(Charts, AllSeries, ::testing::Values(2, 3, 5));

// A black-and-white figure's way: two curves of one colour (crossing, or
// apart), and open markers, rings around their centres. Each curve is a
// series of its own, each ring a marker at its centre.
TEST(AllSeriesOfOneColour, CurvesApartAndOpenMarkers)
{
    const std::vector<TTruthCurve> Curves = {
        { "black line", Qt::black, [](double x) { return 250 - 100 * std::sin((x - Left) / 110); } },
        { "black line 2", Qt::black, [](double x) { return 110 + 0.35 * (x - Left); } },
        { "blue line", QColor(31, 119, 180), [](double x) { return 410 - 0.05 * (x - Left); } },
        { "blue line 2", QColor(31, 119, 180), [](double x) { return 70 + 15 * std::cos((x - Left) / 50); } },
    };
    const std::vector<TTruthMarkers> Sets = {
        { "red open circles", QColor(214, 39, 40), TShape::Circle, Along(200, 40, 0.4) },
        { "green open squares", QColor(44, 160, 44), TShape::Square, Along(330, 30, 2.0) },
    };
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows(), 54.0);
    DrawLabel(I, Left + 250, Bottom - 70);
    for (const TTruthCurve& C : Curves)
        DrawCurve(I, C.F, C.Color, 1.5);
    for (const TTruthMarkers& S : Sets)
        for (const TPointF& P : S.Centres)
            DrawHollowMarker(I, P, 11.0, S.Color, S.Shape, 1.5);
    if (std::getenv("CG_SAVE_CHART"))
        I.save(QString::fromLatin1(std::getenv("CG_SAVE_CHART")));

    Extract::TAllOptions O;
    O.Region = { int(Left), int(Top), int(Right) + 1, int(Bottom) + 1 };
    const std::vector<Extract::TFoundSeries> Found = Extract::ExtractAll(I, O);
    for (const Extract::TFoundSeries& S : Found)
        std::printf("%-20s #%06x %s %4zu points, x %.0f..%.0f\n", S.Name.c_str(), unsigned(S.Color),
            S.Markers ? "markers" : "curve  ", S.Points.size(), S.Points.empty() ? 0.0 : S.Points.front().x,
            S.Points.empty() ? 0.0 : S.Points.back().x);
    EXPECT_EQ(Found.size(), Curves.size() + Sets.size());
    // Curves of one colour are named in the order found: each drawn curve
    // must be one found curve of its colour, whole and on it.
    std::vector<char> Used(Found.size(), 0);
    for (const TTruthCurve& C : Curves) {
        const TColor Want
            = RGBColor(uint8_t(C.Color.red()), uint8_t(C.Color.green()), uint8_t(C.Color.blue()));
        bool Matched = false;
        for (size_t k = 0; k < Found.size() && !Matched; ++k) {
            const Extract::TFoundSeries& S = Found[k];
            if (Used[k] || S.Markers || S.Color != Want || S.Points.empty())
                continue;
            int Off = 0;
            for (const TPointF& P : S.Points)
                Off += NormalDistance(C.F, P) > 1.0;
            if (Off > 0)
                continue;
            Matched = true;
            Used[k] = 1;
            EXPECT_GE(S.Points.size(), size_t(0.85 * (Right - Left))) << C.Name;
            const std::string Base = C.Name.substr(0, C.Name.find(" line") + 5);
            EXPECT_EQ(S.Name.compare(0, Base.size(), Base), 0) << S.Name << " for " << C.Name;
        }
        EXPECT_TRUE(Matched) << C.Name << ": no series found on it alone";
    }
    for (const TTruthMarkers& T : Sets) {
        const Extract::TFoundSeries* S = nullptr;
        for (const Extract::TFoundSeries& F : Found)
            if (F.Name == T.Name)
                S = &F;
        ASSERT_NE(S, nullptr) << T.Name;
        EXPECT_TRUE(S->Markers);
        EXPECT_GE(S->Points.size(), T.Centres.size() - 1) << T.Name; // one may sit on a curve
        EXPECT_LE(S->Points.size(), T.Centres.size()) << T.Name;
        for (const TPointF& P : S->Points) {
            double Best = 1e9;
            for (const TPointF& C : T.Centres)
                Best = std::min(Best, std::hypot(P.x - C.x, P.y - C.y));
            EXPECT_LT(Best, 0.5) << T.Name << " " << P.x << "," << P.y;
        }
    }
}

TEST(ColorName, NamesTheEverydayColour)
{
    EXPECT_EQ(Extract::ColorName(RGBColor(0, 0, 230)), "blue");
    EXPECT_EQ(Extract::ColorName(RGBColor(31, 119, 180)), "blue");
    EXPECT_EQ(Extract::ColorName(RGBColor(220, 30, 30)), "red");
    EXPECT_EQ(Extract::ColorName(RGBColor(0, 0, 0)), "black");
    EXPECT_EQ(Extract::ColorName(RGBColor(255, 127, 14)), "orange");
    EXPECT_EQ(Extract::ColorName(RGBColor(0, 150, 0)), "green");
    EXPECT_EQ(Extract::ColorName(RGBColor(120, 120, 120)), "grey");
}

} // namespace
