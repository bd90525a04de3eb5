// The calibration law: values at all three points, log axes, the affine
// mapping, and the promise that the default calibration computes every value
// exactly as it always has.

#include "core/calibration.h"
#include "core/dataexport.h"
#include "core/datainput.h"
#include "localeguard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

TCalibration Cal(TPointF O, TPointF X, TPointF Y, double X0, double X1, double Y0, double Y1,
    TAxisKind KX = TAxisKind::Linear, TAxisKind KY = TAxisKind::Linear, TMapping M = TMapping::Turned)
{
    TCalibration C;
    C.Origin = O;
    C.PointX = X;
    C.PointY = Y;
    C.OriginValueX = X0;
    C.ValueX = X1;
    C.OriginValueY = Y0;
    C.ValueY = Y1;
    C.KindX = KX;
    C.KindY = KY;
    C.Mapping = M;
    return C;
}

bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// ---- The calibration as it always was, value for value ----

// The transform the program used before the origin could carry values: turn
// by the X axis angle, scale by value over distance. Written out here from
// that description, not taken from the code under test.
TValuePoint ClassicValue(const TDataInput& In, TPoint P)
{
    // The positions in these cases are whole pixels.
    const TPoint Origin = RoundPoint(In.Origin), PointX = RoundPoint(In.PointX),
                 PointY = RoundPoint(In.PointY);
    double Alpha = 0, FX = 1, FY = 1;
    if (In.IsComplete()) {
        const int64_t dx = int64_t(PointX.x) - Origin.x, dy = int64_t(PointX.y) - Origin.y;
        Alpha = dx == 0 ? 0.0 : std::atan2(double(-dy), double(dx));
        auto Dist = [](TPoint A, TPoint B) {
            long double x = (long double)B.x - A.x, y = (long double)B.y - A.y;
            return double(std::sqrt(x * x + y * y));
        };
        const double d1 = Dist(Origin, PointX), d2 = Dist(Origin, PointY);
        FX = std::fabs(d1) < 1e-12 ? 1.0 : In.ScaleX / d1;
        FY = std::fabs(d2) < 1e-12 ? 1.0 : In.ScaleY / d2;
    }
    const double u = double(int64_t(P.x) - Origin.x), v = double(int64_t(P.y) - Origin.y);
    const double c = std::cos(Alpha), s = std::sin(Alpha);
    return { (c * u - s * v) * FX, -(s * u + c * v) * FY };
}

TEST(ClassicCalibration, EveryValueIsBitForBitWhatItWas)
{
    std::mt19937 Rng(20261215);
    std::uniform_int_distribution<int> Pos(-3000, 3000), Small(-3, 3), Pick(0, 9);
    std::uniform_real_distribution<double> Mag(-12, 12);
    auto Scale = [&] {
        switch (Pick(Rng)) {
        case 0:
            return 0.0;
        case 1:
            return -1.0;
        case 2:
            return 1e-13;
        default:
            return std::copysign(std::pow(10.0, Mag(Rng)), Pick(Rng) < 3 ? -1.0 : 1.0);
        }
    };
    int Compared = 0;
    for (int Run = 0; Run < 400; ++Run) {
        TDataInput In;
        In.Quiet = true;
        const TPoint O { Pos(Rng), Pos(Rng) };
        // Some systems with degenerate axes: X point straight above, points on the origin.
        const int Kind = Pick(Rng);
        const TPoint X
            = Kind == 0 ? TPoint { O.x, O.y + Small(Rng) } : TPoint { Pos(Rng), Kind == 1 ? O.y : Pos(Rng) };
        const TPoint Y = Kind == 2 ? O : TPoint { O.x + Small(Rng) * Pick(Rng), Pos(Rng) };
        In.SetOrigin(O);
        if (Run % 7 != 0) { // some stay incomplete
            In.SetPointX(X);
            In.SetScaleX(Scale());
            In.SetPointY(Y);
            In.SetScaleY(Scale());
        }
        for (int k = 0; k < 50; ++k) {
            const TPoint P = k == 0 ? O : k == 1 ? X : k == 2 ? Y : TPoint { Pos(Rng), Pos(Rng) };
            const TValuePoint Got = In.PixelToValue(P), Want = ClassicValue(In, P);
            ASSERT_TRUE(SameBits(Got.x, Want.x) && SameBits(Got.y, Want.y))
                << "run " << Run << " point " << k << ": " << Got.x << "," << Got.y << " vs " << Want.x << ","
                << Want.y;
            ++Compared;
        }
    }
    EXPECT_EQ(Compared, 400 * 50);
}

