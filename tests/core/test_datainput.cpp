/*
 * Tests TDataInput, which maps screen pixels to values after being calibrated with an origin, a
 * point and scale on each axis, and which holds series of points. The Recorder fixture captures
 * every OnChange and OnReport call, so each test can count notifications and read each report's
 * text, kind and buttons. Calibration tests run the setters in a fixed order and check the derived
 * Alpha, Discrepancy, factors and mapped values. Condition tests check that skewed axes are
 * reported once, when the condition arises. Series tests cover silent adding, clamped deletion and
 * a binary stream of a 32-bit little-endian count followed by x, y pairs.
 */
#include "core/datainput.h"
#include "localeguard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// One captured OnReport call, kept so tests can compare text, kind and buttons after the calls
// have returned.
struct TReport
{
    std::string Text;
    TMsgKind Kind;
    TMsgButtons Buttons;
};

// A coordinate system with its events recorded.
struct Recorder : ::testing::Test
{
    TDataInput In;
    std::vector<TReport> Reports;
    int Changes = 0;
    // Holds the point locale for the fixture's lifetime, so numbers in report texts read like
    // "(0.05)"; the comma test nests its own guard on top of this one.
    TLocaleGuard Locale { PointLocale() };

    // Both handlers check that the sender is this fixture's In, so a callback arriving from any
    // other object fails the test.
    void SetUp() override
    {
        In.OnChange = [this](TObject* Sender) {
            EXPECT_EQ(Sender, &In);
            ++Changes;
        };
        In.OnReport = [this](TObject* Sender, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons,
                          TModalResult&) {
            EXPECT_EQ(Sender, &In);
            Reports.push_back({ Text, Kind, Buttons });
        };
    }

    // Each setter notifies and checks on its own, so reports raised by half-finished calibrations
    // are recorded too; WorkedExample counts the five resulting changes.
    void Calibrate(TPoint O, TPoint X, double SX, TPoint Y, double SY)
    {
        In.SetOrigin(O);
        In.SetPointX(X);
        In.SetScaleX(SX);
        In.SetPointY(Y);
        In.SetScaleY(SY);
    }
};

using CoordinateSystem = Recorder;

TEST_F(CoordinateSystem, FreshObjectMapsEverythingToZeroAndHasNoRatio)
{
    TValuePoint V = In.PixelToValue({ 12, 34 });
    EXPECT_EQ(V.x, 0);
    EXPECT_EQ(V.y, 0);
    EXPECT_TRUE(std::isnan(In.AxisRatio()));
    EXPECT_FALSE(In.IsComplete());
}

