// Presses and moves on the picture: the calibration modes, gathering, the
// zoom lens, the status panels, and the picture commands.

#include "document/paintbox.h"
#include "document/picture.h"
#include "mainwindow_fixture.h"
#include "ui/view/zoomlens.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using TWhat = TScriptedPrompter::TAsked::TWhat;

TEST_F(MainWindowTest, ThreePressesSetUpTheCoordinateSystem)
{
    PressOrigin(100, 400);
    EXPECT_EQ(Input().Origin, (TPoint { 100, 400 }));
    EXPECT_TRUE(Input().OriginSet);
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());
    EXPECT_TRUE(Form->findChild<QToolButton*>("btnDefineXAxis")->isChecked());
    // The origin's cross is on the picture.
    EXPECT_EQ(Doc(*Form).Draw->Buffer.pixel(100, 400), qRgb(0, 0, 255));

    Script.AnswerInput("10");
    Press(500, 400);
    Script.AnswerInput("3");
    Press(100, 100);

    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[0].What, TWhat::Input);
    EXPECT_EQ(Script.Asked[0].Caption, "Define X axis");
    EXPECT_EQ(Script.Asked[0].Text, "Value of the point you clicked:");
    EXPECT_EQ(Script.Asked[0].Default, "0");
    EXPECT_EQ(Script.Asked[1].Caption, "Define Y axis");
    EXPECT_EQ(Script.Asked[1].Text, "Value of the point you clicked:");
    EXPECT_EQ(Script.Asked[1].Default, "0");

    EXPECT_TRUE(Input().IsComplete());
    EXPECT_EQ(Input().PointX, (TPoint { 500, 400 }));
    EXPECT_EQ(Input().PointY, (TPoint { 100, 100 }));
    EXPECT_EQ(Input().ScaleX, 10.0);
    EXPECT_EQ(Input().ScaleY, 3.0);
    EXPECT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
    EXPECT_TRUE(Menu(*Form, "pmSystem")->actions().contains(Act(*Form, "aModeGatherData")));
    EXPECT_TRUE(Form->findChild<QToolButton*>("btnGatherData")->isChecked());
    EXPECT_EQ(PanelText(*Form, 2), "Ratio x/y: 2.5");

    // Redefining the X axis point offers the last accepted value.
    Act(*Form, "aModeDefineXAxis")->trigger();
    Script.AnswerInput(std::nullopt);
    Press(400, 400);
    EXPECT_EQ(Script.Asked.back().Default, "10");
    EXPECT_EQ(Input().PointX, (TPoint { 500, 400 }));
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());
}

struct TBadValueCase
{
    std::optional<std::string> Typed; // nullopt: cancelled
    const char* Error; // "" when no error box
};

class BadValueTest : public MainWindowTest, public ::testing::WithParamInterface<TBadValueCase>
{
};

TEST_P(BadValueTest, ChangesNothingAndKeepsTheMode)
{
    // A session with the origin at (100, 400) and the X value 2.5 but no X
    // axis point yet (as the coordinate system editor leaves it).
    QTemporaryDir Dir;
    const std::string Session = Dir.filePath(QStringLiteral("half.phs")).toStdString();
    {
        TMemoryPaintBox Box;
        TDocument Half(&Box);
        Half.Input->SetOrigin({ 100, 400 });
        Half.Input->SetScaleX(2.5);
        Half.SaveToFile(Session);
    }
    Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
    Form->OpenSession(Session);
    Script.Asked.clear();
    Trigger(*Form, "aModeDefineXAxis");
    Script.AnswerInput(GetParam().Typed);
    if (*GetParam().Error)
        Script.AnswerMessage(TModalResult::OK);
    Press(500, 400);

    EXPECT_EQ(Script.Asked.front().Default, "2.5");
    if (*GetParam().Error) {
        ASSERT_EQ(Script.Asked.size(), 2u);
        EXPECT_EQ(Script.Asked[1].What, TWhat::Message);
        EXPECT_EQ(Script.Asked[1].Text, GetParam().Error);
        EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Error);
        EXPECT_EQ(Script.Asked[1].Buttons, TMsgButtons(mbOK));
    } else {
        EXPECT_EQ(Script.Asked.size(), 1u);
    }
    EXPECT_EQ(Input().ScaleX, 2.5);
    EXPECT_FALSE(Input().PointXSet);
    EXPECT_FALSE(Modified(*Form));
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadValueTest,
    ::testing::Values(TBadValueCase { "abc", "abc is no valid floating point value!" },
        TBadValueCase { "1,5", "1,5 is no valid floating point value!" },
        TBadValueCase { "", " is no valid floating point value!" }, TBadValueCase { std::nullopt, "" }));