TEST(ClassicCalibration, ClassicRatioAndFactors)
{
    TDataInput In;
    In.Quiet = true;
    In.SetOrigin({ 100, 400 });
    In.SetPointX({ 497, 391 });
    In.SetScaleX(7.25);
    In.SetPointY({ 93, 80 });
    In.SetScaleY(-3.5);
    const double d1 = std::hypot(397.0, 9.0), d2 = std::hypot(7.0, 320.0);
    EXPECT_DOUBLE_EQ(In.FactorX, 7.25 / d1);
    EXPECT_DOUBLE_EQ(In.FactorY, -3.5 / d2);
    EXPECT_DOUBLE_EQ(In.AxisRatio(), (7.25 / d1) / (-3.5 / d2));
}

// ---- A table of transform cases, values worked out by hand ----

struct TCase
{
    const char* Name;
    TCalibration C;
    TPointF P;
    double X, Y; // expected values
    double Tol; // relative
};

// O (100,400), X point 300 px to the right, Y point 200 px up.
const TPointF O { 100, 400 }, PX { 400, 400 }, PY { 100, 200 };
constexpr auto Lin = TAxisKind::Linear;
constexpr auto Log = TAxisKind::Log10;

const TCase Cases[] = {
    // u = 200/300, v = 50/200: x = 1 + (2/3)*(4-1) = 3, y = 10 + 0.25*(2-10) = 8
    { "origin values", Cal(O, PX, PY, 1, 4, 10, 2), { 300, 350 }, 3, 8, 1e-15 },
    // both axes reversed: x1 < x0, y1 < y0; u = -1/3 extrapolates: x = 5 - (1/3)*(2-5) = 6
    { "reversed", Cal(O, PX, PY, 5, 2, 0, -4), { 0, 500 }, 6, 2, 1e-15 },
    // log x from 1 to 1000 over 300 px: u = 0.5 gives 10^1.5
    { "log half way", Cal(O, PX, PY, 1, 1000, 0, 1, Log, Lin), { 250, 400 }, 31.622776601683793, 0, 1e-14 },
    // log extrapolates on the same law: u = 4/3 gives 10^4, u = -1/3 gives 0.1
    { "log beyond", Cal(O, PX, PY, 1, 1000, 0, 1, Log, Lin), { 500, 400 }, 10000, 0, 1e-14 },
    { "log before", Cal(O, PX, PY, 1, 1000, 0, 1, Log, Lin), { 0, 400 }, 0.1, 0, 1e-14 },
    // reversed log y from 1000 down to 0.01 over 200 px: v = 0.4 gives 1000 * 1e-5^0.4 = 10^(3-2) = 10
    { "log reversed", Cal(O, PX, PY, 0, 1, 1000, 0.01, Lin, Log), { 100, 320 }, 0, 10, 1e-14 },
    // log on both axes with origin values: x0 = 0.001, x1 = 1000 (6 decades / 300 px);
    // y0 = 2, y1 = 20000 (4 decades / 200 px); (200, 250) is u = 1/3, v = 0.75
    { "log log", Cal(O, PX, PY, 0.001, 1000, 2, 20000, Log, Log), { 200, 250 }, 0.1, 2000, 1e-13 },
    // log x from 1e-200 to 1e200 (400 decades over 300 px), whose quotient no
    // double holds: u = 0.5 gives 10^0, u = 0.75 gives 10^100, u = 1.25 10^300
    { "log wide half way", Cal(O, PX, PY, 1e-200, 1e200, 0, 1, Log, Lin), { 250, 400 }, 1, 0, 1e-12 },
    { "log wide", Cal(O, PX, PY, 1e-200, 1e200, 0, 1, Log, Lin), { 325, 400 }, 1e100, 0, 1e-12 },
    { "log wide beyond", Cal(O, PX, PY, 1e-200, 1e200, 0, 1, Log, Lin), { 475, 400 }, 1e300, 0, 1e-12 },
    // and downwards, from 1e200 to 1e-200: u = 0.25 gives 10^100
    { "log wide down", Cal(O, PX, PY, 1e200, 1e-200, 0, 1, Log, Lin), { 175, 400 }, 1e100, 0, 1e-12 },
};

