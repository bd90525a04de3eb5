#include "extract/markerextract.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

using namespace Synth;

namespace {

const QColor Green(0, 150, 0);

struct TTruth
{
    TPointF Centre;
    double Size;
    TShape Shape;
};

// Markers along a wave at positions between pixels, in three shapes, with
// a line and an error bar of the same colour that are no markers.
std::vector<TTruth> Markers()
{
    std::vector<TTruth> Out;
    const TShape Shapes[] = { TShape::Circle, TShape::Diamond, TShape::Square };
    for (int k = 0; k < 24; ++k) {
        const double x = Left + 18.3 + 21.37 * k;
        const double y = 240 + 120 * std::sin(k * 0.55) + 0.37 * (k % 3);
        Out.push_back({ { x, y }, 7.0 + (k % 3), Shapes[k % 3] });
    }
    return Out;
}

QImage Chart(const std::vector<TTruth>& Truth)
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    // Same colour, longer than any marker: a line, and a bar.
    DrawCurve(
        I, [](double x) { return 410 + 0.03 * (x - Left); }, Green, 1.5);
    {
        QPainter P(&I);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(Green, 1.0));
        P.drawLine(ToPaint(300, 60), ToPaint(300, 100));
    }
    for (const TTruth& T : Truth)
        DrawMarker(I, T.Centre, T.Size, Green, T.Shape);
    return I;
}

enum class TCopy
{
    Clean,
    JpegCopy,
    TurnedCopy,
    NoisyCopy
};

struct TCase
{
    std::string Name;
    TCopy Copy;
};

void PrintTo(const TCase& C, std::ostream* Out)
{
    *Out << C.Name;
}

class MarkerAccuracy : public ::testing::TestWithParam<TCase>
{
};

TEST_P(MarkerAccuracy, FindsEveryMarkerAtItsCentre)
{
    const std::vector<TTruth> Truth = Markers();
    const QImage Clean = Chart(Truth);
    TChart C;
    switch (GetParam().Copy) {
    case TCopy::Clean:
        C.Picture = Clean;
        break;
    case TCopy::JpegCopy:
        C.Picture = Jpeg(Clean);
        break;
    case TCopy::TurnedCopy:
        C = Turned(Clean, 1.5);
        break;
    case TCopy::NoisyCopy:
        C.Picture = NoisyBlurred(Clean);
        break;
    }
    Extract::TMarkerOptions O;
    O.Color = RGBColor(0, 150, 0);
    O.Region = { int(Left) + 3, int(Top) + 3, int(Right) - 2, int(Bottom) - 2 };
    O.MinSize = 4;
    O.MaxSize = 14;
    const std::vector<TPointF> Found = Extract::ExtractMarkers(C.Picture, O);
    ASSERT_EQ(Found.size(), Truth.size());
    double Sum = 0.0;
    for (const TTruth& T : Truth) {
        double Best = 1e9;
        for (const TPointF& F : Found) {
            const TPointF P = C.Untransform(F);
            Best = std::min(Best, std::hypot(P.x - T.Centre.x, P.y - T.Centre.y));
        }
        EXPECT_LT(Best, 1.0) << "marker at " << T.Centre.x << "," << T.Centre.y;
        Sum += Best * Best;
    }
    const double Rms = std::sqrt(Sum / double(Truth.size()));
    std::printf("%-10s markers %zu rms %.4f\n", GetParam().Name.c_str(), Found.size(), Rms);
    EXPECT_LE(Rms, GetParam().Copy == TCopy::Clean ? 0.1 : 0.25);
}

INSTANTIATE_TEST_SUITE_P(Charts, MarkerAccuracy,
    ::testing::Values(TCase { "clean", TCopy::Clean }, TCase { "jpeg", TCopy::JpegCopy },
        TCase { "turned", TCopy::TurnedCopy }, TCase { "noisy", TCopy::NoisyCopy }),
    [](const ::testing::TestParamInfo<TCase>& I) { return I.param.Name; });

