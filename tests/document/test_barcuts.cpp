// Bars that are hard to tell apart from their neighbours: bars of one colour
// drawn touching (histograms), with and without a rim between them, and the
// swatch of a legend, a small box of the bars' colour that is no bar.

#include "barchart.h"
#include "extract/barextract.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

QImage AsJpeg(const QImage& Image, int Quality)
{
    QByteArray Bytes;
    QBuffer B(&Bytes);
    B.open(QIODevice::WriteOnly);
    Image.save(&B, "JPG", Quality);
    QImage Back;
    Back.loadFromData(Bytes, "JPG");
    return Back;
}

// Heights in pixels of touching bars 30.4 px wide: some neighbours as high
// as each other, so only their widths tell them apart.
const std::vector<double> Heights = { 128.3, 228.6, 228.6, 164.2, 250.1, 250.1, 250.1, 82.35 };
constexpr double Left = 100.3, Pitch = 30.4, Base = 420.0;

struct THistogram
{
    QImage Image;
    std::vector<TPointF> Tops; // true middles of the far edges
};

enum class TRim
{
    None, // bars touch with nothing between
    White, // a thin white line between them, as drawn by most programs' edge option
    Dark // a thin dark line
};

THistogram DrawHistogram(TRim Rim)
{
    THistogram H;
    H.Image = QImage(400, 480, QImage::Format_RGB32);
    H.Image.fill(Qt::white);
    QPainter P(&H.Image);
    P.setRenderHint(QPainter::Antialiasing);
    const QColor Fill("#1f77b4");
    for (size_t k = 0; k < Heights.size(); ++k) {
        const double X = Left + Pitch * double(k);
        P.fillRect(QRectF(X, Base - Heights[k], Pitch, Heights[k]), Fill);
        H.Tops.push_back({ X + Pitch / 2 - 0.5, Base - Heights[k] - 0.5 });
    }
    if (Rim != TRim::None) {
        P.setPen(QPen(Rim == TRim::White ? QColor(Qt::white) : QColor("#222222"), 0.6));
        for (size_t k = 1; k < Heights.size(); ++k) {
            const double X = Left + Pitch * double(k);
            P.drawLine(QPointF(X, Base), QPointF(X, Base - std::min(Heights[k - 1], Heights[k])));
        }
    }
    P.setPen(QPen(Qt::black, 1.5));
    P.drawLine(QPointF(80, Base), QPointF(390, Base));
    P.drawLine(QPointF(80, Base), QPointF(80, 20));
    return H;
}

struct THistCase
{
    const char* Name;
    TRim Rim;
    bool Jpeg;
};

class TTouchingBars : public ::testing::TestWithParam<THistCase>
{
};