TEST_F(MainWindowTest, ReadsValuesWithBlanksSignAndExponent)
{
    PressOrigin(100, 400);
    Script.AnswerInput("  -1.5e2 ");
    Press(500, 400);
    EXPECT_EQ(Input().ScaleX, -150.0);
    EXPECT_TRUE(Act(*Form, "aModeDefineYAxis")->isChecked());
}

TEST_F(MainWindowTest, OnlyTheLeftButtonActsOnThePicture)
{
    Press(100, 400, Qt::RightButton);
    Press(100, 400, Qt::MiddleButton);
    EXPECT_FALSE(Input().OriginSet);
    EXPECT_TRUE(Act(*Form, "aModeDefineOrigo")->isChecked());
    EXPECT_FALSE(Modified(*Form));
    // The right button's menu is the system pop-up.
    QContextMenuEvent RightClick(QContextMenuEvent::Mouse, QPoint(100, 400),
        W<TPaintBoxWidget>(*Form, "pbDocument")->mapToGlobal(QPoint(100, 400)));
    QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &RightClick);
    EXPECT_TRUE(Menu(*Form, "pmSystem")->isVisible());
    Menu(*Form, "pmSystem")->close();
}

TEST_F(MainWindowTest, TheFirstGatheringPressCreatesAnUnnamedSeries)
{
    Calibrate();
    Press(300, 250);
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Name, "<Unnamed>");
    EXPECT_EQ(Input().GetSeries(0)->Points, (std::vector<TPointF> { { 300, 250 } }));
    ASSERT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 1);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(0)->text(), "<Unnamed>");
    EXPECT_EQ(SelectedSeriesLine(*Form), 0);
    ASSERT_TRUE(GridShowsSeries(*Form));
    EXPECT_EQ(GridRowCount(*Form), 2);
    EXPECT_EQ(GridColCount(*Form), 3);
    EXPECT_EQ(GridCell(*Form, 0, 0), "#");
    EXPECT_EQ(GridCell(*Form, 1, 0), "x");
    EXPECT_EQ(GridCell(*Form, 2, 0), "y");
    EXPECT_EQ(GridCell(*Form, 0, 1), "1");
    EXPECT_EQ(GridCell(*Form, 1, 1), "5");
    EXPECT_EQ(GridCell(*Form, 2, 1), "1.5");
    // The point's cross is on the picture, in the first series' colour.
    EXPECT_EQ(Doc(*Form).Draw->Buffer.pixel(300, 250), qRgb(255, 0, 0));
    EXPECT_TRUE(Script.AllAnswersUsed());
}

