// The calibration's values at the origin, the log axes and the mapping, as
// the main window offers them: the origin question, the Calibrate menu, the
// pop-up menu and the tool bar, and the values every view then shows.

#include "mainwindow_fixture.h"

#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

namespace {

using TWhat = TScriptedPrompter::TAsked::TWhat;
using TPair = std::pair<std::string, std::string>;

class CalibrationTest : public MainWindowTest
{
protected:
    // Origin (100, 400) worth (X0, Y0), X axis point (400, 400) worth X1, Y
    // axis point (100, 200) worth Y1.
    void CalibrateWith(const TPair& Origin, const std::string& X1, const std::string& Y1)
    {
        Script.AnswerPair(Origin);
        Press(100, 400);
        Script.AnswerInput(X1);
        Press(400, 400);
        Script.AnswerInput(Y1);
        Press(100, 200);
        Script.Asked.clear();
    }
};

TEST_F(CalibrationTest, DefiningTheOriginAsksForItsTwoValues)
{
    Script.AnswerPair(TPair { "1890", "-0.5" });
    Press(100, 400);
    ASSERT_EQ(Script.Asked.size(), 1u);
    const auto& Q = Script.Asked[0];
    EXPECT_EQ(Q.What, TWhat::Pair);
    EXPECT_EQ(Q.Caption, "Define origin");
    EXPECT_EQ(Q.Text, "Values of the point you clicked:");
    EXPECT_EQ(Q.AnswerA, "x:");
    EXPECT_EQ(Q.AnswerB, "y:");
    EXPECT_EQ(Q.Default, "0");
    EXPECT_EQ(Q.DefaultB, "0");
    EXPECT_EQ(Input().Origin, (TPoint { 100, 400 }));
    EXPECT_EQ(Input().OriginValueX, 1890.0);
    EXPECT_EQ(Input().OriginValueY, -0.5);
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());

    // Defining it again offers the values it has.
    Trigger(*Form, "aModeDefineOrigo");
    Script.AnswerPair(std::nullopt);
    Press(120, 410);
    EXPECT_EQ(Script.Asked.back().Default, "1890");
    EXPECT_EQ(Script.Asked.back().DefaultB, "-0.5");
}

TEST_F(CalibrationTest, CancelOrABadValueKeepsEverything)
{
    Script.AnswerPair(std::nullopt);
    Press(100, 400);
    EXPECT_FALSE(Input().OriginSet);
    EXPECT_FALSE(Modified(*Form));
    EXPECT_TRUE(Act(*Form, "aModeDefineOrigo")->isChecked());

    Script.AnswerPair(TPair { "1", "abc" });
    Script.AnswerMessage(TModalResult::OK);
    Press(100, 400);
    EXPECT_EQ(Script.Messages(), std::vector<std::string> { "abc is no valid floating point value!" });
    EXPECT_FALSE(Input().OriginSet);
    EXPECT_EQ(Input().OriginValueX, 0.0);
    EXPECT_FALSE(Modified(*Form));
    EXPECT_TRUE(Act(*Form, "aModeDefineOrigo")->isChecked());
}

// A chart whose x axis starts at 1 (engauge_two_bumps-like): clicking the
// corner with its real values reads every point right.
TEST_F(CalibrationTest, TheStatusBarShowsValuesFromTheOriginsValues)
{
    CalibrateWith(TPair { "1", "0" }, "36", "0.14");
    // (250, 300): half of the X axis (1 to 36), half of the Y axis (0 to 0.14).
    Move(250, 300);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 18.5 , 0.07");
}

TEST_F(CalibrationTest, LogAxesFromTheSystemMenuTheToolBarAndThePopUpMenu)
{
    CalibrateWith(TPair { "0.001", "1" }, "1000", "100000");
    EXPECT_TRUE(Menu(*Form, "hmSystem")->actions().contains(Act(*Form, "aLogX")));
    EXPECT_TRUE(Menu(*Form, "pmSystem")->actions().contains(Act(*Form, "aLogY")));
    auto* ButtonX = Form->findChild<QToolButton*>("btnLogX");
    ASSERT_NE(ButtonX, nullptr);
    EXPECT_FALSE(ButtonX->isChecked());

    Act(*Form, "aLogX")->trigger();
    EXPECT_EQ(Input().KindX, TAxisKind::Log10);
    EXPECT_TRUE(ButtonX->isChecked());
    EXPECT_TRUE(Modified(*Form));
    // (250, 300): x half way through 6 decades from 0.001: 1; y half way from 1 to 100000 linear.
    Move(250, 300);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 1 , 5E4");
    Form->findChild<QToolButton*>("btnLogY")->click();
    EXPECT_EQ(Input().KindY, TAxisKind::Log10);
    EXPECT_TRUE(Act(*Form, "aLogY")->isChecked());
    Move(250, 300);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 1 , 316");
    // The ratio check in decades per pixel: 6/300 over 5/200.
    EXPECT_EQ(PanelText(*Form, 2), "Ratio x/y: 0.8");

    // Back to linear.
    Act(*Form, "aLogX")->trigger();
    EXPECT_EQ(Input().KindX, TAxisKind::Linear);
    EXPECT_FALSE(ButtonX->isChecked());
    EXPECT_TRUE(Script.Asked.empty());
}

