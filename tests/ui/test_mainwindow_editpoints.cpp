// The edit-points mode on the real window: presses, drags and keys on the
// picture select, move and delete single points of the current series, each
// change one step of the history.

#include "view_fixture.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

namespace {

class EditPointsTest : public ViewTest
{
protected:
    // A 640 x 480 picture at 100 %, calibrated so that pixel (px, py) reads
    // ((px - 100) / 40, (400 - py) / 100); series 0 holds (200, 300),
    // (260, 250) and (320, 200), series 1 "second" holds (205, 300). Series 0
    // is shown and the edit-points mode is on.
    void SetUp() override
    {
        ShowWithPicture(640, 480);
        ZoomTo(1.0);
        Calibrate();
        ASSERT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
        for (auto [X, Y] : { std::pair { 200, 300 }, { 260, 250 }, { 320, 200 } })
            Press(X, Y);
        Script.AnswerInput("second");
        Act(*Form, "aInsertSeries")->trigger();
        Press(205, 300);
        ASSERT_EQ(Input().SeriesCount(), 2);
        ShowSeries(0);
        Act(*Form, "aModeEditPoints")->trigger();
        ASSERT_TRUE(Act(*Form, "aModeEditPoints")->isChecked());
    }

    void ShowSeries(int Line) { ChooseSeries(*Form, Line); }
    const std::vector<TPointF>& Points(int Series) { return Input().GetSeries(Series)->Points; }
    int Steps() { return History(*Form).count(); }

    // A press and release at the view pixel (X, Y) of the picture area.
    void Click(int X, int Y) { ViewPress(X, Y); }
    // Press at From, moves with the button held to each of Via, release at
    // the last of them.
    void DragAlong(QPoint From, std::initializer_list<QPoint> Via)
    {
        ViewMouse(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
        QPoint Last = From;
        for (QPoint P : Via) {
            ViewMouse(QEvent::MouseMove, P, Qt::NoButton, Qt::LeftButton);
            Last = P;
        }
        ViewMouse(QEvent::MouseButtonRelease, Last, Qt::LeftButton, Qt::NoButton);
    }
    void Key(Qt::Key K) { QTest::keyClick(W<QScrollArea>(*Form, "sbWorkspace"), K); }

    // The point highlighted in the grid (its row) and on the picture.
    void ExpectSelected(int Series, int Point)
    {
        EXPECT_EQ(EditedPoint(*Form), Point);
        const TDataDraw& D = *Doc(*Form).Draw;
        EXPECT_EQ(D.SelSeries, Series);
        EXPECT_EQ(D.SelFirst, Point);
        EXPECT_EQ(D.SelLast, Point);
        EXPECT_EQ(GridSelection(*Form).Top, Point + 1);
        EXPECT_EQ(GridSelection(*Form).Bottom, Point + 1);
    }
    void ExpectNothingSelected()
    {
        EXPECT_EQ(EditedPoint(*Form), -1);
        EXPECT_EQ(Doc(*Form).Draw->SelSeries, -1);
    }
};

TEST_F(EditPointsTest, TheModeIsTheFifthOfTheGroupWithF9)
{
    EXPECT_EQ(Act(*Form, "aModeEditPoints")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(W<QActionGroup>(*Form, "ModeGroup")->actions().size(), 6);
    // In the Data menu beside Gather Data, the other mode that works on points.
    EXPECT_TRUE(Menu(*Form, "hmData")->actions().contains(Act(*Form, "aModeEditPoints")));
    EXPECT_TRUE(Menu(*Form, "pmSystem")->actions().contains(Act(*Form, "aModeEditPoints")));
    EXPECT_TRUE(Form->findChild<QToolButton*>("btnEditPoints")->isChecked());
    Act(*Form, "aModeGatherData")->trigger();
    EXPECT_FALSE(Form->findChild<QToolButton*>("btnEditPoints")->isChecked());
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_F9);
    EXPECT_TRUE(Act(*Form, "aModeEditPoints")->isChecked());
    // A press in this mode adds nothing.
    Click(400, 100);
    EXPECT_EQ(Points(0).size(), 3u);
    EXPECT_EQ(Points(1).size(), 1u);
}

struct THitCase
{
    double Zoom;
    int Dx, Dy; // view pixels from the view pixel of point (260, 250)
    bool Selects;
};

// At 100 % view pixel v is picture pixel v: the distance is (Dx, Dy). At
// 200 % view pixel v is the picture position (v + 0.5) / 2 - 0.5, so the
// point's own view pixel 521 is 260.25 and a press Dx further is
// 0.5 + Dx screen pixels away. Six picture pixels would be twelve on the
// screen there, and are not enough.
const THitCase HitCases[] = {
    { 1.0, 6, 0, true }, { 1.0, 0, -6, true }, { 1.0, 7, 0, false }, { 1.0, 4, 4, true }, // 5.66
    { 1.0, 5, 5, false }, // 7.07
    { 2.0, 5, 0, true }, // 5.5 on the screen
    { 2.0, 6, 0, false }, // 6.5
    { 2.0, 11, 0, false }, // 5.75 picture pixels, 11.5 on the screen
};

TEST_F(EditPointsTest, APressWithinSixScreenPixelsSelectsThePoint)
{
    const int Before = Steps();
    for (const THitCase& C : HitCases) {
        SCOPED_TRACE(testing::Message() << "zoom " << C.Zoom << " at " << C.Dx << "," << C.Dy);
        ZoomTo(C.Zoom);
        const int VX = C.Zoom == 1.0 ? 260 : 521, VY = C.Zoom == 1.0 ? 250 : 501;
        Click(400, 100); // nothing there: clears
        ExpectNothingSelected();
        Click(VX + C.Dx, VY + C.Dy);
        if (C.Selects)
            ExpectSelected(0, 1);
        else
            ExpectNothingSelected();
        // A press, selecting or not, moves nothing.
        EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));
    }
    EXPECT_EQ(Steps(), Before);
}

