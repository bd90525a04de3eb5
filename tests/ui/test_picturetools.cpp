// The picture view's tools on their own: a view over a 200 x 100 white
// picture and a document with its edit layer, no window. Real mouse and key
// events go to the paint box and the scroll area; each test checks the
// steps the tool made, their values (worked out by hand from the
// calibration) and their undo. The renderer's image after a step is
// compared with a rebuild of the whole image.

#include "document/document.h"
#include "document/editor.h"
#include "document/picture.h"
#include "scriptedprompter.h"
#include "ui/view/editpointstool.h"
#include "ui/view/paintboxwidget.h"
#include "ui/view/pictureview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QUndoStack>

#include <memory>
#include <vector>

namespace {

TPicture WhitePicture(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "BMP");
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "bmp", "white.bmp");
    return P;
}

// The window's part, recorded: the series list is one number, the grid's
// highlight goes straight to the renderer.
class TRecordingHost : public TToolHost
{
public:
    TRecordingHost(TDocument& ADoc, TEditor& AEditor)
        : D(ADoc)
        , E(AEditor)
    { }
    TDocument& Doc() override { return D; }
    TEditor& Edit() override { return E; }
    int SelectedSeries() const override { return Selected; }
    void SelectSeries(int Line) override { Selected = Line; }
    void ShowSelectedSeries() override
    {
        E.SetCurrentSeries(Selected);
        D.Draw->SetSelection(-1, -1, -1);
    }
    void HighlightPoint(int Index) override
    {
        if (Index < 0)
            D.Draw->SetSelection(-1, -1, -1);
        else
            D.Draw->SetSelection(Selected, Index, Index);
    }
    void Report(const std::string& Text) override { Reports.push_back(Text); }
    void Hint(const QString& Text) override { Hints.push_back(Text.toStdString()); }
    void Status(const QString& Text) override { StatusText = Text.toStdString(); }
    TPointF Snap(TPointF At) override
    {
        Snapped.push_back(At);
        return { At.x + 2, At.y - 1 };
    }

    int Selected = -1;
    std::vector<std::string> Reports;
    std::vector<std::string> Hints;
    std::string StatusText;
    std::vector<TPointF> Snapped;

private:
    TDocument& D;
    TEditor& E;
};

class PictureToolsTest : public ::testing::Test
{
protected:
    TScriptedPrompter Script;
    QScrollArea Area;
    QWidget* Content = new QWidget;
    TPaintBoxWidget* Box = new TPaintBoxWidget(Content);
    std::unique_ptr<TDocument> Doc;
    std::unique_ptr<TEditor> Editor;
    std::unique_ptr<TRecordingHost> Host;
    std::unique_ptr<TPictureView> View;
    std::vector<TToolKind> Switched;

    void SetUp() override
    {
        Area.setWidget(Content);
        Area.resize(400, 300);
        Doc = std::make_unique<TDocument>(Box);
        Editor = std::make_unique<TEditor>(*Doc);
        Host = std::make_unique<TRecordingHost>(*Doc, *Editor);
        View = std::make_unique<TPictureView>(&Area, Box, *Host, [](const std::function<void()>& F) {
            F();
            return true;
        });
        QObject::connect(
            View.get(), &TPictureView::ToolChanged, [this](TToolKind K) { Switched.push_back(K); });
        Editor->LoadPicture(WhitePicture(200, 100), "white.bmp");
        Editor->Stack().clear();
    }
    void TearDown() override
    {
        View.reset();
        Editor.reset();
        Doc.reset();
    }

    const TDataInput& In() const { return *Doc->Input; }
    QUndoStack& Stack() { return Editor->Stack(); }

