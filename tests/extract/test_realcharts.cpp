// Extraction on chart pictures made elsewhere (see ../shared/charts/README.md).

#include "extract/lineextract.h"
#include "extract/markerextract.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString Charts()
{
    const char* Dir = std::getenv("CG_CHARTS");
    return Dir ? QString::fromLocal8Bit(Dir) : QString();
}

// value = A * (px, py, 1) for x and y, from three clicks: a plain 3x3 solve.
struct TAffine
{
    std::array<double, 3> X {}, Y {};
    static TAffine Fit(const std::array<TPointF, 3>& Pixel, const std::array<TValuePoint, 3>& Value)
    {
        auto Solve = [&](auto Get) {
            double M[3][4];
            for (int r = 0; r < 3; ++r) {
                M[r][0] = Pixel[size_t(r)].x;
                M[r][1] = Pixel[size_t(r)].y;
                M[r][2] = 1.0;
                M[r][3] = Get(Value[size_t(r)]);
            }
            for (int c = 0; c < 3; ++c) {
                int Pivot = c;
                for (int r = c + 1; r < 3; ++r)
                    if (std::abs(M[r][c]) > std::abs(M[Pivot][c]))
                        Pivot = r;
                for (int k = 0; k < 4; ++k)
                    std::swap(M[c][k], M[Pivot][k]);
                for (int r = 0; r < 3; ++r)
                    if (r != c) {
                        const double f = M[r][c] / M[c][c];
                        for (int k = 0; k < 4; ++k)
                            M[r][k] -= f * M[c][k];
                    }
            }
            return std::array<double, 3> { M[0][3] / M[0][0], M[1][3] / M[1][1], M[2][3] / M[2][2] };
        };
        TAffine A;
        A.X = Solve([](const TValuePoint& V) { return V.x; });
        A.Y = Solve([](const TValuePoint& V) { return V.y; });
        return A;
    }
    TValuePoint operator()(TPointF P) const
    {
        return { X[0] * P.x + X[1] * P.y + X[2], Y[0] * P.x + Y[1] * P.y + Y[2] };
    }
};

std::vector<QStringList> ReadCsv(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    std::vector<QStringList> Rows;
    const QStringList Lines = QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < Lines.size(); ++i)
        Rows.push_back(Lines[i].trimmed().split(QLatin1Char(',')));
    return Rows;
}

