// The extraction panel and Shift+press snapping, driven with real events on
// the shown window: a chart drawn from a known function with a known
// calibration, so every value read off it can be checked.

#include "../support/sinechart.h"

#include "core/numtext.h"
#include "mainwindow_fixture.h"
#include "ui/busywork.h"
#include "ui/mainwindow/extractpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <atomic>
#include <cmath>
#include <map>
#include <numeric>
#include <thread>

namespace {

using SineChart::Curve;
using SineChart::PixelX;
using SineChart::ValueX;
using SineChart::ValueY;

// Tests of the extraction panel and of Shift+press snapping, on the shown main window with
// synthetic charts whose curves, markers and calibration are known, so every point found can be
// checked against the truth. Each test loads its picture through ShowWith, which saves it into the
// temporary folder, answers the file prompt, calibrates by presses if asked and turns on data
// gathering. It then opens the panel from the Data menu and drives it with real mouse and key
// events sent to pbDocument. Results are checked in Form->Extraction, in the series, recipes, grid
// and history, and by undo and redo. Background runs are held through the OnWorkerProgress hook,
// or cancelled by a timer that watches for the progress dialog.
QImage Chart()
{
    QImage I = Synth::Blank();
    Synth::DrawFrameAndGrid(I, Synth::EvenRows());
    Synth::DrawCurve(I, Curve, QColor(0, 0, 230), 3.0);
    return I;
}

// Dir holds the pictures and sessions the tests write; QTemporaryDir removes it with the fixture.
class ExtractPanelTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;

    // Calibrated false leaves the picture uncalibrated, as the mode and large-picture tests need.
    // Gathering mode is turned on either way, so a press that is not a pick or a region adds a
    // point.
    void ShowWith(const QImage& Picture, bool Calibrated = true)
    {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        const QString Path = QDir(Dir.path()).filePath(QStringLiteral("chart.png"));
        ASSERT_TRUE(Picture.save(Path));
        Script.AnswerFile(Path.toStdString());
        Act(*Form, "aLoadPic")->trigger();
        // The view's width matching the picture's is the check that this picture, not an earlier
        // one, was loaded.
        ASSERT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Width(), Picture.width());
        if (Calibrated) {
            CalibrateSine();
        }
        Act(*Form, "aModeGatherData")->trigger();
    }

    // SineChart::Calibration(), by presses.
    void CalibrateSine()
    {
        // The values go in as text from NumberText, the way they would be typed into the
        // calibration prompts.
        const TCalibration C = SineChart::Calibration();
        CalibrateAt(C.Origin, C.PointX, NumberText(C.ValueX), C.PointY, NumberText(C.ValueY));
    }

    // Opens the panel with the Data menu's item of that name.
    TExtractPanel* OpenFromDataMenu(const char* Name)
    {
        // Looks the action up by object name in the Data menu. Returns nullptr when no action has
        // that name, which callers assert against. After a trigger it returns the form's
        // TExtractPanel child.
        for (QAction* A : Menu(*Form, "hmData")->actions())
            if (A->objectName() == QLatin1String(Name)) {
                A->trigger();
                return Form->findChild<TExtractPanel*>();
            }
        return nullptr;
    }

    // At is in view coordinates, and the global position is mapped from it. Held is the set of
    // buttons held after the event, so a release passes Qt::NoButton.
    void MouseAt(QEvent::Type Type, QPointF At, Qt::MouseButton Button, Qt::MouseButtons Held,
        Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QMouseEvent E(Type, At, W<TPaintBoxWidget>(*Form, "pbDocument")->mapToGlobal(At), Button, Held, Mods);
        QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &E);
    }
    // A press and release on the view pixel showing picture pixel (X, Y).
    void PressPixel(int X, int Y, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        // PictureToView takes the current zoom into account, so the same picture pixel is pressed
        // at any zoom.
        const QPointF At = W<TPaintBoxWidget>(*Form, "pbDocument")
                               ->ViewTransform()
                               .PictureToView({ double(X), double(Y) });
        MouseAt(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton, Mods);
        MouseAt(QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton, Mods);
    }

    // The eyedropper, then a press on the curve.
    void PickCurveColour(TExtractPanel* Panel)
    {
        // The checked eyedropper waits for a press. The press on the curve at x = 300, its y
        // rounded to a whole pixel, picks the colour and unchecks the button.
        QTest::mouseClick(Panel->btnEyedropper, Qt::LeftButton);
        ASSERT_TRUE(Panel->btnEyedropper->isChecked());
        PressPixel(300, int(std::round(Curve(300))));
        EXPECT_FALSE(Panel->btnEyedropper->isChecked());
    }

    // Precondition: at least one series exists and its last series holds a point.
    TPointF LastPoint() { return Input().GetSeries(Input().SeriesCount() - 1)->Points.back(); }
};