    void Mouse(QEvent::Type Type, QPointF At, Qt::MouseButton Button, Qt::MouseButtons Held,
        Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QMouseEvent Ev(Type, At, Box->mapToGlobal(At), Button, Held, Mods);
        QApplication::sendEvent(static_cast<QWidget*>(Box), &Ev);
    }
    // A press and release at view pixel (X, Y); at 100 % that is picture
    // pixel (X, Y).
    void Click(int X, int Y, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, QPointF(X, Y), Qt::LeftButton, Qt::LeftButton, Mods);
        Mouse(QEvent::MouseButtonRelease, QPointF(X, Y), Qt::LeftButton, Qt::NoButton, Mods);
    }
    void Key(int K)
    {
        QKeyEvent Ev(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(&Area, &Ev);
    }

    // Origin (20, 80) = (0, 0), (180, 80) = x 10, (20, 30) = y 5: picture
    // pixel (px, py) reads ((px - 20) / 16, (80 - py) / 10).
    void Calibrate()
    {
        Editor->SetOrigin({ 20, 80 });
        Editor->SetXAxis({ 180, 80 }, 10);
        Editor->SetYAxis({ 20, 30 }, 5);
        ASSERT_TRUE(In().IsComplete());
    }
    // Series 0 holding (10, 10), (50, 50) and (90, 20), selected.
    void ThreePoints()
    {
        Calibrate();
        Editor->InsertSeries("s");
        Editor->AddPoints(0, { { 10, 10 }, { 50, 50 }, { 90, 20 } });
        Host->Selected = 0;
        Stack().clear();
    }
    TPointF Point(int Series, int Index) const { return In().GetSeries(Series)->GetPoint(Index); }

    // The renderer's image is what a rebuild of the whole image gives.
    void ExpectImageAsRebuilt()
    {
        const QImage Shown = Doc->Draw->Buffer.copy();
        Doc->Draw->Redraw();
        EXPECT_EQ(Shown, Doc->Draw->Buffer);
    }
};

TEST_F(PictureToolsTest, CalibrationPressesAskForValuesAndLeadToGathering)
{
    EXPECT_EQ(View->ToolKind(), TToolKind::DefineOrigin);
    Script.AnswerPair(std::pair<std::string, std::string> { "0", "0" });
    Click(20, 80);
    EXPECT_EQ(In().Origin, (TPointF { 20, 80 }));
    EXPECT_EQ(View->ToolKind(), TToolKind::DefineXAxis);
    Script.AnswerInput("10");
    Click(180, 80);
    EXPECT_EQ(In().PointX, (TPointF { 180, 80 }));
    EXPECT_EQ(In().ScaleX, 10.0);
    Script.AnswerInput("5");
    Click(20, 30);
    EXPECT_EQ(In().PointY, (TPointF { 20, 30 }));
    EXPECT_EQ(In().ScaleY, 5.0);
    EXPECT_EQ(View->ToolKind(), TToolKind::GatherData);
    EXPECT_EQ(Switched,
        (std::vector<TToolKind> { TToolKind::DefineXAxis, TToolKind::DefineYAxis, TToolKind::GatherData }));
    ASSERT_EQ(Script.Asked.size(), 3u);
    EXPECT_EQ(Script.Asked[0].Caption, "Define origin");
    EXPECT_EQ(Script.Asked[1].Caption, "Define X axis");
    EXPECT_EQ(Script.Asked[2].Caption, "Define Y axis");

    // Gathering: (100, 55) reads (80 / 16, 25 / 10) = (5, 2.5), in a series
    // the first point brings.
    Click(100, 55);
    ASSERT_EQ(In().SeriesCount(), 1);
    EXPECT_EQ(Point(0, 0), (TPointF { 100, 55 }));
    const TValuePoint V = In().PositionToValue(Point(0, 0));
    EXPECT_DOUBLE_EQ(V.x, 5.0);
    EXPECT_DOUBLE_EQ(V.y, 2.5);
    EXPECT_EQ(Host->Selected, 0);
    ASSERT_EQ(Stack().count(), 4);
    EXPECT_EQ(Stack().text(0).toStdString(), "Define origin");
    EXPECT_EQ(Stack().text(1).toStdString(), "Define X axis");
    EXPECT_EQ(Stack().text(2).toStdString(), "Define Y axis");
    EXPECT_EQ(Stack().text(3).toStdString(), "Add point");

    Stack().undo();
    EXPECT_EQ(In().SeriesCount(), 0);
    Stack().undo();
    EXPECT_FALSE(In().PointYSet);
    EXPECT_TRUE(In().PointXSet);
    EXPECT_TRUE(Script.AllAnswersUsed());
}