TEST_F(CalibrationTest, ALogAxisTheValuesDoNotAllowIsRefused)
{
    CalibrateWith(TPair { "0", "5" }, "10", "5");
    QTemporaryDir Dir;
    SaveAs(Dir.filePath(QStringLiteral("log.phs")).toStdString());
    struct TCase
    {
        const char* Action;
        const char* Message;
    };
    const TCase Cases[] = {
        { "aLogX", "A logarithmic X axis needs an origin value greater than 0, not 0." },
        { "aLogY",
            "A logarithmic Y axis needs different values at the origin and at its axis point, not 5 at "
            "both." },
    };
    for (const TCase& C : Cases) {
        Script.Asked.clear();
        Script.AnswerMessage(TModalResult::OK);
        Act(*Form, C.Action)->trigger();
        EXPECT_EQ(Script.Messages(), std::vector<std::string> { C.Message });
        EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Error);
        EXPECT_FALSE(Act(*Form, C.Action)->isChecked());
    }
    EXPECT_EQ(Input().KindX, TAxisKind::Linear);
    EXPECT_EQ(Input().KindY, TAxisKind::Linear);
    EXPECT_FALSE(Modified(*Form));
}

TEST_F(CalibrationTest, OnALogAxisAValueItCannotTakeIsRefused)
{
    CalibrateWith(TPair { "1", "1" }, "100", "10");
    Act(*Form, "aLogX")->trigger();
    ASSERT_EQ(Input().KindX, TAxisKind::Log10);

    // The X axis point again, with 0.
    Trigger(*Form, "aModeDefineXAxis");
    Script.AnswerInput("0");
    Script.AnswerMessage(TModalResult::OK);
    Press(300, 400);
    EXPECT_EQ(Script.Messages().back(),
        "A logarithmic X axis needs a value greater than 0 at its axis point, not 0.");
    EXPECT_EQ(Input().ScaleX, 100.0);
    EXPECT_EQ(Input().PointX, (TPoint { 400, 400 }));
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());

    // The origin again, with -1 for x.
    Trigger(*Form, "aModeDefineOrigo");
    Script.AnswerPair(TPair { "-1", "1" });
    Script.AnswerMessage(TModalResult::OK);
    Press(90, 400);
    EXPECT_EQ(Script.Messages().back(), "A logarithmic X axis needs an origin value greater than 0, not -1.");
    EXPECT_EQ(Input().Origin, (TPoint { 100, 400 }));
    EXPECT_EQ(Input().OriginValueX, 1.0);
}

TEST_F(CalibrationTest, AxisKindsAndTheMappingAreUndoneAndRedoneAsSteps)
{
    CalibrateWith(TPair { "0.001", "1" }, "1000", "100000");
    auto* ButtonX = Form->findChild<QToolButton*>("btnLogX");
    ASSERT_NE(ButtonX, nullptr);

    Act(*Form, "aLogX")->trigger();
    Act(*Form, "aMappingTurned")->trigger();
    ASSERT_EQ(Input().KindX, TAxisKind::Log10);
    ASSERT_EQ(Input().Mapping, TMapping::Turned);

    // Last step first: the mapping, then the axis kind, each with its check
    // mark and tool-bar button following.
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().Mapping, TMapping::Affine);
    EXPECT_TRUE(Act(*Form, "aMappingAffine")->isChecked());
    EXPECT_EQ(Input().KindX, TAxisKind::Log10);
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().KindX, TAxisKind::Linear);
    EXPECT_FALSE(ButtonX->isChecked());
    // (250, 300) on linear axes: x half way from 0.001 to 1000.
    Move(250, 300);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 500 , 5E4");

    Act(*Form, "aRedo")->trigger();
    EXPECT_EQ(Input().KindX, TAxisKind::Log10);
    EXPECT_TRUE(ButtonX->isChecked());
    Move(250, 300);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 1 , 5E4");
    // The origin values came with the origin: undoing the three calibration
    // clicks and the log axis brings back (0, 0).
    while (Act(*Form, "aUndo")->isEnabled())
        Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().OriginValueX, 0.0);
    EXPECT_EQ(Input().OriginValueY, 0.0);
    EXPECT_FALSE(Input().IsComplete());
}