TEST_F(ExtractPanelTest, CurveFromTheDataMenuAddedAsOneStep)
{
    ShowWith(Chart());
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    EXPECT_TRUE(Panel->isVisible());
    EXPECT_EQ(Panel->cbMode->currentIndex(), 0);
    // The picture's colours are offered: the curve's blue among them.
    bool BlueOffered = false;
    for (QToolButton* B : Panel->fldSwatches->findChildren<QToolButton*>())
        BlueOffered = BlueOffered || B->toolTip() == QLatin1String("#0000E6");
    EXPECT_TRUE(BlueOffered);

    // The eyedropper's press picks the colour and adds no point.
    const QImage Before = W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage();
    PickCurveColour(Panel);
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_TRUE(Panel->lblColor->text().contains(QLatin1String("#0000E6")));
    // The mask tints the line, and nothing off it.
    QApplication::processEvents();
    const QImage Tinted = W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage();
    const int Cy = int(std::round(Curve(200)));
    // The pixel on the curve at x = 200 changes with the mask. The one 20 pixels below it, off the
    // line, keeps its colour.
    EXPECT_NE(Tinted.pixel(200, Cy), Before.pixel(200, Cy));
    EXPECT_EQ(Tinted.pixel(200, Cy + 20), Before.pixel(200, Cy + 20));
    // Unticking Show mask brings the plain pixel back on the line.
    QTest::mouseClick(Panel->cbShowMask, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(
        W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage().pixel(200, Cy), Before.pixel(200, Cy));

    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    const size_t Found = Form->Extraction->Points().size();
    // The expected span is 600 - 62 = 538 columns. Then 0.99 × 538 = 532.62, truncated to size_t,
    // asks for at least 532 points, about one per column.
    ASSERT_GE(Found, size_t(0.99 * (600 - 62)));
    EXPECT_EQ(Panel->lblResult->text(), QStringLiteral("%1 points found.").arg(Found));
    EXPECT_TRUE(Panel->btnAdd->isEnabled());

    // Counted before Add, so Add can be shown to make exactly one history step.
    const int Steps = History(*Form).count();
    QTest::mouseClick(Panel->btnAdd, Qt::LeftButton);
    EXPECT_EQ(History(*Form).count(), Steps + 1);
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_FALSE(Panel->btnAdd->isEnabled());
    // The grid shows every point, its values those of the known function
    // (a quarter pixel along the curve's normal is at most 0.45 pixels
    // upright where it is steepest: 0.0045 in y).
    ASSERT_EQ(GridRowCount(*Form), int(Found) + 1);
    // Samples every 37th row: 1, 38, 75 and so on.
    for (int Row = 1; Row <= int(Found); Row += 37) {
        const double X = std::stod(GridCell(*Form, 1, Row)), Y = std::stod(GridCell(*Form, 2, Row));
        // The 0.0045 from the slope above, plus 0.001 of slack.
        EXPECT_NEAR(Y, ValueY(Curve(PixelX(X))), 0.0045 + 0.001) << "row " << Row;
        EXPECT_GE(X, ValueX(61));
        EXPECT_LE(X, ValueX(600));
    }
    ASSERT_EQ(Doc(*Form).Recipes.size(), 1u);
    // The recipe keeps the picked colour, the blue the curve was drawn in.
    EXPECT_EQ(Doc(*Form).Recipes[0].Color, RGBColor(0, 0, 230));

    // One Ctrl+Z takes back both the series and its recipe, and the history index returns to the
    // count taken before Add.
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_TRUE(Doc(*Form).Recipes.empty());
    EXPECT_EQ(History(*Form).index(), Steps);
}

// A curve with 14 blank columns where it is flat: the panel says how much
// of its x range was seen and how many points were bridged, and the recipe
// keeps both.
TEST_F(ExtractPanelTest, HowSureTheCurveIsIsShownAndKept)
{
    QImage I = Synth::Blank();
    Synth::DrawFrameAndGrid(I, Synth::EvenRows());
    // The curve is drawn in two pieces, leaving the gap between 430 and 445 where nothing is
    // drawn.
    Synth::DrawCurve(I, Curve, QColor(0, 0, 230), 3.0, Synth::Left + 2, 430);
    Synth::DrawCurve(I, Curve, QColor(0, 0, 230), 3.0, 445, Synth::Right - 2);
    ShowWith(I);
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    PickCurveColour(Panel);
    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    ASSERT_TRUE(Panel->btnAdd->isEnabled());
    const QRegularExpressionMatch M = QRegularExpression(
        QStringLiteral("^Seen over ([0-9.]+)% of its x range, ([0-9]+) points bridged\\.$"))
                                          .match(Panel->lblSureness->text());
    ASSERT_TRUE(M.hasMatch()) << Panel->lblSureness->text().toStdString();
    // 538 columns. The percent must lie between 100 × (1 - 22/538) ≈ 95.91 and 100 × (1 - 12/538)
    // ≈ 97.77, and 12 to 22 points are bridged.
    const double Span = 600 - 62;
    const double Percent = M.captured(1).toDouble();
    const int Bridged = M.captured(2).toInt();
    EXPECT_LE(Percent, 100.0 * (1 - 12 / Span));
    EXPECT_GE(Percent, 100.0 * (1 - 22 / Span));
    EXPECT_GE(Bridged, 12);
    EXPECT_LE(Bridged, 22);

    QTest::mouseClick(Panel->btnAdd, Qt::LeftButton);
    ASSERT_EQ(Doc(*Form).Recipes.size(), 1u);
    // The recipe stores coverage as a fraction: for example, 96.5 % in the label is kept as about
    // 0.965. The tolerance of 0.001 allows for the rounded text.
    EXPECT_NEAR(Doc(*Form).Recipes[0].Covered, Percent / 100.0, 0.001);
    EXPECT_EQ(Doc(*Form).Recipes[0].Bridged, Bridged);
    // Once the result is added, the sureness label is cleared.
    EXPECT_TRUE(Panel->lblSureness->text().isEmpty());
}

// Data > Extract All: five series of a chart, curves and marker sets, black
// among them, each a new series named by its colour in one step of the
// history, with its recipe; the frame and grid are none.
TEST_F(ExtractPanelTest, ExtractAllMakesEverySeriesInOneStep)
{
    QImage I = Synth::Blank();
    Synth::DrawFrameAndGrid(I, Synth::EvenRows());
    Synth::DrawCurve(I, Curve, QColor(0, 0, 230), 2.0);
    // Rising: y = 420 at the frame's left edge, 0.5 pixel higher per column to the right. Falling
    // is a parabola that starts at y = 60.
    const Synth::TCurve Rising = [](double x) { return 420 - 0.5 * (x - Synth::Left); };
    const Synth::TCurve Falling
        = [](double x) { return 60 + 0.0011 * (x - Synth::Left) * (x - Synth::Left); };
    Synth::DrawCurve(I, Rising, QColor(220, 30, 30), 1.5);
    Synth::DrawCurve(I, Falling, Qt::black, 1.5);
    std::vector<TPointF> Squares, Dots;
    for (int k = 0; k < 8; ++k) {
        // Centres off whole pixels, the y offsets cycling through 0, 12 and 24 for the squares and
        // 0 and 15 for the dots, so the marker finder has to locate centres to within a fraction
        // of a pixel.
        Squares.push_back({ 95.3 + 63.1 * k, 380.4 - 12.0 * (k % 3) });
        Dots.push_back({ 110.6 + 61.7 * k, 150.2 + 15.0 * (k % 2) });
    }
    for (const TPointF& P : Squares)
        Synth::DrawMarker(I, P, 9.0, QColor(148, 103, 189), Synth::TShape::Square);
    for (const TPointF& P : Dots)
        Synth::DrawMarker(I, P, 9.0, QColor(139, 69, 19), Synth::TShape::Circle);
    ShowWith(I);
    const int Steps = History(*Form).count();
    QAction* All = nullptr;
    for (QAction* A : Menu(*Form, "hmData")->actions())
        if (A->objectName() == QLatin1String("aExtractAll"))
            All = A;
    ASSERT_NE(All, nullptr);
    All->trigger();
    ASSERT_EQ(Input().SeriesCount(), 5);
    // All five series come from a single history step.
    EXPECT_EQ(History(*Form).count(), Steps + 1);
    // Series are keyed by name. A duplicate name would collapse two series into one entry, and the
    // per-name counts would then fail.
    std::map<std::string, const TDataSet*> ByName;
    for (int i = 0; i < Input().SeriesCount(); ++i)
        ByName[Input().GetSeries(i)->Name] = Input().GetSeries(i);
    const std::pair<const char*, const Synth::TCurve*> Curves[]
        = { { "blue line", nullptr }, { "red line", &Rising }, { "black line", &Falling } };
    for (const auto& [Name, F] : Curves) {
        ASSERT_EQ(ByName.count(Name), 1u) << Name;
        const TDataSet& S = *ByName[Name];
        // Each line gives at least 450 points, and every point lies within one pixel of its curve
        // along the normal.
        EXPECT_GE(S.Points.size(), 450u) << Name;
        for (const TPointF& P : S.Points)
            ASSERT_LE(Synth::NormalDistance(F ? *F : Synth::TCurve(Curve), P), 1.0)
                << Name << " " << P.x << "," << P.y;
    }
    const std::pair<const char*, const std::vector<TPointF>*> Sets[]
        = { { "purple squares", &Squares }, { "brown circles", &Dots } };
    for (const auto& [Name, Truth] : Sets) {
        ASSERT_EQ(ByName.count(Name), 1u) << Name;
        const TDataSet& S = *ByName[Name];
        // Of the eight markers of each set, at least seven are found and none is added.
        EXPECT_GE(S.Points.size(), Truth->size() - 1) << Name;
        EXPECT_LE(S.Points.size(), Truth->size()) << Name;
        for (const TPointF& P : S.Points) {
            double Best = 1e9;
            for (const TPointF& T : *Truth)
                Best = std::min(Best, std::hypot(P.x - T.x, P.y - T.y));
            // Every centre found lies within half a pixel of a drawn one.
            EXPECT_LT(Best, 0.5) << Name;
        }
    }
    ASSERT_EQ(Doc(*Form).Recipes.size(), 5u);
    // Every recipe names one of the five series.
    for (const TRecipe& R : Doc(*Form).Recipes)
        EXPECT_EQ(ByName.count(R.Series), 1u) << R.Series;

    // Undo removes all five series and their recipes together, and redo restores them together.
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_TRUE(Doc(*Form).Recipes.empty());
    Act(*Form, "aRedo")->trigger();
    EXPECT_EQ(Input().SeriesCount(), 5);
    EXPECT_EQ(Doc(*Form).Recipes.size(), 5u);
}

TEST_F(ExtractPanelTest, AnotherPictureOrSessionClearsTheResult)
{
    ShowWith(Chart());
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    PickCurveColour(Panel);
    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    ASSERT_TRUE(Panel->btnAdd->isEnabled());
    ASSERT_FALSE(Panel->lblResult->text().isEmpty());

    // Another picture: no stale count, nothing to add.
    const QString Other = QDir(Dir.path()).filePath(QStringLiteral("other.png"));
    // A blank picture of the same size. Loading it must drop the found points and the result text.
    ASSERT_TRUE(Synth::Blank().save(Other));
    Script.AnswerFile(Other.toStdString());
    Act(*Form, "aLoadPic")->trigger();
    EXPECT_TRUE(Panel->lblResult->text().isEmpty()) << Panel->lblResult->text().toStdString();
    EXPECT_FALSE(Panel->btnAdd->isEnabled());
    EXPECT_FALSE(Form->Extraction->HasResult());

    // The same after another session is opened.
    Trigger(*Form, "aUndo");
    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    ASSERT_TRUE(Panel->btnAdd->isEnabled());
    const std::string Session = QDir(Dir.path()).filePath(QStringLiteral("s.phs")).toStdString();
    // The session is saved, then opened again; opening it clears the result just as a new picture
    // does.
    SaveAs(Session);
    Form->OpenSession(Session);
    EXPECT_TRUE(Panel->lblResult->text().isEmpty());
    EXPECT_FALSE(Panel->btnAdd->isEnabled());
}

TEST_F(ExtractPanelTest, ACurveAtAChosenNumberOfEvenlySpacedPoints)
{
    ShowWith(Chart());
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    PickCurveColour(Panel);
    // Points at 0 leaves the spacing to Step. Any positive count disables Step.
    EXPECT_EQ(Panel->edPoints->value(), 0);
    EXPECT_TRUE(Panel->edStep->isEnabled());
    Panel->edPoints->setValue(50);
    EXPECT_FALSE(Panel->edStep->isEnabled());
    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    const std::vector<TPointF> Points = Form->Extraction->Points();
    ASSERT_EQ(Points.size(), 50u);
    EXPECT_EQ(Panel->lblResult->text(), QStringLiteral("50 points found."));
    // Evenly spaced along the curve: the points are picked from the curve
    // read a pixel apart along x or y (up to 1.4 px along the curve), so
    // each step is within that of the mean (about 16 px).
    std::vector<double> Steps;
    // Distances between neighbouring points along the curve, compared with their mean.
    for (size_t i = 1; i < Points.size(); ++i)
        Steps.push_back(std::hypot(Points[i].x - Points[i - 1].x, Points[i].y - Points[i - 1].y));
    const double Mean = std::accumulate(Steps.begin(), Steps.end(), 0.0) / double(Steps.size());
    for (double S : Steps)
        EXPECT_NEAR(S, Mean, 1.5);
    // Each on the known curve.
    for (const TPointF& P : Points)
        EXPECT_NEAR(P.y, Curve(P.x), 1.5) << P.x;
    QTest::mouseClick(Panel->btnAdd, Qt::LeftButton);
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Count(), 50);
    ASSERT_EQ(Doc(*Form).Recipes.size(), 1u);
    // The recipe keeps the chosen count of 50.
    EXPECT_EQ(Doc(*Form).Recipes[0].Points, 50);
}