TEST(CalibrationLaw, HandComputedCases)
{
    for (const TCase& K : Cases) {
        for (TMapping M : { TMapping::Turned, TMapping::Affine }) {
            TCalibration C = K.C;
            C.Mapping = M; // the axes are at a right angle: both mappings agree
            const TValuePoint V = TCalibrationMap::Build(C).Map(K.P);
            EXPECT_NEAR(V.x, K.X, K.Tol * std::max(1.0, std::fabs(K.X))) << K.Name << " " << MappingName(M);
            EXPECT_NEAR(V.y, K.Y, K.Tol * std::max(1.0, std::fabs(K.Y))) << K.Name << " " << MappingName(M);
        }
    }
}

TEST(CalibrationLaw, CalibrationPointsMapToTheirOwnValues)
{
    // A turned, non-square system: each reference point gives back what was typed.
    const TPointF TO { 200.25, 300.5 }, TX { 700.75, 210.5 }, TY { 250, -100.25 };
    for (TAxisKind KX : { Lin, Log })
        for (TAxisKind KY : { Lin, Log }) {
            const TCalibration C = Cal(TO, TX, TY, 0.5, 2000, 3, 0.03, KX, KY, TMapping::Affine);
            const TCalibrationMap M = TCalibrationMap::Build(C);
            EXPECT_NEAR(M.Map(TO).x, 0.5, 1e-12);
            EXPECT_NEAR(M.Map(TO).y, 3, 1e-12);
            EXPECT_NEAR(M.Map(TX).x, 2000, 2000 * 1e-13);
            EXPECT_NEAR(M.Map(TX).y, 3, 1e-12);
            EXPECT_NEAR(M.Map(TY).x, 0.5, 1e-12);
            EXPECT_NEAR(M.Map(TY).y, 0.03, 1e-13);
        }
}

TEST(CalibrationLaw, AffineSolvesShearedAxesWhereTurnedCannot)
{
    // X axis 400 px to the right; the Y axis leans: its point is 100 px right, 300 px up.
    // P = O + 0.5 (PX - O) + 0.5 (PY - O) = (350, 250).
    const TCalibration Sheared = Cal({ 100, 400 }, { 500, 400 }, { 200, 100 }, 0, 4, 0, 3);
    TCalibration Affine = Sheared;
    Affine.Mapping = TMapping::Affine;
    const TValuePoint A = TCalibrationMap::Build(Affine).Map({ 350, 250 });
    EXPECT_NEAR(A.x, 2, 1e-14);
    EXPECT_NEAR(A.y, 1.5, 1e-14);
    // Turned: the offset (250, -150) read straight: x = 250 * 4/400 = 2.5,
    // y = 150 * 3 / |(100, -300)| = 450 / sqrt(100000) = 1.4230249470757708.
    const TValuePoint T = TCalibrationMap::Build(Sheared).Map({ 350, 250 });
    EXPECT_NEAR(T.x, 2.5, 1e-14);
    EXPECT_NEAR(T.y, 1.4230249470757708, 1e-14);
    // The Y axis point itself: affine (0, 3); turned (100 * 4/400, 300 * 3/sqrt(100000)).
    const TValuePoint AY = TCalibrationMap::Build(Affine).Map({ 200, 100 });
    EXPECT_NEAR(AY.x, 0, 1e-14);
    EXPECT_NEAR(AY.y, 3, 1e-14);
    const TValuePoint TY = TCalibrationMap::Build(Sheared).Map({ 200, 100 });
    EXPECT_NEAR(TY.x, 1, 1e-14);
    EXPECT_NEAR(TY.y, 2.8460498941515415, 1e-14);
}