TEST(RealCharts, BlueCurveOfTwoBumpsAgreesWithTheClickedValues)
{
    if (!QFile::exists(Charts() + "/engauge_two_bumps.png"))
        GTEST_SKIP() << "chart pictures not available (CG_CHARTS)";
    const QImage Picture(Charts() + "/engauge_two_bumps.png");
    ASSERT_FALSE(Picture.isNull());
    std::array<TPointF, 3> Pixel;
    std::array<TValuePoint, 3> Value;
    int n = 0;
    for (const QStringList& R : ReadCsv(Charts() + "/engauge_two_bumps.session_points.csv"))
        if (R.value(0) == "axis" && n < 3) {
            Pixel[size_t(n)] = { R[3].toDouble(), R[4].toDouble() };
            Value[size_t(n)] = { R[5].toDouble(), R[6].toDouble() };
            ++n;
        }
    ASSERT_EQ(n, 3);
    const TAffine ToValue = TAffine::Fit(Pixel, Value);

    // Pixels per unit, to speak of the differences in pixels.
    const double PixelsPerX = (Pixel[1].x - Pixel[0].x) / (Value[1].x - Value[0].x);
    const double PixelsPerY = (Pixel[0].y - Pixel[2].y) / (Value[2].y - Value[0].y);

    auto Extracted = [&](TColor Color) {
        Extract::TLineOptions O;
        O.Color = Color;
        // The rectangle spanned by the calibration clicks.
        O.Region = { 52, 21, 858, 615 };
        std::vector<TValuePoint> Values;
        for (const TPointF& P : Extract::ExtractLine(Picture, O))
            Values.push_back(ToValue(P));
        return Values;
    };
    const std::vector<TValuePoint> Blue = Extracted(RGBColor(0x00, 0x45, 0x86));
    const std::vector<TValuePoint> Red = Extracted(RGBColor(0xff, 0x42, 0x0e));
    ASSERT_GT(Blue.size(), 800u);
    ASSERT_GT(Red.size(), 800u);
    // The whole curve, from x = 1 to 36, but for its two ends, which the red
    // curve (drawn over it, starting and ending at the same points) hides
    // for a few pixels.
    EXPECT_NEAR(Blue.front().x, 1.0, 0.25);
    EXPECT_NEAR(Blue.back().x, 36.0, 0.4);

    // Distance in pixels from a value to the nearest point of a curve's polyline.
    auto Distance = [&](const std::vector<TValuePoint>& Curve, double vx, double vy) {
        const double x = vx * PixelsPerX, y = vy * PixelsPerY;
        double D = 1e300;
        for (size_t i = 0; i + 1 < Curve.size(); ++i) {
            const double Px = Curve[i].x * PixelsPerX, Py = Curve[i].y * PixelsPerY;
            const double Dx = Curve[i + 1].x * PixelsPerX - Px, Dy = Curve[i + 1].y * PixelsPerY - Py;
            const double LL = Dx * Dx + Dy * Dy;
            const double t = LL > 0 ? std::clamp(((x - Px) * Dx + (y - Py) * Dy) / LL, 0.0, 1.0) : 0.0;
            D = std::min(D, std::hypot(Px + t * Dx - x, Py + t * Dy - y));
        }
        return D;
    };
    // The clicks follow the blue curve up to where it crosses the red one
    // (x about 18.6), then the red curve: compare each part with its curve.
    double Worst = 0.0, Sum = 0.0;
    int Compared = 0;
    for (const QStringList& R : ReadCsv(Charts() + "/engauge_two_bumps.expected.csv")) {
        const double x = R[0].toDouble(), y = R[1].toDouble();
        const double D = Distance(x < 18.5 ? Blue : Red, x, y);
        Worst = std::max(Worst, D);
        Sum += D;
        ++Compared;
    }
    std::printf("two bumps: %d clicked points compared, mean %.3f px, worst %.3f px\n", Compared,
        Sum / std::max(1, Compared), Worst);
    EXPECT_EQ(Compared, 55);
    EXPECT_LE(Sum / Compared, 1.0);
    EXPECT_LE(Worst, 2.0);

    // The clicks themselves lie up to 1.7 px off the middle of the drawn
    // line (a hand's work, in whole pixels). The middle of the ink near each
    // click, read here from the picture's exact line colour (drawn without
    // anti-aliasing): the mean offset across the line of its pixels within
    // 2.5 px along it, the line's direction from those within 8 px.
    double WorstInk = 0.0, WorstClick = 0.0;
    int Measured = 0;
    for (const QStringList& R : ReadCsv(Charts() + "/engauge_two_bumps.session_points.csv")) {
        if (R.value(0) != "point")
            continue;
        const double Cx = R[3].toDouble(), Cy = R[4].toDouble();
        const bool OnBlue = R[2].toInt() < 27;
        const QRgb Ink = OnBlue ? qRgb(0x00, 0x45, 0x86) : qRgb(0xff, 0x42, 0x0e);
        std::vector<std::pair<double, double>> Near;
        for (int y = int(Cy) - 8; y <= int(Cy) + 8; ++y)
            for (int x = int(Cx) - 8; x <= int(Cx) + 8; ++x)
                if (std::hypot(x - Cx, y - Cy) <= 8.0
                    && (Picture.pixel(x, y) & 0xFFFFFFu) == (Ink & 0xFFFFFFu))
                    Near.push_back({ x - Cx, y - Cy });
        ASSERT_GE(Near.size(), 20u);
        double Mx = 0, My = 0, Sxx = 0, Sxy = 0, Syy = 0;
        for (const auto& [x, y] : Near)
            Mx += x, My += y;
        Mx /= double(Near.size()), My /= double(Near.size());
        for (const auto& [x, y] : Near)
            Sxx += (x - Mx) * (x - Mx), Sxy += (x - Mx) * (y - My), Syy += (y - My) * (y - My);
        const double Angle = 0.5 * std::atan2(2 * Sxy, Sxx - Syy); // of the line
        const double Tx = std::cos(Angle), Ty = std::sin(Angle);
        double Offset = 0.0;
        int Count = 0;
        for (const auto& [x, y] : Near)
            if (std::abs(x * Tx + y * Ty) <= 2.5)
                Offset += -x * Ty + y * Tx, ++Count;
        Offset /= std::max(1, Count);
        const TPointF Middle { Cx - Offset * Ty, Cy + Offset * Tx };
        const TValuePoint V = ToValue(Middle);
        const double D = Distance(OnBlue ? Blue : Red, V.x, V.y);
        WorstInk = std::max(WorstInk, D);
        WorstClick = std::max(WorstClick, std::abs(Offset));
        ++Measured;
    }
    std::printf(
        "two bumps: clicks up to %.2f px off the ink's middle; the curves found within %.3f px of it\n",
        WorstClick, WorstInk);
    EXPECT_EQ(Measured, 55);
    EXPECT_LE(WorstInk, 0.5);
}