TEST_F(ExtractPanelTest, BothMenuItemsOpenTheOnePanelInTheirMode)
{
    // Uncalibrated, so the region is the whole picture until the calibration is made.
    ShowWith(Chart(), false);
    TExtractPanel* Panel = OpenFromDataMenu("aExtractMarkers");
    ASSERT_NE(Panel, nullptr);
    // Markers mode is index 1 and uses the maximum marker size, not Step.
    EXPECT_EQ(Panel->cbMode->currentIndex(), 1);
    EXPECT_EQ(Panel->windowTitle(), QStringLiteral("Extract Markers"));
    EXPECT_TRUE(Panel->edMaxSize->isEnabled());
    EXPECT_FALSE(Panel->edStep->isEnabled());
    EXPECT_TRUE(Panel->lblRegion->text().endsWith(QLatin1String("(whole picture)")));
    // Choosing the other item reuses the one panel and only switches its mode.
    EXPECT_EQ(OpenFromDataMenu("aExtractCurve"), Panel);
    EXPECT_EQ(Form->findChildren<TExtractPanel*>().size(), 1);
    EXPECT_EQ(Panel->cbMode->currentIndex(), 0);
    EXPECT_TRUE(Panel->edStep->isEnabled());
    // The calibration made later becomes the region the panel names.
    CalibrateSine();
    // The region label is updated later, not at once, so the test waits for it with qWaitFor.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Panel->lblRegion->text().endsWith(QLatin1String("(calibration)")); }));
    // The calibration rectangle from (60, 40) to (600, 440) inclusive is 541 by 401 pixels, the
    // same as TRect {60, 40, 601, 441} below.
    EXPECT_EQ(Panel->lblRegion->text(), QStringLiteral("60, 40, 541 x 401 px (calibration)"));
    // Closing the panel ends a pick in progress: presses are the mode's again.
    QTest::mouseClick(Panel->btnEyedropper, Qt::LeftButton);
    Panel->close();
    EXPECT_FALSE(Panel->btnEyedropper->isChecked());
    Act(*Form, "aModeGatherData")->trigger();
    PressPixel(100, 100);
    EXPECT_EQ(Input().SeriesCount(), 1);
}