TEST(Markers, TouchingMarkersAreSplitBySize)
{
    QImage I = Blank();
    const std::vector<TPointF> Lone
        = { { 100.2, 100.4 }, { 200.6, 150.1 }, { 300.3, 200.7 }, { 400.5, 120.2 } };
    const std::vector<TPointF> Touching
        = { { 150.4, 300.3 }, { 157.9, 302.1 }, { 250.2, 350.6 }, { 256.6, 344.2 } };
    for (const TPointF& P : Lone)
        DrawMarker(I, P, 9.0, Qt::blue, TShape::Circle);
    for (const TPointF& P : Touching)
        DrawMarker(I, P, 9.0, Qt::blue, TShape::Circle);
    Extract::TMarkerOptions O;
    O.Color = RGBColor(0, 0, 255);
    O.MinSize = 4;
    O.MaxSize = 12;
    const std::vector<TPointF> Found = Extract::ExtractMarkers(I, O);
    ASSERT_EQ(Found.size(), Lone.size() + Touching.size());
    auto Nearest = [&](TPointF T) {
        double Best = 1e9;
        for (const TPointF& F : Found)
            Best = std::min(Best, std::hypot(F.x - T.x, F.y - T.y));
        return Best;
    };
    for (const TPointF& T : Lone)
        EXPECT_LT(Nearest(T), 0.1);
    // Where two overlap, each keeps the side the other covers: about a pixel.
    for (const TPointF& T : Touching)
        EXPECT_LT(Nearest(T), 1.0);
}

TEST(Markers, NothingOutsideTheRegionOrTheSizes)
{
    QImage I = Blank();
    DrawMarker(I, { 50, 50 }, 9.0, Qt::red, TShape::Square); // outside the region
    DrawMarker(I, { 150, 150 }, 2.0, Qt::red, TShape::Square); // a speck
    DrawMarker(I, { 200, 150 }, 25.0, Qt::red, TShape::Square); // a blob
    DrawMarker(I, { 300.25, 250.75 }, 9.0, Qt::red, TShape::Square);
    Extract::TMarkerOptions O;
    O.Color = RGBColor(255, 0, 0);
    O.Region = { 100, 100, 500, 400 };
    O.MinSize = 4;
    O.MaxSize = 12;
    const std::vector<TPointF> Found = Extract::ExtractMarkers(I, O);
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_NEAR(Found[0].x, 300.25, 0.05);
    EXPECT_NEAR(Found[0].y, 250.75, 0.05);
}

} // namespace

namespace {

// A dot plot: six filled circles on their category rows, each with a
// whisker (an error bar of the dots' colour) across it, the y axis drawn in
// the same black, and in the second kind of chart a guide line from the axis
// to every dot. The axis, the whiskers and the guides are lines, thinner
// than any dot: every dot is found at its centre whether the region takes in
// the axis or starts beside it.
TEST(Markers, DotsOnWhiskersAndGuidesBesideTheAxisAreFound)
{
    const double Axis = Left;
    const std::vector<TPointF> Dots = { { 140.3, 80.2 }, { 260.7, 140.6 }, { 201.1, 200.4 }, { 380.4, 260.9 },
        { 455.6, 320.3 }, { 322.2, 380.7 } };
    for (const bool Guides : { false, true }) {
        QImage I = Blank();
        {
            QPainter P(&I);
            P.setRenderHint(QPainter::Antialiasing, true);
            P.setPen(QPen(Qt::black, 1.0));
            P.drawLine(ToPaint(Axis, Top), ToPaint(Axis, Bottom));
            P.drawLine(ToPaint(Axis, Bottom), ToPaint(Right, Bottom));
            for (const TPointF& D : Dots) {
                P.drawLine(ToPaint(D.x - 38, D.y), ToPaint(D.x + 41, D.y));
                if (Guides)
                    P.drawLine(ToPaint(Axis, D.y), ToPaint(D.x, D.y));
            }
        }
        for (const TPointF& D : Dots)
            DrawMarker(I, D, 10.0, Qt::black, TShape::Circle);
        for (const int From : { int(Axis) - 5, int(Axis), int(Axis) + 1 }) {
            Extract::TMarkerOptions O;
            O.Color = RGBColor(0, 0, 0);
            O.Region = { From, int(Top), int(Right) + 1, int(Bottom) + 1 };
            const std::vector<TPointF> Found = Extract::ExtractMarkers(I, O);
            EXPECT_EQ(Found.size(), Dots.size()) << "guides " << Guides << ", region from x = " << From;
            for (const TPointF& D : Dots) {
                double Best = 1e9;
                for (const TPointF& F : Found)
                    Best = std::min(Best, std::hypot(F.x - D.x, F.y - D.y));
                EXPECT_LT(Best, 0.25)
                    << "dot at " << D.x << "," << D.y << ", guides " << Guides << ", from " << From;
            }
        }
    }
}

} // namespace