TEST_F(EditPointsTest, PointsOfOtherSeriesAreNotPicked)
{
    // Series 1 is shown: a press right on a point of series 0 finds nothing,
    // and a drag from there moves nothing.
    ShowSeries(1);
    const int Before = Steps();
    DragAlong({ 260, 250 }, { { 290, 250 }, { 300, 260 } });
    ExpectNothingSelected();
    EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));
    EXPECT_EQ(Steps(), Before);
    // Its own point, 5 pixels from series 0's first point, is.
    Click(201, 300);
    ExpectSelected(1, 0);
}

TEST_F(EditPointsTest, ADragMovesThePointToTheReleaseAsOneStep)
{
    const int Before = Steps();
    ViewMouse(QEvent::MouseButtonPress, QPointF(262.5, 251.5), Qt::LeftButton, Qt::LeftButton);
    ExpectSelected(0, 1);
    for (QPoint P : { QPoint(270, 245), QPoint(285, 238), QPoint(300, 230) })
        ViewMouse(QEvent::MouseMove, P, Qt::NoButton, Qt::LeftButton);
    // While dragging, the point follows on the screen and its value shows in
    // the status bar: (300 - 100) / 40 = 5, (400 - 230) / 100 = 1.7. The
    // document is unchanged until the release.
    EXPECT_EQ(PanelText(*Form, 5), "Point 2: 5 , 1.7");
    ASSERT_TRUE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
    EXPECT_EQ(*W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark(), (TPointF { 300, 230 }));
    EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));
    const QImage Shown = W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage();
    const QRgb Series0 = QRgb(Doc(*Form).Draw->GetColor(0));
    // The cross's centre in its colour, the highlight's dark frame around it.
    EXPECT_EQ(Shown.pixel(300, 230) & 0xFFFFFF, Series0 & 0xFFFFFF);
    EXPECT_EQ(Shown.pixel(294, 224) & 0xFFFFFF, 0u);
    EXPECT_EQ(Steps(), Before);

    ViewMouse(QEvent::MouseButtonRelease, QPointF(300.5, 230.5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Points(0)[1], (TPointF { 300, 230 }));
    EXPECT_FALSE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
    EXPECT_EQ(GridCell(*Form, 1, 2), "5");
    EXPECT_EQ(GridCell(*Form, 2, 2), "1.7");
    ExpectSelected(0, 1);
    EXPECT_EQ(Steps(), Before + 1);
    EXPECT_EQ(Act(*Form, "aUndo")->text(), "&Undo Move point");

    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Points(0), (std::vector<TPointF> { { 200, 300 }, { 260, 250 }, { 320, 200 } }));
    EXPECT_EQ(GridCell(*Form, 1, 2), "4");
    EXPECT_EQ(GridCell(*Form, 2, 2), "1.5");
    Act(*Form, "aRedo")->trigger();
    EXPECT_EQ(Points(0)[1], (TPointF { 300, 230 }));
}

