#include "autocal/autocal.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Charts()
{
    const char* D = std::getenv("CG_CHARTS");
    return D ? D : "";
}

struct TSessionPoints
{
    TCalibration Hand; // the three calibration clicks of the chart's own session
    std::vector<TPointF> Points; // the digitized points, in pixels
};

// The clicks and points of a *.session_points.csv (see the charts' README).
TSessionPoints ReadSessionPoints(const std::string& File, TAxisKind KX, TAxisKind KY)
{
    TSessionPoints S;
    std::ifstream In(File);
    std::string Line;
    std::getline(In, Line);
    int Axis = 0;
    while (std::getline(In, Line)) {
        std::vector<std::string> F;
        std::stringstream L(Line);
        for (std::string Cell; std::getline(L, Cell, ',');)
            F.push_back(Cell);
        const TPointF P { std::stod(F[3]), std::stod(F[4]) };
        if (F[0] == "axis") {
            const double GX = std::stod(F[5]), GY = std::stod(F[6]);
            if (Axis == 0) {
                S.Hand.Origin = P;
                S.Hand.OriginValueX = GX;
                S.Hand.OriginValueY = GY;
            } else if (Axis == 1) {
                S.Hand.PointX = P;
                S.Hand.ValueX = GX;
            } else {
                S.Hand.PointY = P;
                S.Hand.ValueY = GY;
            }
            ++Axis;
        } else {
            S.Points.push_back(P);
        }
    }
    S.Hand.KindX = KX;
    S.Hand.KindY = KY;
    S.Hand.Mapping = TMapping::Affine;
    return S;
}

struct TChartCase
{
    const char* Picture;
    const char* Points; // the chart's own session, when there is one
    // The true calibration: tick and grid-line pixels read off the picture
    // by hand (pixel dumps of the axis corners), with the values printed there.
    TCalibration Truth;
};

TCalibration Truth(
    TPointF O, TPointF PX, TPointF PY, double X0, double Y0, double X1, double Y1, TAxisKind KX, TAxisKind KY)
{
    TCalibration C;
    C.Origin = O;
    C.PointX = PX;
    C.PointY = PY;
    C.OriginValueX = X0;
    C.OriginValueY = Y0;
    C.ValueX = X1;
    C.ValueY = Y1;
    C.KindX = KX;
    C.KindY = KY;
    C.Mapping = TMapping::Affine;
    return C;
}

// How far apart two calibrations put the same values at Points, in pixels
// along each axis of A.
std::pair<double, double> Difference(
    const TCalibration& A, const TCalibration& B, const std::vector<TPointF>& Points)
{
    const TCalibrationMap MA = TCalibrationMap::Build(A), MB = TCalibrationMap::Build(B);
    const double PerPixelX
        = AxisStepPerPixel(A.KindX, A.OriginValueX, A.ValueX, PositionDistance(A.Origin, A.PointX));
    const double PerPixelY
        = AxisStepPerPixel(A.KindY, A.OriginValueY, A.ValueY, PositionDistance(A.Origin, A.PointY));
    auto Span = [](TAxisKind K, double V) { return K == TAxisKind::Log10 ? std::log10(V) : V; };
    double WX = 0, WY = 0;
    for (TPointF P : Points) {
        const TValuePoint VA = MA.Map(P), VB = MB.Map(P);
        WX = std::max(WX, std::fabs(Span(A.KindX, VA.x) - Span(A.KindX, VB.x)) / std::fabs(PerPixelX));
        WY = std::max(WY, std::fabs(Span(A.KindY, VA.y) - Span(A.KindY, VB.y)) / std::fabs(PerPixelY));
    }
    return { WX, WY };
}

class RealCharts : public ::testing::TestWithParam<TChartCase>
{
};

// The proposal puts every calibration point within a pixel of the true
// ticks, with the right axis kinds; and it maps the digitized points of the
// chart's own session about as its hand calibration does (whose clicks are
// up to two pixels off the drawn axis lines).
TEST_P(RealCharts, ProposalWithinAPixelOfTheTicks)
{
    const TChartCase& C = GetParam();
    const QImage Img(QString::fromStdString(Charts() + "/" + C.Picture));
    ASSERT_FALSE(Img.isNull()) << C.Picture;
    const TAutoCalResult R = ProposeCalibrations(Img);
    const TAutoFrame* F = R.Best();
    ASSERT_NE(F, nullptr) << R.Summary();
    const TCalibration& Ours = F->Calibration;
    EXPECT_EQ(Ours.KindX, C.Truth.KindX);
    EXPECT_EQ(Ours.KindY, C.Truth.KindY);
    const auto [TX, TY] = Difference(C.Truth, Ours, { Ours.Origin, Ours.PointX, Ours.PointY });
    std::printf("%s: calibration points off the true ticks by %.2f px (X), %.2f px (Y)\n", C.Picture, TX, TY);
    // The target is a pixel; every chart does better than 0.7.
    constexpr double Within = 0.8;
    EXPECT_LE(TX, Within);
    EXPECT_LE(TY, Within);
    if (!*C.Points)
        return;
    const TSessionPoints S = ReadSessionPoints(Charts() + "/" + C.Points, C.Truth.KindX, C.Truth.KindY);
    ASSERT_FALSE(S.Points.empty());
    const auto [HX, HY] = Difference(S.Hand, Ours, S.Points);
    const auto [HTX, HTY] = Difference(S.Hand, C.Truth, S.Points);
    std::printf("%s: digitized points differ from the hand calibration by %.2f px (X), %.2f px (Y); the true "
                "calibration differs from it by %.2f, %.2f\n",
        C.Picture, HX, HY, HTX, HTY);
    EXPECT_LE(HX, HTX + 0.5);
    EXPECT_LE(HY, HTY + 0.5);
}

