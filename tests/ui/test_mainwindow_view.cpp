// Zoom and pan of the picture area on the real window, driven by the keys,
// wheel turns and presses a user makes.

#include "view_fixture.h"

#include "core/viewtransform.h"

#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// Lists a widget's actions by object name, with "-" for each separator, so a menu's order and its
// dividers can be compared as one string list.
QStringList Names(const QWidget* W)
{
    QStringList Out;
    for (QAction* A : W->actions())
        Out << (A->isSeparator() ? QStringLiteral("-") : A->objectName());
    return Out;
}

TEST_F(ViewTest, TheViewMenuAndItsToolBarOfferTheFourCommands)
{
    EXPECT_EQ(Menu(*Form, "hmView")->title(), "&View");
    EXPECT_EQ(Names(Menu(*Form, "hmView")),
        QStringList({ "aZoomIn", "aZoomOut", "-", "aFitPicture", "aActualSize" }));
    // shortcuts() gives every key sequence of the action in order, so this checks that Ctrl++
    // comes first and Ctrl+= second.
    EXPECT_EQ(Act(*Form, "aZoomIn")->shortcuts(),
        QList<QKeySequence>(
            { QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) }));
    EXPECT_EQ(Act(*Form, "aZoomOut")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(Act(*Form, "aFitPicture")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(Act(*Form, "aActualSize")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    QStringList Buttons;
    // Each button is found through widgetForAction, so the names are checked in the toolbar's
    // action order.
    for (QAction* A : W<QToolBar>(*Form, "tbView")->actions())
        Buttons << W<QToolBar>(*Form, "tbView")->widgetForAction(A)->objectName();
    EXPECT_EQ(Buttons, QStringList({ "btnZoomIn", "btnZoomOut", "btnFitPicture", "btnActualSize" }));
    EXPECT_EQ(W<QLabel>(*Form, "lblZoom")->text(), "100 %");
}

TEST_F(ViewTest, KeysStepTheZoomAndTheStatusBarShowsIt)
{
    ShowWithPicture(300, 200);
    // Key shortcuts go to the active window, so the test waits for activation and stops if it
    // never comes.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // Taken before any zoom step, so the final check can show that zooming never triggered a
    // redraw of the document's image.
    const int Redraws = Doc(*Form).Draw->RedrawCount;
    struct TStep
    {
        Qt::Key Key;
        double Zoom;
        const char* Shown;
    };
    // The steps walk the zoom ladder in one run: 1 to 1.5, 2 and 3 upward, back to 2, reset to 1
    // by Ctrl+1, then down to 2/3 (shown as "66.7 %") and 0.5.
    const TStep Steps[] = {
        { Qt::Key_Plus, 1.5, "150 %" },
        { Qt::Key_Equal, 2.0, "200 %" },
        { Qt::Key_Equal, 3.0, "300 %" },
        { Qt::Key_Minus, 2.0, "200 %" },
        { Qt::Key_1, 1.0, "100 %" },
        { Qt::Key_Minus, 2.0 / 3.0, "66.7 %" },
        { Qt::Key_Minus, 0.5, "50 %" },
    };
    for (const TStep& S : Steps) {
        QTest::keyClick(Form.get(), S.Key, Qt::ControlModifier);
        // EXPECT_DOUBLE_EQ allows a few units of rounding, which 2/3 needs; the streamed text
        // names the failing step.
        EXPECT_DOUBLE_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), S.Zoom) << S.Shown;
        EXPECT_EQ(W<QLabel>(*Form, "lblZoom")->text(), S.Shown);
        // The picture area takes the zoomed size; view pixel v shows picture
        // pixel floor((v + 0.5) / zoom).
        EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->width(), int(std::ceil(300 * S.Zoom - 0.5)))
            << S.Shown;
    }
    // Zooming costs repaints of what is visible, never a rebuilt image.
    EXPECT_EQ(Doc(*Form).Draw->RedrawCount, Redraws);
}

TEST_F(ViewTest, FitShowsTheWholePictureAndActualSizeEveryPixel)
{
    ShowWithPicture(300, 200);
    // Small: it starts at 100 %.
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), 1.0);
    Act(*Form, "aFitPicture")->trigger();
    const QSize Room = Viewport()->size();
    // The viewport minus 8 px on each side, divided by the picture's size; the smaller ratio makes
    // both sides fit. A 700 x 500 viewport would give min(684 / 300, 484 / 200) = 2.28.
    const double Fit = std::min((Room.width() - 16) / 300.0, (Room.height() - 16) / 200.0);
    // Without this, the fitted zoom could equal 100 % and fitting would be indistinguishable from
    // actual size.
    EXPECT_GT(Fit, 1.0);
    EXPECT_NEAR(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), Fit, 1e-12);
    // All of it in view: no scrolling left to do.
    EXPECT_EQ(HBar()->maximum(), 0);
    EXPECT_EQ(VBar()->maximum(), 0);
    // The picture area starts 8 px into the viewport, so its far edge must still lie inside the
    // room.
    EXPECT_LE(8 + W<TPaintBoxWidget>(*Form, "pbDocument")->width(), Room.width());
    EXPECT_LE(8 + W<TPaintBoxWidget>(*Form, "pbDocument")->height(), Room.height());
    Act(*Form, "aActualSize")->trigger();
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), 1.0);
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(300, 200));
}