TEST(CalibrationLaw, AffineOnOneLineFallsBackToTurned)
{
    TCalibration C = Cal({ 0, 0 }, { 100, 100 }, { 50, 50 }, 0, 1, 0, 1, Lin, Lin, TMapping::Affine);
    const TCalibrationMap M = TCalibrationMap::Build(C);
    EXPECT_TRUE(M.AffineDegenerate());
    C.Mapping = TMapping::Turned;
    const TCalibrationMap T = TCalibrationMap::Build(C);
    EXPECT_FALSE(T.AffineDegenerate());
    const TValuePoint A = M.Map({ 30, 70 }), B = T.Map({ 30, 70 });
    EXPECT_TRUE(SameBits(A.x, B.x) && SameBits(A.y, B.y));
    EXPECT_TRUE(std::isfinite(A.x) && std::isfinite(A.y));
}

TEST(CalibrationLaw, LogAxisRefusesValuesItCannotTake)
{
    struct TBad
    {
        const char* Axis;
        double V0, V1;
        const char* Names; // the value the message must name
    };
    const TBad Bad[] = {
        { "X", 0, 10, "0" },
        { "X", -1, 10, "-1" },
        { "Y", 10, 0, "0" },
        { "Y", 2, -5, "-5" },
        { "X", 5, 5, "5" },
    };
    for (const TBad& B : Bad) {
        const std::string Msg = AxisValuesProblem(B.Axis, TAxisKind::Log10, B.V0, B.V1);
        ASSERT_FALSE(Msg.empty()) << B.V0 << " " << B.V1;
        EXPECT_NE(Msg.find(std::string(B.Axis) + " axis"), std::string::npos) << Msg;
        EXPECT_NE(Msg.find(std::string(" ") + B.Names), std::string::npos) << Msg;
        // A linear axis takes the same values.
        EXPECT_EQ(AxisValuesProblem(B.Axis, TAxisKind::Linear, B.V0, B.V1), "");
        // And a log axis given them anyway maps as linear: no NaN, no infinity.
        TCalibration C = Cal(O, PX, PY, B.V0, B.V1, B.V0, B.V1, Log, Log);
        const TValuePoint V = TCalibrationMap::Build(C).Map({ 250, 300 });
        EXPECT_DOUBLE_EQ(V.x, B.V0 + 0.5 * (B.V1 - B.V0));
        EXPECT_DOUBLE_EQ(V.y, B.V0 + 0.5 * (B.V1 - B.V0));
    }
    EXPECT_EQ(AxisValuesProblem("X", TAxisKind::Log10, 0.001, 1000), "");
    EXPECT_EQ(AxisValuesProblem("X", TAxisKind::Log10, 1000, 0.001), "");
    EXPECT_FALSE(AxisValuesProblem("X", TAxisKind::Linear, NAN, 1).empty());
}

TEST(CalibrationLaw, RefusalNamesTheValueInTheUsersNumberForm)
{
    TLocaleGuard Comma(CommaLocale());
    const std::string Msg = AxisValuesProblem("X", TAxisKind::Log10, -0.5, 10);
    EXPECT_NE(Msg.find("-0,5"), std::string::npos) << Msg;
}

TEST(CalibrationLaw, NamesReadBackWhateverTheCase)
{
    TAxisKind K = TAxisKind::Linear;
    EXPECT_TRUE(AxisKindFromName("log10", K));
    EXPECT_EQ(K, TAxisKind::Log10);
    EXPECT_TRUE(AxisKindFromName(AxisKindName(TAxisKind::Linear), K));
    EXPECT_EQ(K, TAxisKind::Linear);
    EXPECT_FALSE(AxisKindFromName("Log", K));
    TMapping M = TMapping::Turned;
    EXPECT_TRUE(MappingFromName("AFFINE", M));
    EXPECT_EQ(M, TMapping::Affine);
    EXPECT_FALSE(MappingFromName("", M));
    EXPECT_EQ(M, TMapping::Affine);
}

// ---- The coordinate system's checks on every kind of axis ----

