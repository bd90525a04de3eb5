// A figure of four panels drawn side by side and one above the other: each
// panel's axes are calibrated on their own, and a panel whose labels are no
// numbers is named as uncalibrated, never guessed. Each panel is named by the
// title printed over it, when it has one.

#include "autocal/autocal.h"
#include "synthchart.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

struct TPanel
{
    TSynthChart Chart;
    QPoint At; // where the panel's picture is placed in the figure
};

TEST(AutoCalibrationPanels, EachPanelIsCalibratedOnItsOwn)
{
    std::vector<TPanel> Panels {
        { { "a", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) }, { 0, 0 } },
        { { "b", SynthLinear(1890, 20, 7), SynthLinear(250, 25, 5) }, { 640, 0 } },
        { { "c", SynthLinear(50, -10, 6), SynthLinear(0, 0.5, 5) }, { 0, 480 } },
        // Letters where numbers should be: no calibration can be read.
        { { "d", SynthLinear(0, 2, 6), SynthAxis({ 0, 1, 2, 3, 4 }, { "A", "B", "C", "D", "E" }) },
            { 640, 480 } },
    };
    QImage Figure(1280, 960, QImage::Format_RGB32);
    Figure.fill(Qt::white);
    std::vector<TSynthPicture> Drawn;
    for (const TPanel& P : Panels)
        Drawn.push_back(DrawSynthChart(P.Chart));
    {
        QPainter Painter(&Figure);
        for (size_t i = 0; i < Panels.size(); ++i)
            Painter.drawImage(Panels[i].At, Drawn[i].Image);
    }
    const TAutoCalResult R = ProposeCalibrations(Figure);
    const std::vector<const TAutoFrame*> Found = R.Panels();
    ASSERT_EQ(Found.size(), 4u) << R.Summary();
    for (size_t i = 0; i < 4; ++i) {
        const TAutoFrame& F = *Found[i];
        // Reading order: the panel whose corner is the frame's.
        const QPointF Corner
            = Drawn[i].TruePosition(Panels[i].Chart.X.Values.front(), Panels[i].Chart.Y.Values.front())
            + QPointF(Panels[i].At);
        EXPECT_NEAR(F.Corner.x, Corner.x(), 2) << i;
        EXPECT_NEAR(F.Corner.y, Corner.y(), 2) << i;
        if (i == 3) {
            EXPECT_FALSE(F.Ok) << "the letters were read as numbers";
            EXPECT_NE(F.Problem.find("Y axis"), std::string::npos) << F.Problem;
            continue;
        }
        ASSERT_TRUE(F.Ok) << i << ": " << F.Problem;
        const TCalibration& C = F.Calibration;
        const TPointF P[3] = { C.Origin, C.PointX, C.PointY };
        const double VX[3] = { C.OriginValueX, C.ValueX, C.OriginValueX };
        const double VY[3] = { C.OriginValueY, C.OriginValueY, C.ValueY };
        double Worst = 0;
        for (int k = 0; k < 3; ++k) {
            const QPointF T = Drawn[i].TruePosition(VX[k], VY[k]) + QPointF(Panels[i].At);
            Worst = std::max(Worst, std::hypot(P[k].x - T.x(), P[k].y - T.y()));
        }
        std::printf("panel %s: worst calibration point %.3f px\n", Panels[i].Chart.Name.c_str(), Worst);
        EXPECT_LE(Worst, 1.0) << Panels[i].Chart.Name;
    }
}

// One chart alone is one panel: the proposal Best() gives.
TEST(AutoCalibrationPanels, OneChartIsOnePanel)
{
    const TSynthChart C { "one", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) };
    const TSynthPicture S = DrawSynthChart(C);
    const TAutoCalResult R = ProposeCalibrations(S.Image);
    const std::vector<const TAutoFrame*> Found = R.Panels();
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0], R.Best());
}

// Titles printed right over three of the four panels name them; the fourth
// has none (the tick labels of the panel above it are no title).
TEST(AutoCalibrationPanels, EachPanelIsNamedByItsTitle)
{
    const std::vector<TSynthChart> Charts { { "a", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) },
        { "b", SynthLinear(1890, 20, 7), SynthLinear(250, 25, 5) },
        { "c", SynthLinear(50, -10, 6), SynthLinear(0, 0.5, 5) },
        { "d", SynthLinear(0, 2, 6), SynthLinear(0, 1, 5) } };
    const QPoint At[4] = { { 0, 0 }, { 640, 0 }, { 0, 480 }, { 640, 480 } };
    const QString Titles[4] = { "(a)", "(b) Annual flow", "(c) Reversed", "" };
    QImage Figure(1280, 960, QImage::Format_RGB32);
    Figure.fill(Qt::white);
    {
        QPainter P(&Figure);
        QFont Font("DejaVu Sans");
        Font.setPixelSize(16);
        P.setFont(Font);
        for (size_t i = 0; i < 4; ++i) {
            const TSynthPicture Drawn = DrawSynthChart(Charts[i]);
            P.drawImage(At[i], Drawn.Image);
            // Centred over the frame, its baseline 9 px above the frame's top.
            const QPointF Left
                = Drawn.TruePosition(Charts[i].X.Values.front(), Charts[i].Y.Values.back()) + QPointF(At[i]);
            const QPointF Right
                = Drawn.TruePosition(Charts[i].X.Values.back(), Charts[i].Y.Values.back()) + QPointF(At[i]);
            const double W = P.fontMetrics().horizontalAdvance(Titles[i]);
            P.setPen(Qt::black);
            P.drawText(QPointF((Left.x() + Right.x() - W) / 2, Left.y() - 9), Titles[i]);
        }
    }
    const TAutoCalResult R = ProposeCalibrations(Figure);
    const std::vector<const TAutoFrame*> Found = R.Panels();
    ASSERT_EQ(Found.size(), 4u) << R.Summary();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Found[i]->Ok) << i << ": " << Found[i]->Problem;
        EXPECT_EQ(Found[i]->Title, Titles[i].toStdString()) << i;
    }
}

} // namespace