TEST_F(CalibrationTest, NewCalibrationsMapExactlyAndTheRightAngledMappingWarnsAsItIsChosen)
{
    // A new window maps along the clicked axes.
    EXPECT_EQ(Input().Mapping, TMapping::Affine);
    EXPECT_TRUE(Act(*Form, "aMappingAffine")->isChecked());
    // A Y axis leaning 100 px to the right over 200 px up: no warning, the
    // exact mapping has no right angle to miss.
    Script.AnswerPair(TPair { "0", "0" });
    Press(100, 400);
    Script.AnswerInput("4");
    Press(500, 400);
    Script.AnswerInput("2");
    Press(200, 200);
    EXPECT_TRUE(Script.Messages().empty());
    EXPECT_FALSE(W<QLabel>(*Form, "lblAxesNote")->isVisibleTo(Form.get()));
    // The Y axis point itself reads (0, 2); half way along both axes (2, 1).
    Move(200, 200);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 0 , 2");
    Move(350, 300);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 2 , 1");

    // The right-angled mapping, chosen in the Calibrate menu, makes the
    // condition arise: one box, and a note in the status bar while it lasts.
    EXPECT_TRUE(W<QActionGroup>(*Form, "MappingGroup")->isExclusive());
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aMappingTurned")->trigger();
    EXPECT_EQ(Input().Mapping, TMapping::Turned);
    EXPECT_FALSE(Act(*Form, "aMappingAffine")->isChecked());
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_NE(Script.Messages()[0].find("axes seem not to be rectangular"), std::string::npos);
    // atan(100 / 200) = 26.6 degrees off.
    EXPECT_TRUE(W<QLabel>(*Form, "lblAxesNote")->isVisibleTo(Form.get()));
    EXPECT_EQ(W<QLabel>(*Form, "lblAxesNote")->text().toStdString(),
        "Axes 27\u00B0 off a right angle: Calibrate > Skewed axes maps exactly along both axes");

    // Back to the exact mapping: the note goes, nothing is asked.
    Act(*Form, "aMappingAffine")->trigger();
    EXPECT_FALSE(W<QLabel>(*Form, "lblAxesNote")->isVisibleTo(Form.get()));
    EXPECT_EQ(Script.Messages().size(), 1u);
}

TEST_F(CalibrationTest, GatheringAndUndoingPointsOnSkewedRightAngledAxesAsksNothing)
{
    Act(*Form, "aMappingTurned")->trigger();
    // The Y axis 3.4 degrees off the perpendicular (0.06 rad): one warning,
    // when the Y axis point is clicked.
    Script.AnswerPair(TPair { "0", "0" });
    Press(100, 400);
    Script.AnswerInput("4");
    Press(500, 400);
    Script.AnswerInput("2");
    Script.AnswerMessage(TModalResult::OK);
    Press(82, 100);
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_EQ(Script.Messages()[0],
        "Discrepancy between X and Y axis is large (0.06), axes seem not to be rectangular.");
    EXPECT_TRUE(Act(*Form, "aModeGatherData")->isChecked());

    // 31 points gathered, all undone, all redone: no box at all.
    for (int i = 0; i < 31; ++i)
        Press(150 + 10 * i, 300 - i);
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Count(), 31);
    // The first point brought its series with it.
    for (int i = 0; i < 31; ++i)
        Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_TRUE(Input().IsComplete());
    for (int i = 0; i < 31; ++i)
        Act(*Form, "aRedo")->trigger();
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Count(), 31);
    EXPECT_EQ(Script.Messages().size(), 1u);
    // The note stays meanwhile, with the way out.
    EXPECT_TRUE(W<QLabel>(*Form, "lblAxesNote")->isVisibleTo(Form.get()));
    EXPECT_NE(W<QLabel>(*Form, "lblAxesNote")
                  ->text()
                  .indexOf(QStringLiteral("Calibrate > Skewed axes maps exactly along both axes")),
        -1);
    EXPECT_NE(W<QLabel>(*Form, "lblAxesNote")->text().indexOf(QStringLiteral("3.4\u00B0")), -1)
        << W<QLabel>(*Form, "lblAxesNote")->text().toStdString();
}