TEST_F(ViewTest, APictureLargerThanTheViewStartsFittedASmallOneAtActualSize)
{
    ShowWithPicture(2839, 2084); // a 600-dpi scan
    EXPECT_LT(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), 0.5);
    EXPECT_EQ(HBar()->maximum(), 0);
    EXPECT_EQ(VBar()->maximum(), 0);
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Width(),
        2839); // the document still sees the picture's pixels
    // A second picture in the same window starts at 100 % again, so the starting zoom is chosen
    // for each picture rather than carried over.
    ShowWithPicture(120, 90);
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), 1.0);
    EXPECT_EQ(W<QLabel>(*Form, "lblZoom")->text(), "100 %");
}

TEST_F(ViewTest, CtrlWheelZoomsAboutTheCursor)
{
    ShowWithPicture(1200, 900);
    ZoomTo(1.0);
    const int Redraws = Doc(*Form).Draw->RedrawCount;
    // Cursor places in the viewport and wheel turns in notches.
    struct TCase
    {
        QPoint At;
        int Notches;
    };
    const TCase Cases[] = { { { 200, 150 }, 1 }, { { 200, 150 }, 2 }, { { 333, 97 }, -1 }, { { 50, 400 }, 3 },
        { { 410, 260 }, -2 }, { { 123, 321 }, 1 } };
    // Follows the window with the same ladder, one step per 120-unit notch.
    double Expected = 1.0;
    for (const TCase& C : Cases) {
        const TPointF Before = PictureAt(C.At);
        for (int n = 0; n < std::abs(C.Notches); ++n) {
            Wheel(C.At, C.Notches > 0 ? 120 : -120, Qt::ControlModifier);
            Expected = C.Notches > 0 ? TViewTransform::NextZoomIn(Expected)
                                     : TViewTransform::NextZoomOut(Expected);
        }
        EXPECT_DOUBLE_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), Expected);
        // The same picture point under the cursor, to within a view pixel.
        const TPointF After = PictureAt(C.At);
        // One view pixel is 1 / zoom picture pixels, for example 0.5 at 200 %; the 1e-9 absorbs
        // floating-point error.
        EXPECT_LE(std::fabs(After.x - Before.x), 1.0 / W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom() + 1e-9)
            << C.At.x() << " " << C.Notches;
        EXPECT_LE(std::fabs(After.y - Before.y), 1.0 / W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom() + 1e-9)
            << C.At.y() << " " << C.Notches;
    }
    EXPECT_EQ(Doc(*Form).Draw->RedrawCount, Redraws);
    // Half notches add up to one step.
    const double Now = W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom();
    // 60 is half a notch: the first event alone must leave the zoom unchanged, so the remainder
    // has to be kept until the second one completes the 120.
    Wheel({ 200, 200 }, 60, Qt::ControlModifier);
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), Now);
    Wheel({ 200, 200 }, 60, Qt::ControlModifier);
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), TViewTransform::NextZoomIn(Now));
}

TEST_F(ViewTest, WheelAndShiftWheelPanAndStopAtTheEdges)
{
    ShowWithPicture(1200, 900);
    // At 200 % the picture area is 2400 x 1800, which leaves scroll range on both bars.
    ZoomTo(2.0);
    // A negative delta scrolls down, and with Shift it scrolls sideways instead; each touches only
    // its own bar.
    Wheel({ 100, 100 }, -120);
    const int Down = VBar()->value();
    EXPECT_GT(Down, 0);
    EXPECT_EQ(HBar()->value(), 0);
    Wheel({ 100, 100 }, -120, Qt::ShiftModifier);
    EXPECT_GT(HBar()->value(), 0);
    EXPECT_EQ(VBar()->value(), Down);
    // Far beyond the edge: the picture's far corner reaches the viewport's.
    for (int i = 0; i < 400; ++i) {
        Wheel({ 100, 100 }, -120);
        Wheel({ 100, 100 }, -120, Qt::ShiftModifier);
    }
    const QSize Room = Viewport()->size();
    // The 8 px margin before the picture plus its zoomed size, minus what fits. A 700-wide room
    // gives 8 + 2400 - 700 = 1708, which leaves no margin after the far edge.
    EXPECT_EQ(HBar()->value(), 8 + 2400 - Room.width());
    EXPECT_EQ(VBar()->value(), 8 + 1800 - Room.height());
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->mapTo(Viewport(), QPoint(2400, 1800)),
        QPoint(Room.width(), Room.height()));
    for (int i = 0; i < 400; ++i) {
        Wheel({ 100, 100 }, 120);
        Wheel({ 100, 100 }, 120, Qt::ShiftModifier);
    }
    EXPECT_EQ(HBar()->value(), 0);
    EXPECT_EQ(VBar()->value(), 0);
}