TEST_F(PictureToolsTest, ACancelledOrUnreadableValueChangesNothing)
{
    View->SetTool(TToolKind::DefineXAxis);
    Script.AnswerInput(std::nullopt);
    Click(180, 80);
    Script.AnswerInput("ten");
    Click(180, 80);
    EXPECT_FALSE(In().PointXSet);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(View->ToolKind(), TToolKind::DefineXAxis);
    EXPECT_EQ(Host->Reports.size(), 1u);
    // The right button only opens the pop-up menu.
    Mouse(QEvent::MouseButtonPress, QPointF(180, 80), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(Script.Asked.size(), 2u);
}

TEST_F(PictureToolsTest, ShiftPressSnapsAndThePointGoesToTheSelectedSeries)
{
    ThreePoints();
    Editor->InsertSeries("t");
    Stack().clear();
    View->SetTool(TToolKind::GatherData);
    Host->Selected = 1;
    Click(60, 60);
    Click(70, 40, Qt::ShiftModifier);
    // Only the Shift+press asked for the snap, and took its answer.
    ASSERT_EQ(Host->Snapped.size(), 1u);
    EXPECT_EQ(Host->Snapped[0], (TPointF { 70, 40 }));
    ASSERT_EQ(In().GetSeries(1)->Count(), 2);
    EXPECT_EQ(Point(1, 0), (TPointF { 60, 60 }));
    EXPECT_EQ(Point(1, 1), (TPointF { 72, 39 }));
    EXPECT_EQ(In().GetSeries(0)->Count(), 3);
    EXPECT_EQ(Stack().count(), 2);
    // No series selected: the last one takes the point.
    Host->Selected = -1;
    Click(30, 30);
    EXPECT_EQ(Host->Selected, 1);
    EXPECT_EQ(In().GetSeries(1)->Count(), 3);
}

TEST_F(PictureToolsTest, EditPointsHitsWithinSixScreenPixelsAtAnyZoom)
{
    ThreePoints();
    View->SetTool(TToolKind::EditPoints);
    TEditPointsTool& Tool = View->EditPoints();
    // 100 %: (54, 53) is 5 away from (50, 50); (55, 55) is 7.07 away.
    Click(54, 53);
    EXPECT_EQ(Tool.EditedPoint(), 1);
    Click(55, 55);
    EXPECT_EQ(Tool.EditedPoint(), -1);
    // 200 %: view pixel 106 is picture 106.5 / 2 - 0.5 = 52.75 (2.75 away,
    // within 3), view pixel 108 is 53.75 (3.75 away).
    View->SetZoom(2.0, QPointF(0, 0));
    Click(106, 100);
    EXPECT_EQ(Tool.EditedPoint(), 1);
    Click(108, 100);
    EXPECT_EQ(Tool.EditedPoint(), -1);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(PictureToolsTest, ADragMovesThePointAsOneStepAndUndoPutsItBack)
{
    ThreePoints();
    View->SetTool(TToolKind::EditPoints);
    const int Rebuilds = Doc->Draw->RedrawCount;
    Mouse(QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton);
    // Past the drag distance (10 screen pixels), the point follows; the
    // status bar says where to: ((58 - 20) / 16, (80 - 42) / 10).
    Mouse(QEvent::MouseMove, QPointF(58, 42), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Host->StatusText, "Point 2: 2.375 , 3.8");
    Mouse(QEvent::MouseMove, QPointF(60, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Point(0, 1), (TPointF { 50, 50 }));
    Mouse(QEvent::MouseButtonRelease, QPointF(60, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Point(0, 1), (TPointF { 60, 40 }));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0).toStdString(), "Move point");
    EXPECT_EQ(View->EditPoints().EditedPoint(), 1);
    // Only the squares of the point were drawn again.
    EXPECT_EQ(Doc->Draw->RedrawCount, Rebuilds);
    ExpectImageAsRebuilt();
    Stack().undo();
    EXPECT_EQ(Point(0, 1), (TPointF { 50, 50 }));
    ExpectImageAsRebuilt();
}

TEST_F(PictureToolsTest, KeysNudgeAndDeleteTheSelectedPoint)
{
    ThreePoints();
    View->SetTool(TToolKind::EditPoints);
    Click(90, 20);
    ASSERT_EQ(View->EditPoints().EditedPoint(), 2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    EXPECT_EQ(Point(0, 2), (TPointF { 91, 19 }));
    EXPECT_EQ(Stack().count(), 2);
    Click(50, 50);
    Key(Qt::Key_Delete);
    ASSERT_EQ(In().GetSeries(0)->Count(), 2);
    EXPECT_EQ(Point(0, 1), (TPointF { 91, 19 }));
    EXPECT_EQ(Stack().text(2).toStdString(), "Delete point");
    ExpectImageAsRebuilt();
    Stack().undo();
    ASSERT_EQ(In().GetSeries(0)->Count(), 3);
    EXPECT_EQ(Point(0, 1), (TPointF { 50, 50 }));
    // Escape lets go; the arrow keys then belong to the scroll area.
    Click(10, 10);
    Key(Qt::Key_Escape);
    EXPECT_EQ(View->EditPoints().EditedPoint(), -1);
    Key(Qt::Key_Left);
    EXPECT_EQ(Point(0, 0), (TPointF { 10, 10 }));
    // Another tool ends the selection.
    Click(10, 10);
    View->SetTool(TToolKind::GatherData);
    EXPECT_EQ(Doc->Draw->SelSeries, -1);
}

TEST_F(PictureToolsTest, ErrorBarPressesChooseAPointThenItsWhiskerEnds)
{
    ThreePoints();
    View->SetTool(TToolKind::AddErrorBar);
    ASSERT_FALSE(Host->Hints.empty());
    EXPECT_EQ(Host->Hints.back(), "Add error bar: press a point of the current series");
    // Far from every point: the nearest, (50, 50), is chosen.
    Click(45, 70);
    EXPECT_EQ(Host->Hints.back(), "Add error bar: point 2 chosen; press the end of one of its whiskers");
    // One end 10 px above: mirrored 10 px below on a linear axis; values
    // (80 - 40) / 10 = 4 and (80 - 60) / 10 = 2.
    Click(47, 40);
    TErrorBound B = In().GetSeries(0)->GetBound(1);
    EXPECT_TRUE(B.Set);
    EXPECT_EQ(B.Low, (TPointF { 50, 40 }));
    EXPECT_EQ(B.High, (TPointF { 50, 60 }));
    EXPECT_EQ(Host->Hints.back(),
        "Point 2: error bar 2 .. 4, mirrored from one whisker; press its other end, or another point");
    Click(50, 65);
    B = In().GetSeries(0)->GetBound(1);
    EXPECT_EQ(B.High, (TPointF { 50, 65 }));
    EXPECT_EQ(Host->Hints.back(), "Point 2: error bar 1.5 .. 4; press another point");
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1).toStdString(), "Add error bar");
    ExpectImageAsRebuilt();
    Stack().undo();
    EXPECT_EQ(In().GetSeries(0)->GetBound(1).High, (TPointF { 50, 60 }));
    Stack().undo();
    EXPECT_FALSE(In().GetSeries(0)->GetBound(1).Set);
    ExpectImageAsRebuilt();
}

// ---- What a step draws again ----

TEST_F(PictureToolsTest, APressDrawsOnlyItsPointAndLooksAsARebuild)
{
    ThreePoints();
    // A large mark beside the new ones, in a series drawn after theirs, so
    // the order of the marks shows.
    Editor->InsertSeries("big");
    Editor->AddPoints(1, { { 104, 52 }, { 150, 50 } });
    TMarkStyle Big;
    Big.Shape = TMarkShape::Circle;
    Big.Size = 21;
    Editor->SetSeriesStyle(1, Big);
    Host->Selected = 0;
    View->SetTool(TToolKind::GatherData);
    const int Rebuilds = Doc->Draw->RedrawCount;
    Click(100, 55);
    Click(110, 50);
    EXPECT_EQ(Doc->Draw->RedrawCount, Rebuilds);
    ExpectImageAsRebuilt();
    // Undone and redone, the points go and come the same way.
    const int Again = Doc->Draw->RedrawCount;
    Stack().undo();
    EXPECT_EQ(Doc->Draw->RedrawCount, Again);
    ExpectImageAsRebuilt();
    Stack().undo();
    Stack().redo();
    EXPECT_EQ(In().GetSeries(0)->Count(), 4);
    ExpectImageAsRebuilt();
    // An empty series takes its first point the same way; a series that
    // goes is drawn whole.
    Editor->InsertSeries("new");
    Host->Selected = 2;
    const int BeforeNew = Doc->Draw->RedrawCount;
    Click(30, 30);
    EXPECT_EQ(Doc->Draw->RedrawCount, BeforeNew);
    ExpectImageAsRebuilt();
    Editor->DeleteSeries(2);
    EXPECT_GT(Doc->Draw->RedrawCount, BeforeNew);
}

} // namespace