// With only the origin set, the result is the pixel offset with y flipped upward: (130-100,
// 400-350) = (30, 50).
TEST_F(CoordinateSystem, IncompleteCalibrationGivesPixelOffsetWithYUp)
{
    In.SetOrigin({ 100, 400 });
    TValuePoint V = In.PixelToValue({ 130, 350 });
    EXPECT_DOUBLE_EQ(V.x, 30);
    EXPECT_DOUBLE_EQ(V.y, 50);
    EXPECT_EQ(In.Alpha, 0);
    EXPECT_EQ(In.FactorX, 1);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(CoordinateSystem, WorkedExample)
{
    // The X point lies 400 px from the origin at scale 10, so FactorX = 10/400 = 0.025; the Y
    // point lies 300 px away at scale 3, so FactorY = 0.01. Pixel (300, 250) then maps to x =
    // 200*0.025 = 5 and y = 150*0.01 = 1.5, and AxisRatio = 0.025/0.01 = 2.5.
    Calibrate({ 100, 400 }, { 500, 400 }, 10, { 100, 100 }, 3);
    EXPECT_TRUE(In.IsComplete());
    EXPECT_EQ(In.Alpha, 0);
    EXPECT_EQ(In.Discrepancy, 0);
    EXPECT_DOUBLE_EQ(In.FactorX, 0.025);
    EXPECT_DOUBLE_EQ(In.FactorY, 0.01);
    TValuePoint V = In.PixelToValue({ 300, 250 });
    EXPECT_DOUBLE_EQ(V.x, 5);
    EXPECT_DOUBLE_EQ(V.y, 1.5);
    EXPECT_DOUBLE_EQ(In.AxisRatio(), 2.5);
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(Changes, 5) << "every setter runs one Update";
}

TEST_F(CoordinateSystem, TurnedPicture)
{
    // Axes turned 10 degrees counter-clockwise on screen, at a right angle.
    const double A = 10 * std::numbers::pi / 180;
    const TPoint O { 200, 300 };
    // Screen y grows downward, so the sine is subtracted. Rounding both axis points to whole
    // pixels leaves the small errors allowed by the tolerances below.
    const TPoint X { O.x + int(std::lround(1000 * std::cos(A))), O.y - int(std::lround(1000 * std::sin(A))) };
    const TPoint Y { O.x - int(std::lround(800 * std::sin(A))), O.y - int(std::lround(800 * std::cos(A))) };
    Calibrate(O, X, 8, Y, 6);
    // 10 degrees is 0.1745 rad.
    EXPECT_NEAR(In.Alpha, 0.1745, 1e-3);
    EXPECT_NEAR(In.Discrepancy, 0, 0.01);
    EXPECT_TRUE(Reports.empty());
    TValuePoint VX = In.PixelToValue(X), VY = In.PixelToValue(Y);
    EXPECT_NEAR(VX.x, 8, 1e-12);
    EXPECT_NEAR(VX.y, 0, 1e-12);
    EXPECT_NEAR(VY.x, 0, 0.05);
    EXPECT_NEAR(VY.y, 6, 0.01);
}

TEST_F(CoordinateSystem, XPointAboveOriginReportsDeltaXError)
{
    // The X point sits straight above the origin, so delta X is zero, Alpha falls back to 0 and an
    // error is reported. FactorX still comes from the 100 px distance: 5/100 = 0.05.
    Calibrate({ 100, 400 }, { 100, 300 }, 5, { 100, 200 }, 1);
    EXPECT_EQ(In.Alpha, 0);
    EXPECT_EQ(In.Discrepancy, 0);
    EXPECT_DOUBLE_EQ(In.FactorX, 0.05);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text, "Delta X between point on X axis and Origo is zero! Alpha set to 0!");
    EXPECT_EQ(Reports[0].Kind, TMsgKind::Error);
    EXPECT_EQ(Reports[0].Buttons, TMsgButtons(mbOK));
}

TEST_F(CoordinateSystem, YPointOnOriginRowWarnsAboutDeltaY)
{
    // Alpha comes from the X point alone, which is 400 px right of the origin and 100 px up; only
    // the Y point's zero delta Y is warned about.
    Calibrate({ 100, 400 }, { 500, 300 }, 5, { 300, 400 }, 1);
    EXPECT_NEAR(In.Alpha, std::atan2(100.0, 400.0), 1e-15);
    EXPECT_EQ(In.Discrepancy, 0);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text, "Delta Y between point on Y axis and Origo is zero!");
    EXPECT_EQ(Reports[0].Kind, TMsgKind::Warning);
}

TEST_F(CoordinateSystem, DiscrepancyThreshold)
{
    // Y axis 3 degrees off the perpendicular warns, 2 degrees does not.
    auto Run = [&](double Degrees) {
        const double D = Degrees * std::numbers::pi / 180;
        In.Quiet = true;
        Calibrate({ 0, 1000 }, { 1000, 1000 }, 1, { int(std::lround(-1000 * std::sin(D))), 0 }, 1);
        In.Quiet = false;
        Reports.clear();
        In.Update();
        return Reports.size();
    };
    // 2 degrees (0.035 rad) stays silent and 3 degrees (0.052 rad) reports, so the threshold lies
    // between them; the text rounds the value to two decimals.
    EXPECT_EQ(Run(2), 0u);
    EXPECT_NEAR(In.Discrepancy, 0.035, 1e-3);
    EXPECT_EQ(Run(3), 1u);
    EXPECT_NEAR(In.Discrepancy, 0.052, 1e-3);
    EXPECT_EQ(Reports[0].Text,
        "Discrepancy between X and Y axis is large (0.05), axes seem not to be rectangular.");
}

TEST_F(CoordinateSystem, DiscrepancyIsNotWrapped)
{
    In.Quiet = true;
    // The X point is left of the origin and 2 px up, so Alpha is near pi (3.1366). The resulting
    // Discrepancy stays near -2pi instead of being reduced to a small angle, and it is reported as
    // large.
    Calibrate({ 500, 300 }, { 100, 298 }, 1, { 501, 600 }, 1);
    In.Quiet = false;
    EXPECT_NEAR(In.Alpha, 3.1366, 1e-4);
    EXPECT_NEAR(In.Discrepancy, -6.27, 0.01);
    In.Update();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text,
        "Discrepancy between X and Y axis is large (-6.27), axes seem not to be rectangular.");
}

