#include "autocal/autocal.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// How far each calibration point lies from where its values truly are.
double WorstError(const TSynthPicture& S, const TCalibration& C)
{
    double Worst = 0;
    const TPointF P[3] = { C.Origin, C.PointX, C.PointY };
    const double VX[3] = { C.OriginValueX, C.ValueX, C.OriginValueX };
    const double VY[3] = { C.OriginValueY, C.OriginValueY, C.ValueY };
    for (int i = 0; i < 3; ++i) {
        const QPointF T = S.TruePosition(VX[i], VY[i]);
        Worst = std::max(Worst, std::hypot(P[i].x - T.x(), P[i].y - T.y()));
    }
    return Worst;
}

TEST(AutoCalibration, SyntheticChartsProposedExactlyOrRefused)
{
    const std::vector<TSynthChart> Charts = SynthCharts();
    int Proposed = 0, Exact = 0, Wrong = 0, ShouldPropose = 0;
    for (const TSynthChart& C : Charts) {
        const TSynthPicture S = DrawSynthChart(C);
        const TAutoCalResult R = ProposeCalibrations(S.Image);
        const TAutoFrame* F = R.Best();
        ShouldPropose += !C.Refuse;
        if (!F) {
            std::printf("%-18s refused: %s\n", C.Name.c_str(), R.Summary().c_str());
            EXPECT_FALSE(R.Summary().empty());
            continue;
        }
        ++Proposed;
        const double E = WorstError(S, F->Calibration);
        std::printf("%-18s proposed, worst calibration point %.3f px\n", C.Name.c_str(), E);
        EXPECT_FALSE(C.Refuse) << C.Name << " needs no proposal";
        EXPECT_EQ(F->Calibration.KindX, C.X.Kind) << C.Name;
        EXPECT_EQ(F->Calibration.KindY, C.Y.Kind) << C.Name;
        Exact += E <= 0.5;
        Wrong += E > 2.0 || C.Refuse;
    }
    std::printf("proposed %d, within 0.5 px %d of %d, wrong %d\n", Proposed, Exact, ShouldPropose, Wrong);
    EXPECT_EQ(Wrong, 0);
    EXPECT_GE(Exact, 0.95 * ShouldPropose);
}

// Ten thousand digits strewn over a framed picture: nothing along the frame
// reads as a sequence, so no proposal; the work is bounded and the answer
// says what was found.
TEST(AutoCalibration, StrewnDigitsGiveNoProposalAndSayWhatWasFound)
{
    QImage I(1000, 1000, QImage::Format_RGB32);
    I.fill(Qt::white);
    {
        QPainter P(&I);
        P.setPen(Qt::black);
        P.drawRect(60, 60, 880, 880);
        QFont F("DejaVu Sans");
        F.setPixelSize(8);
        P.setFont(F);
        std::mt19937 Rng(3);
        std::uniform_int_distribution<int> Pos(0, 990), Digit(0, 9);
        for (int i = 0; i < 10000; ++i)
            P.drawText(Pos(Rng), Pos(Rng) + 8, QString::number(Digit(Rng)));
    }
    const TAutoCalResult R = ProposeCalibrations(I);
    EXPECT_EQ(R.Best(), nullptr);
    EXPECT_GT(R.BlobsFound, 3000);
    EXPECT_LE(
        R.OcrCalls, 2 * 3 * 40 * 2); // three lines per axis, 40 labels each, two reads at most per label
    const std::string S = R.Summary();
    EXPECT_NE(S.find(std::to_string(R.BlobsFound) + " blobs"), std::string::npos) << S;
    EXPECT_NE(S.find("read " + std::to_string(R.OcrCalls) + " cut-outs"), std::string::npos) << S;
}

} // namespace