// Black curves among black grid lines that a white text box interrupts: the
// follower must keep to the curve, never to a grid line, the frame or the
// other curve.
TEST(RealCharts, CurvesOfGridlinesLogStayOffTheGrid)
{
    if (!QFile::exists(Charts() + "/engauge_gridlines_log.gif"))
        GTEST_SKIP() << "chart pictures not available (CG_CHARTS)";
    const QImage Picture(Charts() + "/engauge_gridlines_log.gif");
    ASSERT_FALSE(Picture.isNull());
    // The frame, read off the picture: x 1..10 at columns 53.5..621.5, y 1..1000
    // (log) at rows 443.5..28.5.
    auto Row = [](double v) { return 443.5 - (443.5 - 28.5) / 3.0 * std::log10(v); };
    auto Column = [](double x) { return 53.5 + (x - 1.0) * (621.5 - 53.5) / 9.0; };
    struct TCurveCase
    {
        const char* Name;
        double Half; // the curve is log(x) exp(x / Half)
        double StartX;
    };
    for (const TCurveCase& C :
        { TCurveCase { "log(x)*exp(x/2)", 2.0, 7.0 }, TCurveCase { "log(x)*exp(x)", 1.0, 4.0 } }) {
        auto F = [&](double x) { return std::log(x) * std::exp(x / C.Half); };
        Extract::TLineOptions O;
        O.Color = RGBColor(0, 1, 0);
        O.Region = { 56, 31, 620, 442 };
        O.Start = TPointF { Column(C.StartX), Row(F(C.StartX)) };
        const std::vector<TPointF> Found = Extract::ExtractLine(Picture, O);
        int Off = 0;
        double Worst = 0.0, MinX = 1e300, MaxX = -1e300;
        for (const TPointF& P : Found) {
            // Nearest point of the curve, in pixels.
            double D = 1e300;
            for (double x = 1.001; x <= 10.0; x += 0.0005)
                D = std::min(D, std::hypot(Column(x) - P.x, Row(F(x)) - P.y));
            Worst = std::max(Worst, D);
            // The frame read off the picture places the function to about a
            // pixel; a grid line or the other curve is farther off.
            if (D > 2.5 && ++Off <= 5)
                ADD_FAILURE() << C.Name << ": " << P.x << "," << P.y << " is " << D << " px off the curve";
            MinX = std::min(MinX, P.x);
            MaxX = std::max(MaxX, P.x);
        }
        std::printf("%s: %zu points from column %.1f to %.1f, %d off the curve, worst %.2f px\n", C.Name,
            Found.size(), MinX, MaxX, Off, Worst);
        EXPECT_EQ(Off, 0) << C.Name;
        ASSERT_FALSE(Found.empty());
        // Each curve whole, from where it enters the region's bottom to
        // where it leaves the top (or the region's right side), bar a few
        // columns at each end.
        const double Enter = Column(C.Half == 2.0 ? 1.56 : 1.33);
        const double Leave = std::min(619.0, Column(C.Half == 2.0 ? 10.0 : 6.22));
        EXPECT_LE(MinX, Enter + 6) << C.Name;
        EXPECT_GE(MaxX, Leave - 6) << C.Name;
    }
}