TEST_F(CoordinateSystem, DiscrepancyTextUsesLocaleSeparator)
{
    // Nests over the fixture's point locale, so the same value is formatted with a comma.
    TLocaleGuard Comma(CommaLocale());
    Calibrate({ 500, 300 }, { 100, 298 }, 1, { 501, 600 }, 1);
    ASSERT_FALSE(Reports.empty());
    EXPECT_NE(Reports.back().Text.find("(-6,27)"), std::string::npos) << Reports.back().Text;
}

TEST_F(CoordinateSystem, AConditionIsReportedAsACalibrationChangeMakesItArise)
{
    // Origin (0, 1000), X axis to (1000, 1000): the Y axis point 10 px
    // left of straight up is 0.01 rad off, 100 px left 0.0997 rad.
    Calibrate({ 0, 1000 }, { 1000, 1000 }, 1, { -10, 0 }, 1);
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(In.Condition(), TAxesCondition::None);
    In.SetPointY({ -100, 0 });
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(In.Condition(), TAxesCondition::Skewed);
    EXPECT_EQ(Reports[0].Text, In.ConditionText());
    EXPECT_EQ(Reports[0].Text,
        "Discrepancy between X and Y axis is large (0.10), axes seem not to be rectangular.");
    // Points gathered, moved and removed, labels and series never report.
    TDataSet* S = In.AddSeries();
    for (int i = 0; i < 5; ++i)
        S->AddPoint(i, 2 * i);
    S->SetPoint(0, { 7, 7 });
    S->DeletePoints(1, 2);
    In.SetXLabel("t");
    In.DeleteSeries(0, 1);
    // Nor does a calibration change while it lasts.
    In.SetPointY({ -120, 0 });
    In.SetScaleY(5);
    EXPECT_EQ(Reports.size(), 1u);
    // Gone, and made to arise again: one more report.
    In.SetPointY({ 0, 0 });
    EXPECT_EQ(In.Condition(), TAxesCondition::None);
    EXPECT_TRUE(In.ConditionText().empty());
    In.SetPointY({ -100, 0 });
    EXPECT_EQ(Reports.size(), 2u);
    // The explicit check reports whatever holds.
    In.Update();
    EXPECT_EQ(Reports.size(), 3u);
    // The exact mapping has no right angle to miss.
    In.SetMapping(TMapping::Affine);
    EXPECT_EQ(In.Condition(), TAxesCondition::None);
    EXPECT_EQ(Reports.size(), 3u);
}