constexpr TAxisKind Lin = TAxisKind::Linear, Log = TAxisKind::Log10;

INSTANTIATE_TEST_SUITE_P(Charts, RealCharts,
    ::testing::Values(TChartCase { "engauge_two_bumps.png", "engauge_two_bumps.session_points.csv",
                          Truth({ 52, 613 }, { 856, 613 }, { 52, 20 }, 1, 0, 36, 0.14, Lin, Lin) },
        TChartCase { "engauge_loglog.png", "engauge_loglog.session_points.csv",
            Truth({ 79, 398 }, { 483, 398 }, { 79, 14 }, 0.001, 0.001, 1000, 1000, Log, Log) },
        TChartCase { "engauge_linlog.png", "engauge_linlog.session_points.csv",
            Truth({ 77, 401 }, { 479, 401 }, { 77, 20 }, 0, 0.001, 6, 1000, Lin, Log) },
        // Grid lines two pixels thick: their middles.
        TChartCase { "wpd_Coloradoflowgraph.gif", "",
            Truth({ 47, 132.6 }, { 486, 132.6 }, { 47, 78.6 }, 1890, 5, 2010, 20, Lin, Lin) },
        // Axis lines two pixels thick, ticks three pixels short inside the frame.
        TChartCase { "engauge_gridlines_log.gif", "",
            Truth({ 53.5, 443.5 }, { 621.5, 443.5 }, { 53.5, 69.5 }, 1, 1, 10, 500, Lin, Log) },
        TChartCase { "engauge_pointplot.bmp", "",
            Truth({ 60, 613 }, { 533, 613 }, { 60, 15 }, 0, -0.3, 30, 0.9, Lin, Lin) },
        // Seen in perspective: the X ticks leave their axis at a slant and
        // every label stands 4-5 pixels beside its tick. The ticks where they
        // leave the axes: x 0 at the corner, 8 at (325, 270); y 0.6 at row 33.
        TChartCase { "wpd_perspective.png", "",
            Truth({ 67, 220.5 }, { 325, 270 }, { 67, 33 }, 0, -0.4, 8, 0.6, Lin, Lin) },
        // A scanned printed figure, its X axis tilted by 0.2 degrees and its
        // Y axis by none: the frame is a quarter of a degree off square. Its
        // printed X ticks lie up to 1.1 pixels off the best log scale through
        // them (2, 3, 4, ..., 100 at 59.3 ... 362.1 px from the corner, the
        // tick at 20 one pixel right of it).
        TChartCase { "wpd_logScale.jpg", "",
            Truth({ 153.3, 419.46 }, { 456.0, 420.56 }, { 153.1, 47.66 }, 2, 0.01, 100, 2, Log, Log) }));

// A picture whose axes carry letters, not numbers, gets no proposal, and the
// reason says what was found.
TEST(RealChartsRefused, LetteredAxesGiveNoProposal)
{
    const QImage Img(QString::fromStdString(Charts() + "/engauge_testcoords.jpg"));
    ASSERT_FALSE(Img.isNull());
    const TAutoCalResult R = ProposeCalibrations(Img);
    EXPECT_EQ(R.Best(), nullptr);
    EXPECT_NE(R.Summary().find("straight lines"), std::string::npos) << R.Summary();
}

// A well log: its depth axis is numbered, but each track gives its scale
// only as two numbers at the ends of a coloured line in a header box. No
// proposal, and the reason says which axis was read and what is missing.
TEST(RealChartsRefused, HeaderBoxScalesGiveNoProposalAndSaySo)
{
    const QImage Img(QString::fromStdString(Charts() + "/wpd_WA1LOG.jpg"));
    ASSERT_FALSE(Img.isNull());
    const TAutoCalResult R = ProposeCalibrations(Img);
    EXPECT_EQ(R.Best(), nullptr);
    EXPECT_NE(
        R.Summary().find("read as a Y axis (500 to 3500), but no horizontal line has numbers in sequence"),
        std::string::npos)
        << R.Summary();
}

} // namespace