TEST_F(ExtractPanelTest, EscapeEndsAPendingPickOrRegion)
{
    ShowWith(Chart());
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    // The region before the drag, which a cancelled drag must leave as it is.
    const TRect Before = Form->Extraction->Region();
    // A region drag under way is dropped whole: the old region stays.
    QTest::mouseClick(Panel->btnRegion, Qt::LeftButton);
    const TViewTransform& T = W<TPaintBoxWidget>(*Form, "pbDocument")->ViewTransform();
    // The press starts the drag. Escape ends it, so the later release at (350, 430) sets nothing.
    MouseAt(QEvent::MouseButtonPress, T.PictureToView({ 150, 50 }), Qt::LeftButton, Qt::LeftButton);
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Panel->btnRegion->isChecked());
    MouseAt(QEvent::MouseButtonRelease, T.PictureToView({ 350, 430 }), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Form->Extraction->Region(), Before);
    // A pending pick ends, and the next press gathers a point instead of picking.
    QTest::mouseClick(Panel->btnEyedropper, Qt::LeftButton);
    ASSERT_TRUE(Panel->btnEyedropper->isChecked());
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Panel->btnEyedropper->isChecked());
    const int Series = Input().SeriesCount();
    PressPixel(100, 100);
    ASSERT_EQ(Input().SeriesCount(), Series + 1);
    // The point lands exactly on the pressed picture pixel, with no snapping, and no colour was
    // picked.
    EXPECT_EQ(LastPoint(), (TPointF { 100, 100 }));
    EXPECT_FALSE(Form->Extraction->Settings().Color.has_value());
}