TEST_F(CoordinateSystem, AConditionThatAroseQuietlyIsNotReportedLater)
{
    // The condition arises while Quiet is set, so later changes that keep it do not report it
    // either.
    In.Quiet = true;
    Calibrate({ 0, 1000 }, { 1000, 1000 }, 1, { -100, 0 }, 1);
    In.Quiet = false;
    EXPECT_EQ(In.Condition(), TAxesCondition::Skewed);
    In.AddSeries()->AddPoint(1, 2);
    In.SetScaleX(3);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(CoordinateSystem, QuietComputesTheSameWithoutReports)
{
    // Loud has no handlers installed. Its results are compared exactly, so Quiet must change
    // reporting only, never the arithmetic.
    TDataInput Loud;
    Loud.SetOrigin({ 500, 300 });
    Loud.SetPointX({ 100, 298 });
    Loud.SetScaleX(2);
    Loud.SetPointY({ 501, 600 });
    Loud.SetScaleY(3);
    In.Quiet = true;
    Calibrate({ 500, 300 }, { 100, 298 }, 2, { 501, 600 }, 3);
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(In.Alpha, Loud.Alpha);
    EXPECT_EQ(In.Discrepancy, Loud.Discrepancy);
    EXPECT_EQ(In.FactorX, Loud.FactorX);
    EXPECT_EQ(In.FactorY, Loud.FactorY);
}

TEST_F(CoordinateSystem, LabelsNotifyOnlyOnChangeButPointsAlways)
{
    // Setting labels to their current text adds no change, while setting a point to its current
    // value still notifies.
    In.SetXLabel("x");
    In.SetYLabel("y");
    EXPECT_EQ(Changes, 0);
    In.SetXLabel("Time");
    EXPECT_EQ(Changes, 1);
    In.SetOrigin(In.Origin);
    EXPECT_EQ(Changes, 2);
}

TEST_F(CoordinateSystem, AxisRatioBeforeCompletion)
{
    In.SetOrigin({ 0, 100 });
    In.SetPointX({ 50, 100 });
    In.SetPointY({ 0, 0 });
    EXPECT_TRUE(std::isnan(In.AxisRatio())) << "no scales yet";
    In.SetScaleX(10);
    In.SetScaleY(5);
    // (10/50) / (5/100) = 0.2/0.05 = 4.
    EXPECT_DOUBLE_EQ(In.AxisRatio(), (10.0 / 50) / (5.0 / 100));
}

TEST_F(CoordinateSystem, DrawLinkRedrawsAfterOnChange)
{
    // Logs OnChange and Redraw into one list, so the expected order proves that OnChange runs
    // before the redraw.
    struct TLink : TDrawLink
    {
        std::vector<std::string>* Log;
        void Redraw() override { Log->push_back("redraw"); }
    };
    std::vector<std::string> Log;
    TLink Link;
    Link.Log = &Log;
    In.Draw = &Link;
    In.OnChange = [&](TObject*) { Log.push_back("change"); };
    In.SetScaleX(1);
    EXPECT_EQ(Log, (std::vector<std::string> { "change", "redraw" }));
}

// ---- series ----

using Series = Recorder;

// AddSeries notifies nothing; the first point notifies once. The first Clear removes that point
// and notifies, which gives the second change.
TEST_F(Series, AddSeriesIsSilentAndFirstPointNotifies)
{
    TDataSet* S = In.AddSeries();
    EXPECT_EQ(S->Name, "<Unnamed>");
    EXPECT_EQ(S->Owner, &In);
    EXPECT_EQ(Changes, 0);
    S->AddPoint(3, 4);
    EXPECT_EQ(Changes, 1);
    S->SetName("<Unnamed>");
    S->Clear();
    S->Clear();
    EXPECT_EQ(Changes, 2) << "same name and clearing an empty series notify nothing";
}

// Left holds the x values of the points that remain; each original point's x equals its index, so
// these are also the original indices.
struct TDeleteCase
{
    int First, Cnt;
    std::vector<int> Left; // indices of the original points that remain
    int Notifications;
};

class DeletePoints : public ::testing::TestWithParam<TDeleteCase>
{
};

TEST_P(DeletePoints, ClampsAndNotifiesOnce)
{
    TDataInput In;
    int Changes = 0;
    In.OnChange = [&](TObject*) { ++Changes; };
    TDataSet* S = In.AddSeries();
    // The handler is removed while points are added, so Changes counts only what DeletePoints
    // notifies.
    In.OnChange = nullptr;
    for (int i = 0; i < 5; ++i)
        S->AddPoint(i, 10 * i);
    In.OnChange = [&](TObject*) { ++Changes; };
    S->DeletePoints(GetParam().First, GetParam().Cnt);
    ASSERT_EQ(S->Count(), int(GetParam().Left.size()));
    for (size_t k = 0; k < GetParam().Left.size(); ++k)
        EXPECT_EQ(S->GetPoint(int(k)).x, GetParam().Left[k]);
    EXPECT_EQ(Changes, GetParam().Notifications);
}

// A count past the end is clamped, as in (2, 100) leaving 0 and 1. A start at or past the count, a
// negative start, or a zero or negative count changes nothing and notifies nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DeletePoints,
    ::testing::Values(TDeleteCase { 1, 2, { 0, 3, 4 }, 1 }, TDeleteCase { 2, 100, { 0, 1 }, 1 },
        TDeleteCase { 0, 5, {}, 1 }, TDeleteCase { 4, 1, { 0, 1, 2, 3 }, 1 },
        TDeleteCase { 5, 1, { 0, 1, 2, 3, 4 }, 0 }, TDeleteCase { -1, 1, { 0, 1, 2, 3, 4 }, 0 },
        TDeleteCase { 0, 0, { 0, 1, 2, 3, 4 }, 0 }, TDeleteCase { 0, -3, { 0, 1, 2, 3, 4 }, 0 }));