TEST_F(MainWindowTest, GatheringWithoutASelectedLineAppendsToTheLastSeries)
{
    Calibrate();
    for (int i = 0; i < 3; ++i)
        InsertSeries("Data Series " + std::to_string(i));
    ChooseSeries(*Form, -1);
    ASSERT_EQ(SelectedSeriesLine(*Form), -1);
    Press(120, 300);
    EXPECT_EQ(Input().GetSeries(2)->Count(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Count(), 0);
    EXPECT_EQ(SelectedSeriesLine(*Form), 2);
    // The next press goes to the selected line.
    ChooseSeries(*Form, 0);
    Press(130, 300);
    EXPECT_EQ(Input().GetSeries(0)->Count(), 1);
    EXPECT_EQ(SelectedSeriesLine(*Form), 0);
    EXPECT_EQ(GridCell(*Form, 1, 1), "0.75");
}

TEST_F(MainWindowTest, MovingShowsCursorAndValues)
{
    Move(12, 34);
    EXPECT_EQ(PanelText(*Form, 3), "Cursor: 12px , 34px");
    EXPECT_EQ(PanelText(*Form, 4), "Data: 12 , -34");

    Calibrate();
    Move(300, 250);
    EXPECT_EQ(PanelText(*Form, 3), "Cursor: 300px , 250px");
    EXPECT_EQ(PanelText(*Form, 4), "Data: 5 , 1.5");
    Move(1333, 0);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 30.8 , 4");

    // The locale's separator.
    TLocaleGuard Comma(CommaLocale());
    Move(110, 400);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 0,25 , 0");
}

TEST_F(MainWindowTest, TheLensShowsTheSquareAroundTheCursorWithAnInvertingCrossHair)
{
    PressOrigin(100, 400); // a blue cross at the origin, 7 x 7 pixels
    Move(100, 400);
    QImage Lens = LensImage(*Form);
    ASSERT_EQ(Lens.size(), QSize(33, 33));
    const QRgb Blue = qRgb(0, 0, 255), Yellow = qRgb(255, 255, 0), White = qRgb(255, 255, 255),
               Black = qRgb(0, 0, 0);
    EXPECT_EQ(Lens.pixel(16, 16), Blue); // inverted twice: its own colour
    EXPECT_EQ(Lens.pixel(15, 16), Yellow); // the cross under the cross-hair
    EXPECT_EQ(Lens.pixel(19, 16), Yellow);
    EXPECT_EQ(Lens.pixel(16, 13), Yellow);
    EXPECT_EQ(Lens.pixel(20, 16), Black); // white picture under the cross-hair
    EXPECT_EQ(Lens.pixel(16, 0), Black);
    EXPECT_EQ(Lens.pixel(0, 16), Black);
    EXPECT_EQ(Lens.pixel(32, 16), Black);
    EXPECT_EQ(Lens.pixel(0, 0), White);
    EXPECT_EQ(Lens.pixel(32, 32), White);
    EXPECT_EQ(Lens.pixel(17, 17), White);

    // Near the corner the square still centres on the cursor; beyond the
    // picture it shows the workspace.
    Move(0, 0);
    Lens = LensImage(*Form);
    const QRgb Outside
        = W<QScrollArea>(*Form, "sbWorkspace")->viewport()->palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(Lens.pixel(16, 16), White);
    EXPECT_EQ(Lens.pixel(17, 17), White);
    EXPECT_EQ(Lens.pixel(15, 15), Outside);
    EXPECT_EQ(Lens.pixel(0, 0), Outside);
    EXPECT_EQ(Lens.pixel(0, 16), Outside ^ 0x00FFFFFFu);

    // The lens stretches the bitmap onto the square of its smaller side,
    // without smoothing.
    W<TZoomLens>(*Form, "pbZoom")->resize(128, 99);
    const QImage Shown = W<TZoomLens>(*Form, "pbZoom")->grab().toImage();
    EXPECT_EQ(Shown.pixel(0, 0), Outside);
    EXPECT_EQ(Shown.pixel(49, 49), White); // lens pixel (16, 16) at 3 times
    EXPECT_EQ(Shown.pixel(48, 49), White);
    EXPECT_EQ(Shown.pixel(46, 46), Outside);
}

TEST_F(MainWindowTest, TheLensShowsTheHighlightedPoints)
{
    Calibrate();
    Press(300, 250);
    W<TPaintBoxWidget>(*Form, "pbDocument")->grab(); // the first paint lays the picture out
    Act(*Form, "aSelectAll")->trigger(); // highlights the point: a two-tone frame around it
    Move(300, 250);
    // (305, 255) is inside the 12 x 12 square, (307, 257) outside it.
    EXPECT_EQ(LensImage(*Form).pixel(16 + 5, 16 + 5), qRgb(0, 0, 0));
    EXPECT_EQ(LensImage(*Form).pixel(16 + 7, 16 + 7), qRgb(255, 255, 255));
    // The screen shows the same, also when painted again.
    W<TPaintBoxWidget>(*Form, "pbDocument")->grab();
    const QImage Screen = W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage();
    EXPECT_EQ(Screen.pixel(305, 255), qRgb(0, 0, 0));
    EXPECT_EQ(Screen.pixel(300, 250), qRgb(255, 0, 0)); // the red cross as drawn
    EXPECT_EQ(Screen.pixel(304, 254), qRgb(255, 255, 255)); // the frame's light inside
    EXPECT_EQ(Screen.pixel(307, 257), qRgb(255, 255, 255));
}

class PictureTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;
    std::string PathOf(const char* Name) const { return QDir(Dir.path()).filePath(Name).toStdString(); }
    std::string MakePicture(const char* Name, int W, int H)
    {
        QImage Img(W, H, QImage::Format_RGB32);
        Img.fill(qRgb(200, 220, 240));
        const std::string Path = PathOf(Name);
        EXPECT_TRUE(Img.save(QString::fromStdString(Path)));
        return Path;
    }
};

