// Values the user types for labels of a proposal: a chart whose Y labels are
// letters gets its calibration from typed numbers, and a typed value that
// breaks the labels' sequence is corrected from its neighbours, as a misread
// one is, never used as typed. Calibration points the user drags stay where
// they were put, with their values.

#include "autocal/autocal.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The value of the tick nearest label L of the chart's axis, from where the
// chart truly drew its ticks.
double TrueValueOf(const TSynthPicture& S, const TSynthAxis& Axis, bool IsY, const TAutoLabel& L)
{
    double Best = 1e300, Value = 0;
    for (double V : Axis.Values) {
        const QPointF P = IsY ? S.TruePosition(S.Chart->X.Values.front(), V)
                              : S.TruePosition(V, S.Chart->Y.Values.front());
        const double D = std::hypot(P.x() - L.At.x, P.y() - L.At.y);
        if (D < Best) {
            Best = D;
            Value = V;
        }
    }
    return Value;
}

double WorstPoint(const TSynthPicture& S, const TCalibration& C)
{
    const TPointF P[3] = { C.Origin, C.PointX, C.PointY };
    const double VX[3] = { C.OriginValueX, C.ValueX, C.OriginValueX };
    const double VY[3] = { C.OriginValueY, C.OriginValueY, C.ValueY };
    double Worst = 0;
    for (int k = 0; k < 3; ++k) {
        const QPointF T = S.TruePosition(VX[k], VY[k]);
        Worst = std::max(Worst, std::hypot(P[k].x - T.x(), P[k].y - T.y()));
    }
    return Worst;
}

TEST(TypedLabelValues, NumbersTypedForLettersCalibrateTheAxis)
{
    const TSynthChart Chart { "letters", SynthLinear(0, 2, 6),
        SynthAxis({ 0, 25, 50, 75, 100 }, { "A", "B", "C", "D", "E" }) };
    const TSynthPicture S = DrawSynthChart(Chart);
    const TAutoCalResult R = ProposeCalibrations(S.Image);
    ASSERT_FALSE(R.Frames.empty()) << R.Summary();
    TAutoFrame F = R.Frames.front();
    ASSERT_FALSE(F.Ok) << "letters read as numbers";
    ASSERT_GE(F.Y.Labels.size(), 3u);
    for (size_t k = 0; k < F.Y.Labels.size(); ++k)
        ASSERT_TRUE(SetLabelValue(F, true, k, TrueValueOf(S, Chart.Y, true, F.Y.Labels[k])));
    ASSERT_TRUE(F.Ok) << F.Problem;
    EXPECT_EQ(F.Calibration.KindY, TAxisKind::Linear);
    EXPECT_LE(WorstPoint(S, F.Calibration), 1.0);
    for (const TAutoLabel& L : F.Y.Labels) {
        EXPECT_TRUE(L.Typed);
        EXPECT_EQ(L.Use, TAxisMarkUse::Used);
    }
    // No such label: nothing changes.
    const TCalibration Before = F.Calibration;
    EXPECT_FALSE(SetLabelValue(F, true, F.Y.Labels.size(), 5));
    EXPECT_FALSE(SetLabelValue(F, false, 0, std::nan("")));
    EXPECT_EQ(F.Calibration.Origin.x, Before.Origin.x);
    EXPECT_EQ(F.Calibration.ValueY, Before.ValueY);
}

TEST(TypedLabelValues, ATypedValueOutOfSequenceIsCorrected)
{
    const TSynthChart Chart { "plain", SynthLinear(0, 1, 7), SynthLinear(0, 10, 6) };
    const TSynthPicture S = DrawSynthChart(Chart);
    const TAutoCalResult R = ProposeCalibrations(S.Image);
    ASSERT_NE(R.Best(), nullptr) << R.Summary();
    TAutoFrame F = *R.Best();
    ASSERT_TRUE(F.Ok);
    const double Was = WorstPoint(S, F.Calibration);
    // A slip of the keyboard: the middle label of X typed as 30.
    const size_t Middle = F.X.Labels.size() / 2;
    const double Truth = TrueValueOf(S, Chart.X, false, F.X.Labels[Middle]);
    ASSERT_TRUE(SetLabelValue(F, false, Middle, 30));
    ASSERT_TRUE(F.Ok) << F.Problem;
    EXPECT_EQ(F.X.Labels[Middle].Use, TAxisMarkUse::Corrected);
    EXPECT_DOUBLE_EQ(F.X.Labels[Middle].Value, Truth);
    EXPECT_LE(WorstPoint(S, F.Calibration), std::max(1.0, Was));
}

// A dragged calibration point keeps its values and the place it was put,
// also when a typed value makes the proposal again with the same values at
// its points; a typed value that changes the values at the point lets the
// proposal place it anew.
TEST(DraggedCalibrationPoints, StayWithTheirValues)
{
    const TSynthChart Chart { "plain", SynthLinear(0, 1, 7), SynthLinear(0, 10, 6) };
    const TSynthPicture S = DrawSynthChart(Chart);
    const TAutoCalResult R = ProposeCalibrations(S.Image);
    ASSERT_NE(R.Best(), nullptr) << R.Summary();
    TAutoFrame F = *R.Best();
    const TCalibration Was = F.Calibration;
    const TPointF To { Was.PointX.x + 4.5, Was.PointX.y - 1.25 };
    ASSERT_TRUE(MoveCalibrationPoint(F, 1, To));
    EXPECT_EQ(F.Calibration.PointX, To);
    EXPECT_EQ(F.Calibration.ValueX, Was.ValueX);
    EXPECT_EQ(F.Calibration.Origin, Was.Origin);
    EXPECT_EQ(F.Calibration.PointY, Was.PointY);
    EXPECT_FALSE(MoveCalibrationPoint(F, 3, To));
    EXPECT_FALSE(MoveCalibrationPoint(F, -1, To));

    // The middle X label typed as what it reads: the same values, the point stays.
    const size_t Middle = F.X.Labels.size() / 2;
    ASSERT_TRUE(SetLabelValue(F, false, Middle, F.X.Labels[Middle].Value));
    EXPECT_EQ(F.Calibration.PointX, To);

    // The last X label (the X point's) typed wrong: corrected from its
    // neighbours, so the X point stands for the same value and stays.
    size_t Last = 0;
    for (size_t k = 0; k < F.X.Labels.size(); ++k)
        if (F.X.Labels[k].Position > F.X.Labels[Last].Position)
            Last = k;
    ASSERT_TRUE(SetLabelValue(F, false, Last, -1e6));
    ASSERT_TRUE(F.Ok) << F.Problem;
    EXPECT_EQ(F.X.Labels[Last].Use, TAxisMarkUse::Corrected);
    EXPECT_EQ(F.Calibration.ValueX, Was.ValueX);
    EXPECT_EQ(F.Calibration.PointX, To);

    // A drag made for other values than the point now has is not applied:
    // the proposal places the point on its tick again.
    F.Moved[1].ValueX = Was.ValueX - 1;
    ASSERT_TRUE(SetLabelValue(F, false, Middle, F.X.Labels[Middle].Value));
    EXPECT_NE(F.Calibration.PointX, To);
    EXPECT_LE(WorstPoint(S, F.Calibration), 0.5);
}

} // namespace