// A session of a 600 x 500 picture calibrated by (origin, X point, Y point)
// with the right-angled mapping, as sessions were made before the choice.
void WriteCalibratedSession(const std::string& Path, TPoint O, TPoint X, TPoint Y)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    TPicture Picture;
    QImage Image(600, 500, QImage::Format_RGB32);
    Image.fill(Qt::white);
    Picture.SetGenerated(Image);
    Doc.SetPicture(Picture, "chart.png", true);
    TDataInput& In = *Doc.Input;
    In.Quiet = true;
    In.SetOrigin(O);
    In.SetPointX(X);
    In.SetPointY(Y);
    In.SetScaleX(10);
    In.SetScaleY(10);
    In.AddSeries()->AddPoint(O.x + 5, O.y - 5);
    Doc.SaveToFile(Path);
}

TEST_F(CalibrationTest, OpeningASessionOverAnotherAsksNothingAndShowsOnlyTheWholeCalibration)
{
    QTemporaryDir Dir;
    // Both nearly at right angles, far apart: the second's origin with the
    // first's axis points would be 60 degrees off.
    const std::string First = Dir.filePath(QStringLiteral("first.phs")).toStdString();
    const std::string Second = Dir.filePath(QStringLiteral("second.phs")).toStdString();
    const std::string Skewed = Dir.filePath(QStringLiteral("skewed.phs")).toStdString();
    WriteCalibratedSession(First, { 100, 400 }, { 500, 400 }, { 100, 100 });
    WriteCalibratedSession(Second, { 300, 60 }, { 580, 59 }, { 300, 10 });
    WriteCalibratedSession(Skewed, { 100, 400 }, { 500, 400 }, { 118, 100 });
    Form->OpenSession(First);
    EXPECT_EQ(Input().Mapping, TMapping::Turned);
    EXPECT_TRUE(Act(*Form, "aMappingTurned")->isChecked());

    // Every notice the window hears during the open, with the angle it shows.
    std::vector<std::string> Angles;
    // The model's notice hook, wrapped: no window function or widget
    // tells how often the window heard the model.
    TDataInput& Model = const_cast<TDataInput&>(Input());
    const auto Window = Model.OnChange;
    Model.OnChange = [&](TObject* Sender) {
        Window(Sender);
        Angles.push_back(PanelText(*Form, 1).toStdString());
    };
    Form->OpenSession(Second);
    EXPECT_TRUE(Script.Asked.empty());
    // Told once, with the file's whole calibration: 1 px up over 280 px.
    EXPECT_EQ(Angles, (std::vector<std::string> { "Angle: 0.205\u00B0" }));
    EXPECT_EQ(Input().Origin, (TPoint { 300, 60 }));
    EXPECT_FALSE(W<QLabel>(*Form, "lblAxesNote")->isVisibleTo(Form.get()));

    // A right-angled session on skewed axes opens without a box too; the
    // status bar says what the check found.
    Angles.clear();
    Form->OpenSession(Skewed);
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_EQ(Angles.size(), 1u);
    EXPECT_TRUE(W<QLabel>(*Form, "lblAxesNote")->isVisibleTo(Form.get()));
    EXPECT_NE(W<QLabel>(*Form, "lblAxesNote")->text().indexOf(QStringLiteral("Calibrate > Skewed axes")), -1);
    // Gathering there asks nothing either.
    Trigger(*Form, "aModeGatherData");
    Press(200, 300);
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_EQ(Input().GetSeries(0)->Count(), 2);
    Model.OnChange = Window;
}

TEST_F(CalibrationTest, TheGridAndTheClipboardShowTheNewValues)
{
    CalibrateWith(TPair { "10", "1" }, "1000", "2");
    Act(*Form, "aLogX")->trigger();
    // X from 10 to 1000 over 300 px: half way 100, at the axis point 1000.
    Press(250, 300);
    Press(400, 400);
    ASSERT_EQ(GridRowCount(*Form), 3);
    EXPECT_EQ(GridCell(*Form, 1, 1), "100");
    EXPECT_EQ(GridCell(*Form, 2, 1), "1.5");
    EXPECT_EQ(GridCell(*Form, 1, 2), "1000");
    EXPECT_EQ(GridCell(*Form, 2, 2), "1");
    Trigger(*Form, "aSelectAll");
    Trigger(*Form, "aCopySelection");
    const std::string Copied = QApplication::clipboard()->text().toStdString();
    EXPECT_NE(Copied.find("100"), std::string::npos) << Copied;
    EXPECT_NE(Copied.find("1.5"), std::string::npos) << Copied;
}

} // namespace