TEST(RealCharts, BothMarkerSeriesOfPointPlot)
{
    if (!QFile::exists(Charts() + "/engauge_pointplot.bmp"))
        GTEST_SKIP() << "chart pictures not available (CG_CHARTS)";
    const QImage Picture(Charts() + "/engauge_pointplot.bmp");
    ASSERT_FALSE(Picture.isNull());
    // Axes read off the picture: x 0..30 at columns 60..533, y 0.9..-0.3 at rows 15..613.
    auto ToPixel = [](double x, double y) {
        return TPointF { 60 + x * 473.0 / 30.0, 15 + (0.9 - y) * 598.0 / 1.2 };
    };
    struct TSeries
    {
        const char* Name;
        TColor Color;
        double (*F)(double);
    };
    const TSeries Series[] = {
        { "diamonds", RGBColor(0x9c, 0x30, 0x62), [](double x) { return std::sin(x) / x; } },
        { "triangles", RGBColor(0xff, 0xff, 0xcd),
            [](double x) { return (x / 30) * (1 - x / 30) * std::cos(x); } },
    };
    for (const TSeries& S : Series) {
        Extract::TMarkerOptions O;
        O.Color = S.Color;
        O.Region = { 60, 15, 534, 614 }; // the plot area, without the legend
        O.MinSize = 3;
        O.MaxSize = 14;
        const std::vector<TPointF> Found = Extract::ExtractMarkers(Picture, O);
        int Missing = 0, Hidden = 0;
        for (double x = 1.0; x <= 30.0 + 1e-9; x += 0.5) {
            const TPointF T = ToPixel(x, S.F(x));
            // A marker drawn over by one of the other series so that hardly
            // any of its colour shows cannot be found by colour.
            int Showing = 0;
            for (int y = int(T.y) - 6; y <= int(T.y) + 6; ++y)
                for (int x = int(T.x) - 6; x <= int(T.x) + 6; ++x)
                    Showing += (Picture.pixel(x, y) & 0xFFFFFFu) == S.Color;
            if (Showing < 6) {
                ++Hidden;
                continue;
            }
            bool Hit = false;
            for (const TPointF& F : Found)
                Hit = Hit || std::hypot(F.x - T.x, F.y - T.y) < 4.0;
            if (!Hit) {
                ++Missing;
                ADD_FAILURE() << S.Name << " marker at x=" << x << " (" << T.x << "," << T.y << ") not found";
            }
        }
        int Stray = 0;
        for (const TPointF& F : Found) {
            bool Near = false;
            for (double x = 1.0; x <= 30.0 + 1e-9; x += 0.5) {
                const TPointF T = ToPixel(x, S.F(x));
                Near = Near || std::hypot(F.x - T.x, F.y - T.y) < 4.0;
            }
            if (!Near) {
                ++Stray;
                ADD_FAILURE() << S.Name << ": no marker at " << F.x << "," << F.y;
            }
        }
        std::printf(
            "%s: %zu found, %d missing, %d stray, %d hidden\n", S.Name, Found.size(), Missing, Stray, Hidden);
        EXPECT_LE(Hidden, 1) << S.Name;
        EXPECT_EQ(Found.size(), size_t(59 - Hidden)) << S.Name;
    }
}

} // namespace