TEST_F(EditPointsTest, AZoomedDragReleasesBetweenPixels)
{
    // At 400 % view pixel v is the picture position (v + 0.5) / 4 - 0.5:
    // (1202, 922) is (300.125, 230.125), which reads
    // (200.125 / 40, 169.875 / 100).
    ZoomTo(4.0);
    DragAlong({ 1042, 1002 }, { { 1100, 960 }, { 1202, 922 } });
    EXPECT_EQ(Points(0)[1], (TPointF { 300.125, 230.125 }));
    EXPECT_EQ(GridCell(*Form, 1, 2), "5.003125");
    EXPECT_EQ(GridCell(*Form, 2, 2), "1.69875");
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));
}

TEST_F(EditPointsTest, AClickSelectsWithoutMoving)
{
    const int Before = Steps();
    // Within the drag distance of the press: no drag.
    const int Wander = QApplication::startDragDistance() - 1;
    DragAlong({ 263, 250 }, { { 263 + Wander, 250 } });
    ExpectSelected(0, 1);
    EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));
    EXPECT_EQ(Steps(), Before);
}

TEST_F(EditPointsTest, ArrowKeysMoveTheSelectedPointByOnePixelEach)
{
    Click(320, 200);
    ExpectSelected(0, 2);
    const int Before = Steps();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Points(0)[2], (TPointF { 321, 201 }));
    // (321 - 100) / 40, (400 - 201) / 100
    EXPECT_EQ(GridCell(*Form, 1, 3), "5.525");
    EXPECT_EQ(GridCell(*Form, 2, 3), "1.99");
    ExpectSelected(0, 2);
    EXPECT_EQ(Steps(), Before + 6);
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Points(0)[2], (TPointF { 321, 200 }));
    for (int i = 0; i < 5; ++i)
        Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Points(0)[2], (TPointF { 320, 200 }));
}

TEST_F(EditPointsTest, ZoomedInTheArrowKeysStillMoveByOnePicturePixel)
{
    // At 400 % point (320, 200) lies on view pixel (1282, 802).
    ZoomTo(4.0);
    Click(1282, 802);
    ExpectSelected(0, 2);
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(Points(0)[2], (TPointF { 319, 201 }));
}

TEST_F(EditPointsTest, WithNothingSelectedArrowKeysStillPan)
{
    ZoomTo(4.0);
    Click(10, 10);
    ExpectNothingSelected();
    const int H = HBar()->value();
    Key(Qt::Key_Right);
    EXPECT_GT(HBar()->value(), H);
    EXPECT_EQ(Points(0)[0], (TPointF { 200, 300 }));
}