TEST(CalibrationChecks, RatioIsInDecadesPerPixelOnLogAxes)
{
    TDataInput In;
    In.Quiet = true;
    In.SetOrigin({ 100, 400 });
    In.SetPointX({ 400, 400 });
    In.SetPointY({ 100, 200 });
    In.SetOriginValues(1, 0);
    In.SetScaleX(1000); // 3 decades over 300 px: 0.01 per pixel
    In.SetScaleY(4); // 4 units over 200 px: 0.02 per pixel
    In.SetAxisKinds(TAxisKind::Log10, TAxisKind::Linear);
    EXPECT_DOUBLE_EQ(In.AxisRatio(), 0.5);
    EXPECT_DOUBLE_EQ(In.FactorX, 0.01);
    In.SetOriginValues(0.01, 1);
    In.SetScaleY(1e5); // 5 decades over 200 px
    In.SetAxisKinds(TAxisKind::Log10, TAxisKind::Log10);
    EXPECT_DOUBLE_EQ(In.AxisRatio(), (5.0 / 300) / (5.0 / 200));
}

TEST(CalibrationChecks, RightAngleWarningOnLogAxesAndNotForAffine)
{
    TDataInput In;
    std::vector<std::string> Reports;
    In.OnReport = [&](TObject*, const std::string& Text, TMsgKind, TMsgButtons, TModalResult&) {
        Reports.push_back(Text);
    };
    In.Quiet = true;
    In.SetOrigin({ 100, 400 });
    In.SetPointX({ 500, 400 });
    In.SetPointY({ 200, 100 }); // 18 degrees off the right angle
    In.SetOriginValues(1, 1);
    In.SetScaleX(100);
    In.SetScaleY(1000);
    In.SetAxisKinds(TAxisKind::Log10, TAxisKind::Log10);
    In.Quiet = false;
    In.Update();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find("axes seem not to be rectangular"), std::string::npos);
    Reports.clear();
    In.SetMapping(TMapping::Affine);
    EXPECT_TRUE(Reports.empty()) << Reports[0];
    // Three points on one line leave the affine mapping nothing to solve.
    In.Quiet = true;
    In.SetPointX({ 500, 300 });
    In.Quiet = false;
    In.SetPointY({ 300, 350 });
    ASSERT_FALSE(Reports.empty());
    EXPECT_EQ(Reports.back(), TextAffineOnOneLine);
}

TEST(CalibrationChecks, IncompleteSystemIgnoresValuesAndKinds)
{
    TDataInput In;
    In.SetOriginValues(5, 7);
    In.SetAxisKinds(TAxisKind::Log10, TAxisKind::Log10);
    In.SetMapping(TMapping::Affine);
    In.SetOrigin({ 100, 400 });
    const TValuePoint V = In.PixelToValue({ 130, 350 });
    EXPECT_EQ(V.x, 30);
    EXPECT_EQ(V.y, 50);
}

TEST(CalibrationChecks, ExportsWriteTheCalibratedValues)
{
    TLocaleGuard Point(PointLocale());
    TDataInput In;
    In.Quiet = true;
    In.SetOrigin({ 100, 400 });
    In.SetPointX({ 400, 400 });
    In.SetPointY({ 100, 200 });
    In.SetOriginValues(1890, 0.01);
    In.SetScaleX(2010); // 120 years over 300 px
    In.SetScaleY(100); // 4 decades over 200 px
    In.SetAxisKinds(TAxisKind::Linear, TAxisKind::Log10);
    TDataSet* S = In.AddSeries();
    S->SetName("flow");
    S->Points = { { 100, 400 }, { 250, 300 }, { 400, 150 } };
    const TDataExport E(In);
    // (250, 300): 1950 and 10^(-2 + 2) = 1; (400, 150): 2010 and 10^(-2 + 5) = 1000.
    EXPECT_EQ(E.CsvText(), "flow,\r\nx,y\r\n1890,0.01\r\n1950,1\r\n2010,1000\r\n");
}

// ---- Real charts made outside this project ----

std::string ChartsDir()
{
    const char* D = std::getenv("CG_CHARTS");
    if (!D)
        return {};
    std::ifstream Probe(std::string(D) + "/README.md");
    return Probe ? std::string(D) : std::string();
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& File)
{
    std::ifstream In(File);
    std::vector<std::vector<std::string>> Rows;
    std::string Line;
    std::getline(In, Line); // header
    while (std::getline(In, Line)) {
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        std::vector<std::string> Cells;
        std::stringstream S(Line);
        std::string Cell;
        while (std::getline(S, Cell, ','))
            Cells.push_back(Cell);
        Rows.push_back(Cells);
    }
    return Rows;
}