// Every bar on its own, in order, its top within a quarter pixel (half a
// pixel in JPEG) and its middle within a pixel of the truth.
TEST_P(TTouchingBars, ComeOutOneByOne)
{
    const THistCase& Case = GetParam();
    const THistogram H = DrawHistogram(Case.Rim);
    const QImage Picture = Case.Jpeg ? AsJpeg(H.Image, 85) : H.Image;
    Extract::TBarSettings S;
    S.Color = RGBColor(0x1f, 0x77, 0xb4);
    S.Baseline = Base - 0.5;
    const std::vector<Extract::TBar> Bars = Extract::FindBars(Picture, S);
    ASSERT_EQ(Bars.size(), H.Tops.size());
    for (size_t k = 0; k < Bars.size(); ++k) {
        EXPECT_NEAR(Bars[k].Top.y, H.Tops[k].y, Case.Jpeg ? 0.5 : 0.25) << "bar " << k + 1;
        EXPECT_NEAR(Bars[k].Top.x, H.Tops[k].x, 1.0) << "bar " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Histograms, TTouchingBars,
    ::testing::Values(THistCase { "Touching", TRim::None, false },
        THistCase { "TouchingJpeg", TRim::None, true }, THistCase { "WhiteRim", TRim::White, false },
        THistCase { "DarkRim", TRim::Dark, false }, THistCase { "WhiteRimJpeg", TRim::White, true }),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A legend in the top corner: a box of each bar colour beside its name.
void DrawLegend(QImage& Image, int Colours)
{
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QColor("#cccccc"));
    P.setBrush(Qt::white);
    P.drawRect(QRectF(470.5, 30.5, 120, 20.0 * Colours + 8));
    P.setFont(QFont("DejaVu Sans", 9));
    for (int c = 0; c < Colours; ++c) {
        P.fillRect(QRectF(478, 37 + 20 * c, 22, 11), BarColors[c]);
        P.setPen(Qt::black);
        P.drawText(QPointF(508, 47 + 20 * c), QString("Group %1").arg(c + 1));
    }
}

struct TLegendCase
{
    const char* Name;
    TBarLayout Layout;
    bool WithBaseline; // the plot's origin known, else the bars' common foot found
};

class TLegendSwatch : public ::testing::TestWithParam<TLegendCase>
{
};

// The bars as without the legend: the swatch beside its text is not one,
// and the segments of stacked bars (none of which stands on the baseline
// but the lowest) all are.
TEST_P(TLegendSwatch, IsNoBar)
{
    const TLegendCase& Case = GetParam();
    TBarChart Chart = DrawBarChart(Case.Layout);
    DrawLegend(Chart.Image, int(Chart.Tops.size()));
    for (size_t c = 0; c < Chart.Tops.size(); ++c) {
        Extract::TBarSettings S;
        S.Color = TColor(BarColors[c].rgb() & 0xffffff);
        if (Case.WithBaseline)
            S.Baseline = Chart.Base - 0.5;
        const std::vector<Extract::TBar> Bars = Extract::FindBars(Chart.Image, S);
        ASSERT_EQ(Bars.size(), Chart.Tops[c].size()) << "colour " << c;
        for (size_t k = 0; k < Bars.size(); ++k)
            EXPECT_NEAR(Bars[k].Top.y, Chart.Tops[c][k].y, 0.25) << "colour " << c << " bar " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Legends, TLegendSwatch,
    ::testing::Values(TLegendCase { "Single", TBarLayout::Single, true },
        TLegendCase { "SingleNoBaseline", TBarLayout::Single, false },
        TLegendCase { "Grouped", TBarLayout::Grouped, true },
        TLegendCase { "Stacked", TBarLayout::Stacked, true },
        TLegendCase { "StackedNoBaseline", TBarLayout::Stacked, false }),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A histogram drawn by matplotlib (bars of width 1 touching, three pairs
// as high as each other, its legend's swatch in the corner); the truth from
// its own transform of the data values.
TEST(TouchingBars, MatplotlibHistogramWithLegend)
{
    const char* Data = std::getenv("CG_TEST_DATA");
    ASSERT_NE(Data, nullptr);
    const QImage Picture(QString::fromLocal8Bit(Data) + "/bars/histogram_legend.png");
    ASSERT_FALSE(Picture.isNull());
    const std::vector<TPointF> Truth
        = { { 130.227, 278.860 }, { 186.591, 163.360 }, { 242.955, 163.360 }, { 299.318, 237.280 },
              { 355.682, 137.950 }, { 412.045, 137.950 }, { 468.409, 137.950 }, { 524.773, 331.990 } };
    for (const bool WithBaseline : { true, false }) {
        Extract::TBarSettings S;
        S.Color = RGBColor(0x1f, 0x77, 0xb4);
        if (WithBaseline)
            S.Baseline = 426.7;
        const std::vector<Extract::TBar> Bars = Extract::FindBars(Picture, S);
        ASSERT_EQ(Bars.size(), Truth.size()) << (WithBaseline ? "with" : "without") << " baseline";
        for (size_t k = 0; k < Bars.size(); ++k) {
            EXPECT_NEAR(Bars[k].Top.y, Truth[k].y, 0.25) << "bar " << k + 1;
            EXPECT_NEAR(Bars[k].Top.x, Truth[k].x, 1.0) << "bar " << k + 1;
        }
    }
}

} // namespace