TEST_F(EditPointsTest, DeleteRemovesThePointAndUndoBringsItBack)
{
    Click(258, 252);
    ExpectSelected(0, 1);
    const int Before = Steps();
    const size_t Questions = Script.Asked.size();
    Key(Qt::Key_Delete);
    EXPECT_EQ(Points(0), (std::vector<TPointF> { { 200, 300 }, { 320, 200 } }));
    EXPECT_EQ(GridRowCount(*Form), 3);
    ExpectNothingSelected();
    EXPECT_EQ(Steps(), Before + 1);
    EXPECT_EQ(Act(*Form, "aUndo")->text(), "&Undo Delete point");
    // Nothing asked: the step can be taken back.
    EXPECT_EQ(Script.Asked.size(), Questions);
    // A second Delete with nothing selected removes nothing.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Points(0).size(), 2u);

    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Points(0), (std::vector<TPointF> { { 200, 300 }, { 260, 250 }, { 320, 200 } }));
    EXPECT_EQ(GridRowCount(*Form), 4);
    EXPECT_EQ(GridCell(*Form, 1, 2), "4");
}

TEST_F(EditPointsTest, EscapeAndAModeChangeClearTheSelection)
{
    Click(260, 250);
    ExpectSelected(0, 1);
    Key(Qt::Key_Escape);
    ExpectNothingSelected();
    Click(260, 250);
    ExpectSelected(0, 1);
    Act(*Form, "aModeGatherData")->trigger();
    ExpectNothingSelected();
    // Back in the edit-points mode nothing is selected: the arrow keys move
    // no point.
    Act(*Form, "aModeEditPoints")->trigger();
    Key(Qt::Key_Left);
    EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));

    // Escape in the middle of a drag leaves the point where it was.
    ViewMouse(QEvent::MouseButtonPress, QPointF(260.5, 250.5), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseMove, QPointF(300.5, 250.5), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
    ViewMouse(QEvent::MouseButtonRelease, QPointF(300.5, 250.5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));
}