TEST_F(ExtractPanelTest, MaskFollowsTheZoom)
{
    ShowWith(Chart());
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    PickCurveColour(Panel);
    const double Cy = std::round(Curve(200));
    // At each zoom the mask is shown, hidden for a plain grab, then shown again so the next zoom
    // starts tinted.
    for (const double Zoom : { 0.5, 2.0, 4.0 }) {
        SCOPED_TRACE(Zoom);
        ASSERT_TRUE(ZoomByStepsTo(*Form, Zoom));
        QApplication::processEvents();
        const QImage Tinted = W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage();
        QTest::mouseClick(Panel->cbShowMask, Qt::LeftButton);
        QApplication::processEvents();
        const QImage Plain = W<TPaintBoxWidget>(*Form, "pbDocument")->grab().toImage();
        QTest::mouseClick(Panel->cbShowMask, Qt::LeftButton);
        const TViewTransform& T = W<TPaintBoxWidget>(*Form, "pbDocument")->ViewTransform();
        // Grabs are in view pixels, so the picture points are mapped through the current transform
        // before reading.
        const QPoint OnLine = T.PictureToView({ 200, Cy }).toPoint();
        const QPoint OffLine = T.PictureToView({ 200, Cy + 20 }).toPoint();
        EXPECT_NE(Tinted.pixel(OnLine), Plain.pixel(OnLine));
        EXPECT_EQ(Tinted.pixel(OffLine), Plain.pixel(OffLine));
    }
}