TEST_F(Series, DeleteSeriesClampsAndUpdatesOnce)
{
    for (const char* N : { "a", "b", "c" })
        In.AddSeries()->Name = N;
    // Reset so that only the deletions below are counted.
    Changes = 0;
    // The run from 1 with 5 items is clamped to b and c, leaving only a, with one notification.
    In.DeleteSeries(1, 5);
    ASSERT_EQ(In.SeriesCount(), 1);
    EXPECT_EQ(In.GetSeries(0)->Name, "a");
    EXPECT_EQ(Changes, 1);

    In.AddSeries();
    In.AddSeries();
    In.DeleteSeries(0, 3);
    EXPECT_EQ(In.SeriesCount(), 0);
    EXPECT_EQ(Changes, 2);

    // The list is empty, so the run is out of range and notifies nothing.
    In.DeleteSeries(0, 1);
    EXPECT_EQ(Changes, 2) << "out-of-range run does nothing";
}

TEST_F(Series, DeleteSeriesFromTheMiddleKeepsOrder)
{
    for (const char* N : { "a", "b", "c", "d" })
        In.AddSeries()->Name = N;
    In.DeleteSeries(1, 2);
    ASSERT_EQ(In.SeriesCount(), 2);
    EXPECT_EQ(In.GetSeries(1)->Name, "d");
    In.GetSeries(1)->AddPoint(0, 0);
    // One change comes from the deletion and one from AddPoint on "d", so a series moved by
    // deletion still notifies its owner.
    EXPECT_EQ(Changes, 2) << "moved series still notify their input";
}

TEST(SeriesStream, TwentyByteExampleBothWays)
{
    TDataInput In;
    TDataSet* S = In.AddSeries();
    S->AddPoint(10, 20);
    S->AddPoint(-3, 7);
    TMemoryStream M;
    S->SaveToStream(M);
    // A count of 2, then 10, 20, -3 in two's complement and 7, each as four little-endian bytes: 4
    // + 2*8 = 20 bytes. Loading them back notifies nothing.
    const std::vector<uint8_t> Expected { 2, 0, 0, 0, 0x0A, 0, 0, 0, 0x14, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 7,
        0, 0, 0 };
    EXPECT_EQ(M.Bytes(), Expected);

    int Changes = 0;
    In.OnChange = [&](TObject*) { ++Changes; };
    TDataSet* T = In.AddSeries();
    TMemoryStream R(Expected);
    T->LoadFromStream(R);
    ASSERT_EQ(T->Count(), 2);
    EXPECT_EQ(T->GetPoint(0), (TPoint { 10, 20 }));
    EXPECT_EQ(T->GetPoint(1), (TPoint { -3, 7 }));
    EXPECT_EQ(Changes, 0);
}

TEST(SeriesStream, EmptySeriesIsFourZeroBytes)
{
    TDataInput In;
    TMemoryStream M;
    In.AddSeries()->SaveToStream(M);
    EXPECT_EQ(M.Bytes(), (std::vector<uint8_t> { 0, 0, 0, 0 }));
    // Rewinds the stream so the same bytes are read back.
    M.Seek(0);
    TDataSet* T = In.AddSeries();
    T->LoadFromStream(M);
    EXPECT_EQ(T->Count(), 0);
}

TEST(SeriesStream, UntrustworthyCountsFailBeforeAnythingChanges)
{
    // Each input must throw runtime_error and leave the existing point (5, 6) in place. The last
    // input declares two points but carries only one pair.
    const std::vector<std::vector<uint8_t>> Bad {
        {}, // no count at all
        { 1, 0 }, // count cut short
        { 0xFF, 0xFF, 0xFF, 0xFF }, // -1
        { 0xFF, 0xFF, 0xFF, 0x7F }, // two thousand million points in four bytes
        { 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0 }, // one point short
    };
    for (const auto& Bytes : Bad) {
        TDataInput In;
        TDataSet* S = In.AddSeries();
        // Assigned directly, so the starting point is set without any notification.
        S->Points = { { 5, 6 } };
        TMemoryStream M(Bytes);
        EXPECT_THROW(S->LoadFromStream(M), std::runtime_error) << Bytes.size() << " bytes";
        ASSERT_EQ(S->Count(), 1);
        EXPECT_EQ(S->GetPoint(0), (TPoint { 5, 6 }));
    }
}

} // namespace
