// The window's Sort by X / Sort along the curve (Series menu), Export at X
// (Data menu) and its date axes in the status bar and the axis questions.

#include "document/paintbox.h"
#include "mainwindow_fixture.h"

#include <QFile>
#include <QMenu>

namespace {

std::string FileText(const std::string& Path)
{
    QFile F(QString::fromStdString(Path));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path;
    return F.readAll().toStdString();
}

class PointToolsTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;

    // Calibrate() (x = (px - 100) / 40, y = (400 - py) / 100) and a series
    // of the points given, selected.
    void SeriesOf(const std::vector<TPointF>& Points)
    {
        Calibrate();
        Script.AnswerInput("s");
        Act(*Form, "aInsertSeries")->trigger();
        // Gathered by presses, one a point (whole pixels).
        for (const TPointF& P : Points) {
            ASSERT_TRUE(P.IsWhole());
            Press(int(P.x), int(P.y));
        }
        ChooseSeries(*Form, 0);
    }
};

TEST_F(PointToolsTest, SortByXAndAlongTheCurveFromTheSeriesMenuUndoInOneStep)
{
    const std::vector<TPointF> Given { { 300, 200 }, { 140, 380 }, { 460, 300 }, { 220, 100 } };
    SeriesOf(Given);
    EXPECT_TRUE(Menu(*Form, "hmSeries")->actions().contains(Act(*Form, "aSortByX")));
    EXPECT_TRUE(Menu(*Form, "pmSeries")->actions().contains(Act(*Form, "aSortAlongCurve")));
    Act(*Form, "aSortByX")->trigger();
    EXPECT_EQ(Input().GetSeries(0)->Points,
        (std::vector<TPointF> { { 140, 380 }, { 220, 100 }, { 300, 200 }, { 460, 300 } }));
    EXPECT_EQ(Act(*Form, "aUndo")->text().toStdString(), "&Undo Sort by X");
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().GetSeries(0)->Points, Given);

    Act(*Form, "aSortAlongCurve")->trigger();
    EXPECT_EQ(Act(*Form, "aUndo")->text().toStdString(), "&Undo Sort along the curve");
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().GetSeries(0)->Points, Given);
}

TEST_F(PointToolsTest, ExportAtXAsksForTheValuesThenTheFile)
{
    // x 1, 4 and 9 at y 0.2, 2 and 1: a rising and a falling line.
    SeriesOf({ { 460, 300 }, { 140, 380 }, { 260, 200 } });
    const std::string Out = Dir.filePath("at.csv").toStdString();
    Script.AnswerInput("0:2:10");
    Script.AnswerFile(Out, 1);
    Act(*Form, "aExportAtX")->trigger();
    ASSERT_GE(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[Script.Asked.size() - 2].Caption, "Export at X");
    // By hand: x 0 and 10 lie outside 1..9; x 2 is a third of the way from
    // (1, 0.2) to (4, 2): 0.8; x 4: 2; x 6: 2 - 2/5 = 1.6; x 8: 1.2.
    EXPECT_EQ(FileText(Out), "s,\r\nx,y\r\n0,\r\n2,0.8\r\n4,2\r\n6,1.6\r\n8,1.2\r\n10,\r\n");

    // Empty: a file of x values instead.
    const std::string Xs = Dir.filePath("xs.txt").toStdString();
    {
        QFile F(QString::fromStdString(Xs));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("4\n1\n");
    }
    Script.AnswerInput("");
    Script.AnswerFile(Xs);
    Script.AnswerFile(Out, 1);
    Act(*Form, "aExportAtX")->trigger();
    EXPECT_EQ(FileText(Out), "s,\r\nx,y\r\n4,2\r\n1,0.2\r\n");
    EXPECT_TRUE(Script.AllAnswersUsed());

    // A range that is none says so; no file is asked for.
    Script.AnswerInput("1:2");
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aExportAtX")->trigger();
    EXPECT_EQ(Script.Messages().back(), "\"1:2\" is no range of x values START:STEP:END, such as 0:0.5:10.");
    EXPECT_TRUE(Script.AllAnswersUsed());
}

TEST_F(PointToolsTest, DateAxesInTheStatusBarAndTheAxisQuestions)
{
    // Origin (100, 400) on 2020-01-01, X axis point (500, 400) on 2021-01-01:
    // a session with a date axis along x and the origin (values 0, 0) only.
    const std::string Dates = Dir.filePath(QStringLiteral("dates.phs")).toStdString();
    {
        TMemoryPaintBox Box;
        TDocument D(&Box);
        D.Input->SetOrigin({ 100, 400 });
        D.Input->SetAxisKinds(TAxisKind::Date, TAxisKind::Linear);
        D.SaveToFile(Dates);
    }
    Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
    Form->OpenSession(Dates);
    Script.Asked.clear();
    Act(*Form, "aModeDefineXAxis")->trigger();
    Script.AnswerInput("2021-01-01");
    Press(500, 400);
    Script.AnswerInput("3");
    Press(100, 100);
    // The origin's value was 0: 1970-01-01. Asked again it offers the date.
    Act(*Form, "aModeDefineOrigo")->trigger();
    Script.AnswerPair(std::pair<std::string, std::string> { "2020-01-01", "0" });
    Press(100, 400);
    EXPECT_EQ(Script.Asked.back().Default, "1970-01-01");
    EXPECT_EQ(Input().OriginValueX, 1577836800.0);
    EXPECT_EQ(Input().ScaleX, 1609459200.0);
    // (300, 250): half way, 2020-07-02 at midnight; y 1.5.
    Move(300, 250);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 2020-07-02 , 1.5");
    // Log is refused on the date axis, naming it.
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aLogX")->trigger();
    EXPECT_EQ(Input().KindX, TAxisKind::Date);
    EXPECT_FALSE(Act(*Form, "aLogX")->isChecked());
    EXPECT_EQ(Script.Messages().back(),
        "The X axis holds dates and times, which cannot be logarithmic: make it a number axis first.");
}

} // namespace