TEST_F(ExtractPanelTest, RegionDrawnByDraggingLimitsTheSearch)
{
    ShowWith(Chart());
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    PickCurveColour(Panel);
    QTest::mouseClick(Panel->btnRegion, Qt::LeftButton);
    const TViewTransform& T = W<TPaintBoxWidget>(*Form, "pbDocument")->ViewTransform();
    MouseAt(QEvent::MouseButtonPress, T.PictureToView({ 150, 50 }), Qt::LeftButton, Qt::LeftButton);
    MouseAt(QEvent::MouseMove, T.PictureToView({ 250, 300 }), Qt::NoButton, Qt::LeftButton);
    MouseAt(QEvent::MouseButtonRelease, T.PictureToView({ 350, 430 }), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(Panel->btnRegion->isChecked());
    // Pressed at (150, 50) and released at (350, 430). The rectangle's right and bottom lie one
    // past the released pixel: 351 and 431.
    EXPECT_EQ(Form->Extraction->Region(), (TRect { 150, 50, 351, 431 }));
    EXPECT_EQ(Input().SeriesCount(), 0);
    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    const std::vector<TPointF>& Found = Form->Extraction->Points();
    // 200 columns in the region, so at least 190 points, each within half a pixel of the region's
    // x bounds.
    ASSERT_GE(Found.size(), 190u);
    for (const TPointF& P : Found) {
        EXPECT_GE(P.x, 149.5);
        EXPECT_LE(P.x, 350.5);
    }
    QTest::mouseClick(Panel->btnDefaultRegion, Qt::LeftButton);
    // Default region goes back to the calibration rectangle.
    EXPECT_EQ(Form->Extraction->Region(), (TRect { 60, 40, 601, 441 }));
}

TEST_F(ExtractPanelTest, ShiftPressSnapsToThePickedColour)
{
    ShowWith(Chart());
    // Nothing picked yet: where pressed, and the status bar says why.
    const int x = 400, y = int(std::round(Curve(400))) - 6;
    PressPixel(x, y, Qt::ShiftModifier);
    EXPECT_EQ(LastPoint(), (TPointF { double(x), double(y) }));
    // Status bar panel 5 reports the snap, or why none took place.
    EXPECT_TRUE(PanelText(*Form, 5).contains(QLatin1String("No colour picked")));

    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    PickCurveColour(Panel);
    // Counted after the pick, which adds no point, so the three presses below must add exactly
    // three.
    const int Points = int(Input().GetSeries(0)->Points.size());

    struct TCase
    {
        double Zoom;
        Qt::KeyboardModifiers Mods;
        bool Snaps;
    };
    // 6 pixels above a line falling at a slope of 0.67: 5 picture pixels
    // from its centre, 5 screen pixels at 100 %, 20 at 400 %.
    for (const TCase C : { TCase { 1.0, Qt::ShiftModifier, true }, TCase { 1.0, Qt::NoModifier, false },
             TCase { 4.0, Qt::ShiftModifier, false } }) {
        SCOPED_TRACE(C.Zoom);
        ASSERT_TRUE(ZoomByStepsTo(*Form, C.Zoom));
        PressPixel(x, y, C.Mods);
        const TPointF P = LastPoint();
        if (C.Snaps) {
            // Snapped onto the line: within a quarter pixel of the curve along its normal.
            EXPECT_LE(Synth::NormalDistance(Curve, P), 0.25);
            EXPECT_TRUE(PanelText(*Form, 5).contains(QLatin1String("Snapped")));
        } else {
            // Zoomed in, a press falls on a part of the pixel.
            EXPECT_NEAR(P.x, x, 0.5 / C.Zoom);
            EXPECT_NEAR(P.y, y, 0.5 / C.Zoom);
        }
    }
    // The last press, at 400 %, was 20 screen pixels away, too far to snap, and the status bar
    // says so.
    EXPECT_TRUE(PanelText(*Form, 5).contains(QLatin1String("within reach")));
    EXPECT_EQ(int(Input().GetSeries(0)->Points.size()), Points + 3);
}

// Above the size worked on in the foreground.
QImage LargeChart()
{
    // 2400 by 1800 pixels. The line runs from x = 10.5 to 2390.5, about 2380 columns, hence at
    // least 2350 points below.
    QImage I(2400, 1800, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(QColor(0, 0, 230), 3.0));
    P.drawLine(QPointF(10.5, 900.5), QPointF(2390.5, 300.5));
    return I;
}

TEST_F(ExtractPanelTest, CancelOfABackgroundRunLeavesTheDocumentUnchanged)
{
    ShowWith(LargeChart(), false);
    TExtractPanel* Panel = OpenFromDataMenu("aExtractCurve");
    ASSERT_NE(Panel, nullptr);
    PickCurveColour(Panel);
    // Hold the worker at its first report until Cancel has been pressed.
    std::atomic<bool> Go { false };
    // The test thread presses Cancel while this hook spins, so the hook runs off the test thread.
    // Go is atomic because both threads touch it.
    Form->Extraction->OnWorkerProgress = [&Go] {
        while (!Go.load())
            std::this_thread::yield();
    };
    const int Steps = History(*Form).count();
    // The document's modified flag, which a cancelled run must leave as it was.
    const bool WasModified = Modified(*Form);
    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    ASSERT_TRUE(Form->Extraction->Running());
    EXPECT_TRUE(Panel->pbProgress->isVisible());
    EXPECT_TRUE(Panel->btnCancel->isVisible());
    EXPECT_FALSE(Panel->btnFind->isEnabled());
    // Cancel is pressed first, then the worker is released, so the run can only end as cancelled.
    QTest::mouseClick(Panel->btnCancel, Qt::LeftButton);
    Go = true;
    // Waits up to 60 s for the worker to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->Extraction->Running(); }, 60000));
    EXPECT_EQ(Panel->lblResult->text(), QStringLiteral("Cancelled; nothing was changed."));
    EXPECT_FALSE(Panel->btnAdd->isEnabled());
    EXPECT_FALSE(Panel->pbProgress->isVisible());
    EXPECT_EQ(History(*Form).count(), Steps);
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_EQ(Modified(*Form), WasModified);

    // Run to its end, the points can be added.
    Form->Extraction->OnWorkerProgress = nullptr;
    QTest::mouseClick(Panel->btnFind, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->Extraction->Running(); }, 120000));
    const size_t Found = Form->Extraction->Points().size();
    ASSERT_GE(Found, 2350u);
    QTest::mouseClick(Panel->btnAdd, Qt::LeftButton);
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Points.size(), Found);
}