TEST_F(ViewTest, TheMiddleButtonDragsThePicture)
{
    ShowWithPicture(1200, 900);
    ZoomTo(2.0);
    // The bars start mid-range so a drag in either direction has room.
    HBar()->setValue(300);
    VBar()->setValue(200);
    // From (400, 300) the mouse ends at (350, 260), a net move of (-50, -40), so the bars rise to
    // 350 and 240. The intermediate move must not add extra offset.
    ScreenMouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::MiddleButton, Qt::MiddleButton);
    ScreenMouse(QEvent::MouseMove, QPoint(380, 290), Qt::NoButton, Qt::MiddleButton);
    ScreenMouse(QEvent::MouseMove, QPoint(350, 260), Qt::NoButton, Qt::MiddleButton);
    ScreenMouse(QEvent::MouseButtonRelease, QPoint(350, 260), Qt::MiddleButton, Qt::NoButton);
    // The picture follows the mouse: 50 left and 40 up shows what lay right
    // and below.
    EXPECT_EQ(HBar()->value(), 350);
    EXPECT_EQ(VBar()->value(), 240);
    // A drag sets no point.
    EXPECT_FALSE(Input().OriginSet);
}

TEST_F(ViewTest, ArrowKeysPanUnlessPointsAreHighlighted)
{
    ShowWithPicture(1200, 900);
    ZoomTo(2.0);
    W<QScrollArea>(*Form, "sbWorkspace")->setFocus();
    QTest::keyClick(W<QScrollArea>(*Form, "sbWorkspace"), Qt::Key_Right);
    QTest::keyClick(W<QScrollArea>(*Form, "sbWorkspace"), Qt::Key_Down);
    // One key press moves each bar by exactly its single step.
    EXPECT_EQ(HBar()->value(), HBar()->singleStep());
    EXPECT_EQ(VBar()->value(), VBar()->singleStep());
    QTest::keyClick(W<QScrollArea>(*Form, "sbWorkspace"), Qt::Key_Left);
    EXPECT_EQ(HBar()->value(), 0);

    // A gathered point, highlighted: the arrows are left to it.
    ZoomTo(1.0);
    Calibrate();
    Press(300, 250);
    Act(*Form, "aSelectAll")->trigger();
    // SelSeries is negative when nothing is highlighted, so the check below would prove nothing
    // without a selection.
    ASSERT_GE(Doc(*Form).Draw->SelSeries, 0);
    W<QScrollArea>(*Form, "sbWorkspace")->setFocus();
    QTest::keyClick(W<QScrollArea>(*Form, "sbWorkspace"), Qt::Key_Right);
    EXPECT_EQ(HBar()->value(), 0);
}

TEST_F(ViewTest, PressesAtEveryZoomGiveExactPositions)
{
    ShowWithPicture(400, 300);
    struct TCase
    {
        double Zoom;
        QPoint View; // view pixel of the picture area
        const char* Cursor; // the status bar's exact position
        TPointF Position; // the exact position the model keeps
    };
    // Each position is (view + 0.5) / zoom - 0.5. At 400 %, 41 gives 41.5 / 4 - 0.5 = 9.875; at 25
    // %, 10 gives 10.5 * 4 - 0.5 = 41.5.
    const TCase Cases[] = {
        { 1.0, { 10, 20 }, "Cursor: 10px , 20px", { 10, 20 } },
        { 4.0, { 41, 42 }, "Cursor: 9.875px , 10.125px", { 9.875, 10.125 } },
        { 0.25, { 10, 3 }, "Cursor: 41.5px , 13.5px", { 41.5, 13.5 } },
        { 32.0, { 320, 16 }, "Cursor: 9.515625px , 0.015625px", { 9.515625, 0.015625 } },
    };
    for (const TCase& C : Cases) {
        ZoomTo(C.Zoom);
        ViewMove(C.View.x(), C.View.y());
        EXPECT_EQ(PanelText(*Form, 3), C.Cursor);
        Act(*Form, "aModeDefineOrigo")->trigger();
        // Answers the coordinate prompt that the press in origin mode raises with 0, 0, so the
        // press completes without a user.
        Script.AnswerPair(std::pair<std::string, std::string> { "0", "0" });
        ViewPress(C.View.x(), C.View.y());
        // Exact equality holds because every expected value is a multiple of 1/64 and so exact in
        // binary.
        EXPECT_EQ(Input().Origin, C.Position) << C.Zoom;
    }
}