struct TChart
{
    const char* Name;
    TAxisKind KX, KY;
};

struct TChartData
{
    TCalibration C;
    std::vector<TPointF> Points;
    std::vector<TValuePoint> Expected;
    std::vector<TValuePoint> HalfUnit; // half a unit of the last digit printed
};

double HalfUnitOf(const std::string& Text)
{
    const size_t Dot = Text.find('.');
    const int Decimals = Dot == std::string::npos ? 0 : int(Text.size() - Dot - 1);
    return 0.5 * std::pow(10.0, -Decimals);
}

// The session's three axis clicks are the origin, the X axis point (same y
// value) and the Y axis point (same x value), in that order.
TChartData LoadChart(const std::string& Dir, const TChart& Chart)
{
    TChartData D;
    std::vector<std::vector<double>> Axis;
    for (const auto& Row : ReadCsv(Dir + "/" + Chart.Name + ".session_points.csv")) {
        if (Row.size() >= 5 && Row[0] == "axis")
            Axis.push_back(
                { std::stod(Row[3]), std::stod(Row[4]), std::stod(Row.at(5)), std::stod(Row.at(6)) });
        else if (Row.size() >= 5 && Row[0] == "point")
            D.Points.push_back({ std::stod(Row[3]), std::stod(Row[4]) });
    }
    EXPECT_EQ(Axis.size(), 3u);
    if (Axis.size() != 3)
        return D;
    EXPECT_EQ(Axis[0][3], Axis[1][3]) << "the X axis point shares the origin's y value";
    EXPECT_EQ(Axis[0][2], Axis[2][2]) << "the Y axis point shares the origin's x value";
    D.C = Cal({ Axis[0][0], Axis[0][1] }, { Axis[1][0], Axis[1][1] }, { Axis[2][0], Axis[2][1] }, Axis[0][2],
        Axis[1][2], Axis[0][3], Axis[2][3], Chart.KX, Chart.KY);
    for (const auto& Row : ReadCsv(Dir + "/" + Chart.Name + ".expected.csv")) {
        D.Expected.push_back({ std::stod(Row.at(0)), std::stod(Row.at(1)) });
        D.HalfUnit.push_back({ HalfUnitOf(Row.at(0)), HalfUnitOf(Row.at(1)) });
    }
    EXPECT_EQ(D.Points.size(), D.Expected.size());
    return D;
}

// The difference on the axis' own scale: value units, or decades on a log axis.
double AxisError(TAxisKind K, double Got, double Want)
{
    return K == TAxisKind::Log10 ? std::fabs(std::log10(Got) - std::log10(Want)) : std::fabs(Got - Want);
}

const TChart Charts[] = {
    { "engauge_two_bumps", Lin, Lin },
    { "engauge_loglog", Log, Log },
    { "engauge_linlog", Lin, Log },
};

TEST(RealCharts, ExactClicksGiveTheExpectedValues)
{
    const std::string Dir = ChartsDir();
    if (Dir.empty())
        GTEST_SKIP() << "CG_CHARTS not available";
    for (const TChart& Chart : Charts) {
        TChartData D = LoadChart(Dir, Chart);
        D.C.Mapping = TMapping::Affine;
        const TCalibrationMap M = TCalibrationMap::Build(D.C);
        for (size_t k = 0; k < D.Points.size() && k < D.Expected.size(); ++k) {
            const TValuePoint V = M.Map(D.Points[k]);
            const TValuePoint& E = D.Expected[k];
            // What the expected file's printed digits allow: half a unit of
            // the last digit, and on a log axis at least 0.0001 decades (the
            // fit the file was made with, as its README reports).
            auto Tol = [](TAxisKind K, double Half, double Want) {
                return 1.01 * (K == Log ? std::max(1e-4, Half / std::fabs(Want) / std::log(10.0)) : Half);
            };
            const double TolX = Tol(Chart.KX, D.HalfUnit[k].x, E.x);
            const double TolY = Tol(Chart.KY, D.HalfUnit[k].y, E.y);
            EXPECT_LE(AxisError(Chart.KX, V.x, E.x), TolX) << Chart.Name << " point " << k;
            EXPECT_LE(AxisError(Chart.KY, V.y, E.y), TolY) << Chart.Name << " point " << k;
        }
    }
}