// Extract All on a large picture shows its progress and can be cancelled;
// cancelled, it changes nothing.
TEST_F(ExtractPanelTest, ExtractAllShowsProgressAndCanBeCancelled)
{
    // The indicator shows at once, so Cancel is pressed while the work runs
    // however quick the machine is.
    SetBusyIndicatorDelay(0);
    // The destructor puts the delay back to 400 even when an assertion returns early.
    struct TRestore
    {
        ~TRestore() { SetBusyIndicatorDelay(400); }
    } Restore;
    ShowWith(LargeChart(), false);
    QAction* All = nullptr;
    for (QAction* A : Menu(*Form, "hmData")->actions())
        if (A->objectName() == QLatin1String("aExtractAll"))
            All = A;
    ASSERT_NE(All, nullptr);
    const int Steps = History(*Form).count();
    const bool WasModified = Modified(*Form);
    // Pressed once the indicator shows (the work is still going on then).
    int Shown = -1;
    bool Clicked = false;
    QTimer Watch;
    // Every 10 ms: once the dialog is visible, its value is recorded and Cancel is clicked, only
    // once. trigger() returns only when the work ends, so these ticks run while the work is still
    // going on.
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        auto* Dialog = Form->findChild<QProgressDialog*>(QStringLiteral("ExtractAllProgress"));
        if (Clicked || !Dialog || !Dialog->isVisible())
            return;
        Shown = Dialog->value();
        for (QPushButton* B : Dialog->findChildren<QPushButton*>())
            if (B->text() == QStringLiteral("Cancel")) {
                Clicked = true;
                QTest::mouseClick(B, Qt::LeftButton);
            }
    });
    Watch.start(10);
    All->trigger();
    Watch.stop();
    ASSERT_TRUE(Clicked) << "the progress indicator never showed";
    EXPECT_GE(Shown, 0);
    EXPECT_EQ(History(*Form).count(), Steps);
    EXPECT_EQ(Input().SeriesCount(), 0);
    EXPECT_EQ(Modified(*Form), WasModified);
    // After the run, the progress dialog is gone from the form.
    EXPECT_EQ(Form->findChild<QProgressDialog*>(QStringLiteral("ExtractAllProgress")), nullptr);

    // Not cancelled, it runs to its end: the line becomes a series.
    All->trigger();
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(History(*Form).count(), Steps + 1);
    EXPECT_GE(Input().GetSeries(0)->Points.size(), 2350u);
}

} // namespace