TEST_F(ViewTest, TheDataPanelReadsTheExactPosition)
{
    ShowWithPicture(600, 500);
    ZoomTo(1.0);
    Calibrate(); // pixel (px, py) reads ((px - 100) / 40, (400 - py) / 100)
    // Calibrated at 100 %; the reading must not depend on the zoom at which it is taken.
    ZoomTo(32.0);
    // View pixel 3216 is position 3216.5 / 32 - 0.5 = 100.015625; 16 is 0.015625.
    ViewMove(3216, 16);
    EXPECT_EQ(PanelText(*Form, 3), "Cursor: 100.015625px , 0.015625px");
    // (0.015625 / 40, 399.984375 / 100), three digits.
    EXPECT_EQ(PanelText(*Form, 4), "Data: 0.000391 , 4");
}

TEST_F(ViewTest, MarksKeepTheirSizeOnTheZoomedPictureArea)
{
    ShowWithPicture(100, 80);
    Act(*Form, "aModeGatherData")->trigger();
    Press(30, 20); // at 100 %: picture pixel (30, 20)
    // The alpha byte is set to 0xFF because pixels read from an RGB32 image always carry full
    // alpha.
    const QRgb Mark = 0xFF000000u | Doc(*Form).Draw->GetColor(0);
    ZoomTo(4.0);
    // Position 30 at 400 % is view pixel floor(30.5 * 4) = 122; 20 is 82.
    const QImage Shown = W<TPaintBoxWidget>(*Form, "pbDocument")
                             ->grab(QRect(100, 60, 50, 50))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const int vx = 100 + x, vy = 60 + y;
            // The cross stays 7 view pixels across at 400 %, the same size in screen pixels as at
            // 100 %.
            const bool OnCross
                = (vy == 82 && std::abs(vx - 122) <= 3) || (vx == 122 && std::abs(vy - 82) <= 3);
            // At 400 %, integer division by 4 equals floor((v + 0.5) / 4); for example, view pixel
            // 127 shows picture pixel 31.
            const QRgb Want = OnCross ? Mark : Picture.pixel(vx / 4, vy / 4);
            // ASSERT stops at the first wrong pixel rather than reporting up to 2500.
            ASSERT_EQ(Shown.pixel(x, y), Want) << vx << "," << vy;
        }
    // The lens shows the picture's own pixels around the cursor, as at 100 %.
    ViewMove(122, 82);
    // copy() takes its own pixel data, so later lens updates cannot change it. View (122, 82) is
    // position (30.125, 20.125), inside picture pixel (30, 20).
    const QImage Zoomed = LensImage(*Form).copy();
    ZoomTo(1.0);
    Move(30, 20);
    EXPECT_EQ(LensImage(*Form), Zoomed);
}

TEST_F(ViewTest, AtTwentyFivePercentAGatheredPointAndItsUndoShowAtOnce)
{
    ShowWithPicture(800, 600);
    ZoomTo(0.25);
    Act(*Form, "aModeGatherData")->trigger();
    const QRgb Mark = 0xFF000000u | Doc(*Form).Draw->GetColor(0);
    // View pixel (50, 40) at 25 % is position (50.5 / 0.25 - 0.5, 40.5 / 0.25 - 0.5) = (201.5, 161.5),
    // whose view pixel it is again.
    auto CrossShown = [&] {
        const QImage Shown = W<TPaintBoxWidget>(*Form, "pbDocument")
                                 ->grab(QRect(40, 30, 21, 21))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        int Marked = 0;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) {
                // The cross is centred in the 21 x 21 grab at view (50, 40): 7 + 7 - 1 = 13
                // pixels.
                const bool OnCross = (y == 10 && std::abs(x - 10) <= 3) || (x == 10 && std::abs(y - 10) <= 3);
                if (OnCross && Shown.pixel(x, y) == Mark)
                    ++Marked;
            }
        return Marked;
    };
    EXPECT_EQ(CrossShown(), 0);
    ViewPress(50, 40);
    ASSERT_EQ(Input().GetSeries(0)->Count(), 1);
    EXPECT_EQ(Input().GetSeries(0)->GetPoint(0), (TPointF { 201.5, 161.5 }));
    // All 13 right after the press shows the mark is drawn at once at 25 %, and the undo below
    // must clear every one.
    EXPECT_EQ(CrossShown(), 13);
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(CrossShown(), 0);
}

} // namespace