TEST(RealCharts, WholePixelClicksThroughTheCoordinateSystem)
{
    const std::string Dir = ChartsDir();
    if (Dir.empty())
        GTEST_SKIP() << "CG_CHARTS not available";
    for (const TChart& Chart : Charts)
        for (TMapping Mapping : { TMapping::Turned, TMapping::Affine }) {
            const TChartData D = LoadChart(Dir, Chart);
            auto Whole = [](TPointF P) { return TPoint { int(std::lround(P.x)), int(std::lround(P.y)) }; };
            TDataInput In;
            In.Quiet = true;
            In.SetOrigin(Whole(D.C.Origin));
            In.SetPointX(Whole(D.C.PointX));
            In.SetPointY(Whole(D.C.PointY));
            In.SetOriginValues(D.C.OriginValueX, D.C.OriginValueY);
            In.SetScaleX(D.C.ValueX);
            In.SetScaleY(D.C.ValueY);
            ASSERT_EQ(AxisValuesProblem("X", Chart.KX, In.OriginValueX, In.ScaleX), "");
            ASSERT_EQ(AxisValuesProblem("Y", Chart.KY, In.OriginValueY, In.ScaleY), "");
            In.SetAxisKinds(Chart.KX, Chart.KY);
            In.SetMapping(Mapping);
            // Each rounded click moves by up to half a pixel each way, which
            // moves a value by up to about 1.5 pixels' worth of its axis (in
            // the axis' own units: decades on a log axis). The turned mapping
            // also reads the Y axis as square to the X axis; on two_bumps it
            // leans by 0.65 px over its 592 px, another half pixel at the top.
            const double Pixels = Mapping == TMapping::Turned ? 2.0 : 1.5;
            const double StepX = std::fabs(AxisSpan(Chart.KX, D.C.OriginValueX, D.C.ValueX))
                / PositionDistance(D.C.Origin, D.C.PointX);
            const double StepY = std::fabs(AxisSpan(Chart.KY, D.C.OriginValueY, D.C.ValueY))
                / PositionDistance(D.C.Origin, D.C.PointY);
            for (size_t k = 0; k < D.Points.size() && k < D.Expected.size(); ++k) {
                const TValuePoint V = In.PixelToValue(Whole(D.Points[k]));
                EXPECT_LE(AxisError(Chart.KX, V.x, D.Expected[k].x), Pixels * StepX)
                    << Chart.Name << " " << MappingName(Mapping) << " point " << k;
                EXPECT_LE(AxisError(Chart.KY, V.y, D.Expected[k].y), Pixels * StepY)
                    << Chart.Name << " " << MappingName(Mapping) << " point " << k;
            }
        }
}