// Ctrl+Z with the button still held takes back the step before the drag
// (here the point's own earlier move): the drag ends, and its release moves
// nothing, neither the point nor the one that has its place in the list.
TEST_F(EditPointsTest, AnUndoInTheMiddleOfADragEndsTheDrag)
{
    Key(Qt::Key_Right); // nothing selected: only scrolls
    Click(260, 250);
    Key(Qt::Key_Right);
    ASSERT_EQ(Points(0)[1], (TPointF { 261, 250 }));
    const int Before = Steps();
    ViewMouse(QEvent::MouseButtonPress, QPointF(261.5, 250.5), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseMove, QPointF(300.5, 230.5), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Points(0)[1], (TPointF { 260, 250 }));
    EXPECT_FALSE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
    ViewMouse(QEvent::MouseMove, QPointF(310.5, 220.5), Qt::NoButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, QPointF(310.5, 220.5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Points(0), (std::vector<TPointF> { { 200, 300 }, { 260, 250 }, { 320, 200 } }));
    EXPECT_EQ(Steps(), Before);
    EXPECT_EQ(History(*Form).index(), Before - 1);
    // The point's cross shows at its place again: nothing is left hidden.
    QApplication::processEvents();
    const QImage Shown = W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage();
    const TViewTransform& T = W<TPaintBoxWidget>(*Form, "pbDocument")->ViewTransform();
    EXPECT_EQ(TColor(Shown.pixel(int(T.ViewColumn(260)), int(T.ViewRow(250)) - 2) & 0xFFFFFFu),
        Doc(*Form).Draw->GetColor(0));
}

// While (200, 300) of series 0 is dragged away, its old place shows what a
// document without it shows: the picture, and whole the cross of (202, 302),
// which overlaps its square at every zoom (series 1 gets it here). Escape
// brings the cross back; a release leaves what a fresh rebuild gives.
TEST_F(EditPointsTest, TheDraggedPointLeavesItsOldPlace)
{
    Input().GetSeries(1)->AddPoint(202, 302);
    const TColor Series0 = Doc(*Form).Draw->GetColor(0);
    const TColor Series1 = Doc(*Form).Draw->GetColor(1);
    auto Grab = [&] {
        QApplication::processEvents();
        return W<TPaintBoxWidget>(*Form, "pbDocument")
            ->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    auto Color = [](const QImage& I, int x, int y) { return TColor(I.pixel(x, y) & 0xFFFFFFu); };
    for (double Zoom : { 1.0, 2.0, 0.5 }) {
        SCOPED_TRACE(testing::Message() << "zoom " << Zoom);
        ZoomTo(Zoom);
        const TViewTransform& T = W<TPaintBoxWidget>(*Form, "pbDocument")->ViewTransform();
        auto View = [&](double X, double Y) { return QPoint(int(T.ViewColumn(X)), int(T.ViewRow(Y))); };
        const QPoint Old = View(200, 300), To = View(250, 200);
        // The old square with a margin, and the same area without the point.
        const QRect Square(Old - QPoint(8, 8), QSize(17, 17));
        Input().GetSeries(0)->SetPoint(0, { 600, 40 });
        const QImage Without = Grab();
        Input().GetSeries(0)->SetPoint(0, { 200, 300 });
        const QImage Before = Grab();
        ASSERT_EQ(Color(Before, Old.x(), Old.y() - 2), Series0);
        const int Redraws = Doc(*Form).Draw->RedrawCount;

        ViewMouse(QEvent::MouseButtonPress, Old + QPointF(0.5, 0.5), Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseMove, To + QPointF(0.5, 0.5), Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
        const QImage During = Grab();
        EXPECT_EQ(Doc(*Form).Draw->RedrawCount, Redraws);
        int Bad = 0;
        for (int y = Square.top(); y <= Square.bottom(); ++y)
            for (int x = Square.left(); x <= Square.right(); ++x)
                Bad += Color(During, x, y) != Color(Without, x, y);
        EXPECT_EQ(Bad, 0) << "pixels of the old place differ from the picture without the point";
        if (Zoom >= 1.0) {
            // By hand: picture pixel p shows on view pixels p * zoom on.
            auto PictureAt = [&](int X, int Y) { return TColor(Picture.pixel(X, Y) & 0xFFFFFFu); };
            EXPECT_EQ(Color(During, Old.x(), Old.y() - 2), PictureAt(200, 298 + (Zoom == 2.0 ? 1 : 0)));
            EXPECT_EQ(Color(During, Old.x() - 1, Old.y()), PictureAt(Zoom == 2.0 ? 200 : 199, 300));
            const QPoint N = View(202, 302); // the neighbour, whole
            for (int d = -3; d <= 3; ++d) {
                EXPECT_EQ(Color(During, N.x() + d, N.y()), Series1) << d;
                EXPECT_EQ(Color(During, N.x(), N.y() + d), Series1) << d;
            }
        }

        // Escape: the cross is back, the screen as before the press.
        Key(Qt::Key_Escape);
        ViewMouse(QEvent::MouseButtonRelease, To + QPointF(0.5, 0.5), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(Points(0)[0], (TPointF { 200, 300 }));
        const QImage Escaped = Grab();
        EXPECT_TRUE(Escaped == Before) << "the screen differs from before the drag";

        // A drag to the end: the screen is what a rebuild of it shows.
        ViewMouse(QEvent::MouseButtonPress, Old + QPointF(0.5, 0.5), Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseMove, To + QPointF(0.5, 0.5), Qt::NoButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, To + QPointF(0.5, 0.5), Qt::LeftButton, Qt::NoButton);
        ASSERT_NE(Points(0)[0], (TPointF { 200, 300 }));
        const QImage Released = Grab();
        const QImage Buffer = Doc(*Form).Draw->Buffer.copy();
        // A rebuild drops the highlight, which the selection brings back.
        Doc(*Form).Draw->Redraw();
        Doc(*Form).Draw->PaintSelection();
        EXPECT_TRUE(Doc(*Form).Draw->Buffer == Buffer) << "the renderer's image differs from a rebuild";
        EXPECT_TRUE(Grab() == Released) << "the screen differs from a rebuild";
        Act(*Form, "aUndo")->trigger();
        EXPECT_EQ(Points(0)[0], (TPointF { 200, 300 }));
    }
}

} // namespace