TEST_F(PictureTest, LoadingResizesThePictureAreaAndKeepsTheData)
{
    Calibrate();
    Press(300, 250);
    SaveAs(PathOf("kept.phs"));
    const std::string Path = MakePicture("scan.png", 1200, 900);
    Script.AnswerFile(Path);
    Act(*Form, "aLoadPic")->trigger();

    ASSERT_EQ(Script.Asked.size(), 3u);
    EXPECT_EQ(Script.Asked[2].What, TWhat::File);
    EXPECT_EQ(Script.Asked[2].File.Kind, TFileDialogRequest::TKind::Open);
    EXPECT_EQ(Script.Asked[2].File.Filter, PictureDialogFilter());
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(1200, 900));
    EXPECT_EQ(Doc(*Form).PictureName, "scan.png");
    EXPECT_TRUE(Modified(*Form));
    EXPECT_EQ(Form->windowTitle().toStdString(), "[kept.phs]* - Brenmoor Curve Gleaner 0.1");
    EXPECT_TRUE(Input().IsComplete());
    EXPECT_EQ(Input().Origin, (TPoint { 100, 400 }));
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Count(), 1);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 1);
    EXPECT_EQ(GridCell(*Form, 1, 1), "5");
    // The picture is under the marks, and the scroll box scrolls over it.
    EXPECT_EQ(Doc(*Form).Draw->Buffer.pixel(1000, 800), qRgb(200, 220, 240));
    QApplication::processEvents();
    EXPECT_EQ(W<QScrollArea>(*Form, "sbWorkspace")->widget()->size(), QSize(1208, 908));
    // The dialog keeps the name for next time.
    EXPECT_EQ(Form->OpenPictureDialog.FileName, Path);
}

TEST_F(PictureTest, SavingKeepsTheOriginalFormatOnly)
{
    const std::string Path = MakePicture("scan.png", 40, 30);
    Form->LoadPictureFile(Path);

    // Another extension: the error, and nothing is written.
    Script.AnswerFile(PathOf("copy.bmp"));
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aSavePic")->trigger();
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[0].File.Kind, TFileDialogRequest::TKind::Save);
    EXPECT_EQ(Script.Asked[0].File.FileName, "scan.png"); // proposed: the picture's own name
    EXPECT_TRUE(Script.Asked[0].File.OverwritePrompt);
    EXPECT_EQ(Script.Asked[1].Text, "Extension of copy.bmp differs from original image scan.png!");
    EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Error);
    EXPECT_EQ(Script.Asked[1].Buttons, TMsgButtons(mbOK));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(PathOf("copy.bmp"))));

    // The same extension in another case: the file's own bytes.
    Script.AnswerFile(PathOf("copy.PNG"));
    Act(*Form, "aSavePic")->trigger();
    QFile Original(QString::fromStdString(Path)), Copy(QString::fromStdString(PathOf("copy.PNG")));
    ASSERT_TRUE(Original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(Copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(Copy.readAll(), Original.readAll());
    EXPECT_EQ(Script.Asked.size(), 3u);
}

TEST_F(PictureTest, SavingWithoutAPictureOpensNoDialog)
{
    Act(*Form, "aSavePic")->trigger(); // the scripted prompter fails on any question
    EXPECT_TRUE(Script.Asked.empty());
}

TEST_F(PictureTest, AFailedLoadLeavesTheDocumentAsItWas)
{
    const std::string Good = MakePicture("scan.png", 50, 60);
    Form->LoadPictureFile(Good);
    SaveAs(PathOf("good.phs"));
    // PNG bytes under a name of another format do not decode.
    QFile::copy(QString::fromStdString(Good), QString::fromStdString(PathOf("fake.bmp")));
    Script.AnswerFile(PathOf("fake.bmp"));
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aLoadPic")->trigger();
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_EQ(Script.Asked.back().Kind, TMsgKind::Error);
    EXPECT_EQ(Doc(*Form).PictureName, "scan.png");
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(50, 60));
    EXPECT_FALSE(Modified(*Form));
}

} // namespace