// engauge_testcoords.jpg: a parallelogram A B C D with skewed, turned sides.
// Its corners were measured on the picture: a straight line was fitted (least
// squares) through the centres of the dark pixels across each of the four
// sides, and the corners are where those lines meet (pixel centres at whole
// numbers): A (95.01, 613.99), B (499.83, 524.83), C (590.01, 124.01),
// D (184.94, 213.22). A + C - B misses D by a quarter pixel, the drawing's own
// accuracy. Looked at in a 10x enlargement, the corner pixels are A (95, 614),
// B (500, 525), C (590, 124), D (185, 213).
TEST(RealCharts, SkewedParallelogramGivesItsFourthVertex)
{
    const TPointF A { 95.01, 613.99 }, B { 499.83, 524.83 }, C { 590.01, 124.01 }, D { 184.94, 213.22 };
    struct TRow
    {
        TAxisKind KY;
        double AX, AY, BX, DY, CX, CY; // values printed in the picture's table
    };
    // Cartesian linear: A (0,0), B (1,0), C (1,1), D (0,1); linear x, log y: A (0,1), B (1,1), C (1,100), D
    // (0,100).
    const TRow Rows[] = { { Lin, 0, 0, 1, 1, 1, 1 }, { Log, 0, 1, 1, 100, 1, 100 } };
    for (const TRow& R : Rows) {
        TCalibration Cl = Cal(A, B, D, R.AX, R.BX, R.AY, R.DY, Lin, R.KY, TMapping::Affine);
        TValuePoint V = TCalibrationMap::Build(Cl).Map(C);
        // A quarter pixel over sides of about 410 pixels.
        EXPECT_NEAR(V.x, R.CX, 0.001);
        EXPECT_LE(AxisError(R.KY, V.y, R.CY), (R.KY == Log ? 2 : 1) * 0.001);
        // Turned treats the Y axis as square to the X axis: the sides meet at 65 degrees, so it misses.
        Cl.Mapping = TMapping::Turned;
        V = TCalibrationMap::Build(Cl).Map(C);
        EXPECT_GT(std::fabs(V.x - R.CX), 0.2);

        // Whole pixels through the coordinate system: a pixel over 410 is 0.0025.
        TDataInput In;
        In.Quiet = true;
        In.SetOrigin({ 95, 614 });
        In.SetPointX({ 500, 525 });
        In.SetPointY({ 185, 213 });
        In.SetOriginValues(R.AX, R.AY);
        In.SetScaleX(R.BX);
        In.SetScaleY(R.DY);
        In.SetAxisKinds(Lin, R.KY);
        In.SetMapping(TMapping::Affine);
        V = In.PixelToValue(TPoint { 590, 124 });
        EXPECT_NEAR(V.x, R.CX, 0.005);
        EXPECT_LE(AxisError(R.KY, V.y, R.CY), (R.KY == Log ? 2 : 1) * 0.005);
    }
}

// wpd_perspective.png: the Y axis is the vertical line at x = 67; the X axis
// slopes down to the right from the corner (67, 220). Measured on a 6x
// enlargement and on the pixel values: Y ticks are one-pixel rows reaching
// right from the axis at y = 33 (0.6), 70 (0.4), 108 (0.2), 145.5 (0, two
// half-dark rows), 183 (-0.2), 220 (-0.4); X ticks leave the X axis down and
// to the left, meeting it at (67, 220) for 0, (131.5, 232.5) for 2,
// (197, 245) for 4, (262, 257.5) for 6 and (326.5, 270) for 8, each to about
// half a pixel.
TEST(RealCharts, ShearedAxesMapExactlyWithTheAffineMapping)
{
    TCalibration C
        = Cal({ 67, 220 }, { 326.5, 270 }, { 67, 33 }, 0, 8, -0.4, 0.6, Lin, Lin, TMapping::Affine);
    struct TTick
    {
        TPointF P;
        double X, Y;
    };
    const TTick Ticks[] = {
        { { 131.5, 232.5 }, 2, -0.4 },
        { { 197, 245 }, 4, -0.4 },
        { { 262, 257.5 }, 6, -0.4 },
        { { 67, 70 }, 0, 0.4 },
        { { 67, 108 }, 0, 0.2 },
        { { 67, 145.5 }, 0, 0 },
        { { 67, 183 }, 0, -0.2 },
        // The point 4 along X and 0.2 up Y: the X tick moved by the Y axis' offset of 0.2.
        { { 197, 245 - (220 - 108) }, 4, 0.2 },
    };
    // Half a pixel is 8 / 260 / 2 = 0.016 in x and 1 / 187 / 2 = 0.0027 in y.
    const TCalibrationMap Affine = TCalibrationMap::Build(C);
    for (const TTick& T : Ticks) {
        const TValuePoint V = Affine.Map(T.P);
        EXPECT_NEAR(V.x, T.X, 0.02) << T.P.x << "," << T.P.y;
        EXPECT_NEAR(V.y, T.Y, 0.004) << T.P.x << "," << T.P.y;
    }
    // The turned mapping reads the Y ticks off a Y axis square to the sloping
    // X axis: the 0.6 tick comes out more than a unit of x away from 0.
    C.Mapping = TMapping::Turned;
    EXPECT_GT(std::fabs(TCalibrationMap::Build(C).Map({ 67, 33 }).x), 1.0);
}

} // namespace
