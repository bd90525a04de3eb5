/*
 * Google Test suite that drives the coordinate-system editor dialog with synthesized mouse and key
 * events and checks what it shows and what it writes back to a TDataInput. Most tests share the
 * EditCSyst fixture, which calibrates an input to origin (100,400), X point (500,400), Y point
 * (100,100) and scales 10 and 3, attaches it to the dialog and opens it. The scripted prompter
 * supplies queued answers to the editor's error boxes and two-way questions and records what was
 * asked. Every edit follows the same path: a click on a value label opens the edit box, then Enter
 * commits or Escape cancels, as Type does. Further groups run the editor on a real main window to
 * check modified state and undo, with a real choice dialog to check window activation, and against
 * the drawn diagram to check label placement.
 */
#include "core/datainput.h"
#include "core/numtext.h"
#include "localeguard.h"
#include "mainwindow_fixture.h"
#include "scriptedprompter.h"
#include "ui/appinfo.h"
#include "ui/dialogs/choicedialog.h"
#include "ui/dialogs/coordsystemdiagram.h"
#include "ui/dialogs/coordsystemeditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Converts between the degrees the dialog shows and the radians kept in TDataInput::Alpha, as in
// Alpha * 180 / Pi.
constexpr double Pi = std::numbers::pi;
// The 32-bit edge at which far-away pixel sums and products are expected to stop.
constexpr int32_t MaxInt = std::numeric_limits<int32_t>::max();
// Suffix the dialog appends to every angle it shows; tests strip exactly Degree.size() bytes to
// read the number back.
const std::string Degree = "\xC2\xB0";

// Converts Qt text so gtest compares and prints it as plain std::string.
std::string S(const QString& Q)
{
    return Q.toStdString();
}

// Sets the input's five values without reports or change counts.
void Calibrate(TDataInput& I, TPoint O, TPoint X, TPoint Y, double SX, double SY)
{
    // Quiet is cleared again at the end, so setters called later report and count as usual.
    I.Quiet = true;
    I.SetOrigin(O);
    I.SetPointX(X);
    I.SetPointY(Y);
    I.SetScaleX(SX);
    I.SetScaleY(SY);
    I.Quiet = false;
}

void SendClick(QWidget* W)
{
    // Press and release at the widget's centre, delivered synchronously with sendEvent, so the
    // dialog has reacted by the time the call returns.
    const QPointF At(W->width() / 2.0, W->height() / 2.0);
    const QPointF Global = W->mapToGlobal(At);
    QMouseEvent Press(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
}

void SendKey(QWidget* W, int Key)
{
    // One key press and release with no modifiers; Return and Escape sent to ebEdit commit or
    // cancel an edit.
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
}

// Each test gets a fresh input calibrated as in SetUp, a dialog already open on it, and records of
// what the input raised.
class EditCSyst : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so the point locale is in
    // force before the dialog exists and stays until after it is gone.
    TLocaleGuard Locale { PointLocale() };
    // Holds queued answers and the log of every message and question raised (Asked, Messages());
    // answers must be queued before the action that needs them.
    TScriptedPrompter Script;
    TDataInput Input;
    TEditCSystDlg Dlg;
    // Counts OnChange calls; an accepted edit writes all five values and so adds five.
    int Changes = 0;
    // Text of every OnReport call; an empty list means the input raised no warning.
    std::vector<std::string> Reports;

    void SetUp() override
    {
        // X point 400 px right of the origin and Y point 300 px above it, so the axes are square;
        // calibrated before the hooks exist, so Changes starts at 0.
        Calibrate(Input, { 100, 400 }, { 500, 400 }, { 100, 100 }, 10, 3);
        Input.OnChange = [this](TObject*) { ++Changes; };
        Input.OnReport = [this](TObject*, const std::string& Text, TMsgKind, TMsgButtons, TModalResult&) {
            Reports.push_back(Text);
        };
        // SetInput comes before Execute, which shows the dialog with the input's values in its
        // labels.
        Dlg.SetInput(&Input);
        Dlg.Execute();
    }

    // Clicks the label, types Text over it and presses Enter.
    void Type(QLabel* Label, const std::string& Text)
    {
        SendClick(Label);
        // A click on a value label must open the edit box over it; otherwise the text below would
        // go to a box that is not in use.
        ASSERT_TRUE(Dlg.IsEditing());
        // setText replaces the whole contents, so the label text pre-filled in the box does not
        // matter.
        Dlg.ebEdit->setText(QString::fromStdString(Text));
        SendKey(Dlg.ebEdit, Qt::Key_Return);
    }

    // Value column of the Additional Information table; rows 0 to 4 are the X vector, distance x,
    // the Y vector, distance y and the alpha discrepancy.
    std::string Info(int Row) const { return S(Dlg.vleAdditional->item(Row, 1)->text()); }

    // Streams the coordinates, since a mismatch on a bare TPoint would print no numbers.
    void ExpectInput(TPoint O, TPoint X, TPoint Y, double SX, double SY) const
    {
        EXPECT_EQ(Input.Origin, O) << Input.Origin.x << "," << Input.Origin.y;
        EXPECT_EQ(Input.PointX, X) << Input.PointX.x << "," << Input.PointX.y;
        EXPECT_EQ(Input.PointY, Y) << Input.PointY.x << "," << Input.PointY.y;
        EXPECT_EQ(Input.ScaleX, SX);
        EXPECT_EQ(Input.ScaleY, SY);
        // The working copy and the input agree after every accepted change.
        EXPECT_EQ(Dlg.Origin, Input.Origin);
        EXPECT_EQ(Dlg.PointX, Input.PointX);
        EXPECT_EQ(Dlg.PointY, Input.PointY);
        EXPECT_EQ(Dlg.ScaleX, Input.ScaleX);
        EXPECT_EQ(Dlg.ScaleY, Input.ScaleY);
    }
};

} // namespace

TEST_F(EditCSyst, FormLayout)
{
    EXPECT_EQ(S(Dlg.windowTitle()), "Edit Coordinate System");
    EXPECT_EQ(Dlg.size(), QSize(513, 513));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(Dlg.minimumSize(), Dlg.maximumSize());
    // Non-modal: Execute returns while the dialog stays open, which is why every test can act on
    // it after calling Execute.
    EXPECT_FALSE(Dlg.isModal());
    EXPECT_EQ(Dlg.fldCSyst->geometry(), QRect(8, 8, 497, 497));
    EXPECT_EQ(Dlg.fldCSyst->frameShape(), QFrame::Box);
    EXPECT_EQ(Dlg.fldCSyst->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(Dlg.imgCSyst->parentWidget(), Dlg.fldCSyst);
    // The 480 px image sits 8 px inside the 497 px panel, leaving 497 - 488 = 9 px at the right
    // and bottom.
    EXPECT_EQ(Dlg.imgCSyst->geometry(), QRect(8, 8, 480, 480));
    const QImage Img = Dlg.imgCSyst->pixmap().toImage();
    EXPECT_EQ(Img.size(), QSize(480, 480));
    EXPECT_TRUE(Img.hasAlphaChannel());
    // The diagram is drawn on a clear background, so the panel's white shows through at the
    // corners.
    EXPECT_EQ(qAlpha(Img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(Img.pixel(479, 0)), 0);

    struct TLabelCase
    {
        QLabel* Label;
        QPoint At;
        int Tag;
        QColor Colour;
    };
    // Each value label's place in the panel, the Tag that tells the edit box which value it edits
    // (1 origin up to 6 angle), and its text colour; X point and distance x share one colour, Y
    // point and distance y another.
    const TLabelCase Labels[] = {
        { Dlg.lblOrigin, { 24, 400 }, 1, QColor(255, 0, 0) },
        { Dlg.lblPointX, { 360, 328 }, 2, QColor(0, 128, 255) },
        { Dlg.lblPointY, { 104, 192 }, 3, QColor(128, 0, 128) },
        { Dlg.lblDeltaX, { 248, 432 }, 4, QColor(0, 128, 255) },
        { Dlg.lblDeltaY, { 184, 280 }, 5, QColor(128, 0, 128) },
        { Dlg.lblAlpha, { 280, 344 }, 6, QColor(0, 128, 0) },
    };
    for (const TLabelCase& C : Labels) {
        SCOPED_TRACE(S(C.Label->objectName()));
        EXPECT_EQ(C.Label->parentWidget(), Dlg.fldCSyst);
        EXPECT_EQ(C.Label->pos(), C.At);
        EXPECT_EQ(TEditCSystDlg::Tag(C.Label), C.Tag);
        EXPECT_EQ(C.Label->palette().color(QPalette::WindowText), C.Colour);
        EXPECT_EQ(C.Label->font().pixelSize(), 16);
        // The I-beam cursor shows that a click on the label starts text editing.
        EXPECT_EQ(C.Label->cursor().shape(), Qt::IBeamCursor);
        // Sized to the text.
        EXPECT_EQ(C.Label->size(), C.Label->sizeHint());
    }

    EXPECT_EQ(S(Dlg.lblAdditional->text()), "Additional Information:");
    EXPECT_EQ(Dlg.lblAdditional->pos(), QPoint(208, 8));
    QTableWidget* V = Dlg.vleAdditional;
    EXPECT_EQ(V->geometry(), QRect(208, 32, 281, 137));
    EXPECT_EQ(V->font().pixelSize(), 13);
    EXPECT_EQ(V->columnCount(), 2);
    EXPECT_EQ(S(V->horizontalHeaderItem(0)->text()), "Parameter");
    EXPECT_EQ(S(V->horizontalHeaderItem(1)->text()), "Value");
    EXPECT_EQ(V->columnWidth(0), 150);
    EXPECT_EQ(V->columnWidth(1), 125);
    EXPECT_TRUE(V->showGrid());
    // The table is read-only; values change only through the labels.
    EXPECT_EQ(V->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(V->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    EXPECT_FALSE(Dlg.IsEditing());
    // The box's size is fixed before any edit starts and does not follow a label's size.
    EXPECT_EQ(Dlg.ebEdit->size(), QSize(145, 25));
    EXPECT_FALSE(Dlg.ebEdit->hasFrame());
}

TEST_F(EditCSyst, ShowsTheValuesOfTheInput)
{
    EXPECT_TRUE(Dlg.isVisible());
    EXPECT_EQ(S(Dlg.lblOrigin->text()), "(100,400)");
    EXPECT_EQ(S(Dlg.lblPointX->text()), "(500,400)");
    EXPECT_EQ(S(Dlg.lblPointY->text()), "(100,100)");
    EXPECT_EQ(S(Dlg.lblDeltaX->text()), "10");
    EXPECT_EQ(S(Dlg.lblDeltaY->text()), "3");
    // A square system has alpha 0, shown with four decimals.
    EXPECT_EQ(S(Dlg.lblAlpha->text()), "0.0000" + Degree);

    const char* Keys[]
        = { "Origin --> Point X", "Distance x", "Origin --> Point Y", "Distance y", "Alpha Discrepancy" };
    // Each vector is a point minus the origin: (500-100, 400-400) = (400,0) and (100-100, 100-400)
    // = (0,-300); each distance is the length of its vector.
    const std::string Values[] = { "(400px,0px)", "400px", "(0px,-300px)", "300px", "0.0000" + Degree };
    ASSERT_EQ(Dlg.vleAdditional->rowCount(), 5);
    for (int Row = 0; Row < 5; ++Row) {
        EXPECT_EQ(S(Dlg.vleAdditional->item(Row, 0)->text()), Keys[Row]);
        EXPECT_EQ(Info(Row), Values[Row]);
    }
    // Opening writes nothing back.
    EXPECT_EQ(Changes, 0);
}

TEST_F(EditCSyst, TextsFollowTheLocale)
{
    // Stacks on the fixture's point-locale guard and is undone when this test ends.
    TLocaleGuard Comma(CommaLocale());
    // X vector (1000,-577) has length sqrt(1000000 + 332929) = sqrt(1332929) ≈ 1154.5, shown
    // rounded as 1155px; 2.5 and 1E-5 test the decimal comma and the exponent form.
    Calibrate(Input, { 0, 0 }, { 1000, -577 }, { 3, -10 }, 2.5, 1E-5);
    Dlg.Execute();
    EXPECT_EQ(S(Dlg.lblDeltaX->text()), "2,5");
    EXPECT_EQ(S(Dlg.lblDeltaY->text()), "1E-5");
    // Alpha comes from the slanted X axis, so the expected text is built with the same fixed-point
    // formatter instead of being written out.
    EXPECT_EQ(S(Dlg.lblAlpha->text()), FixedText(Input.Alpha * 180 / Pi, 4) + Degree);
    EXPECT_NE(Dlg.lblAlpha->text().indexOf(QLatin1Char(',')), -1);
    EXPECT_EQ(Info(1), "1155px");

    // A number with the other separator does not convert, and says so.
    Script.AnswerMessage(TModalResult::OK);
    // The queued OK answers the error box for 0.5; the queued true answers the question raised
    // once 0,5 is accepted, setting the y value alone.
    Script.AnswerChoice(true);
    Type(Dlg.lblDeltaY, "0.5");
    // A refused text keeps the box open with its text, so it can be corrected in place.
    EXPECT_TRUE(Dlg.IsEditing());
    EXPECT_EQ(Script.Messages(), std::vector<std::string> { "0.5 is no valid floating point value!" });
    Dlg.ebEdit->setText(QStringLiteral("0,5"));
    SendKey(Dlg.ebEdit, Qt::Key_Return);
    EXPECT_FALSE(Dlg.IsEditing());
    EXPECT_EQ(Input.ScaleY, 0.5);
}

TEST_F(EditCSyst, EditOperations)
{
    struct TCase
    {
        const char* Name;
        // Pointer to member, so each case can name which of the dialog's labels to click.
        QLabel* TEditCSystDlg::*Label;
        const char* Text;
        std::optional<std::optional<bool>> Answer; // none: no question; inner none: Cancel
        const char* Caption;
        TPoint O, X, Y;
        double SX, SY;
    };
    // An engaged outer optional holding this empty inner one means that a question is expected and
    // is answered with Cancel.
    const std::optional<bool> Cancel;
    // Answer true applies the value to that one point or axis, false moves or rescales the rest
    // with it. Shift example: origin (100,400) to (150,420) adds (50,20) to both axis points,
    // giving (550,420) and (150,120). Spaces around the numbers and the comma are accepted in a
    // pixel pair. Point X, point Y and the angle raise no question.
    const TCase Cases[] = {
        { "origin alone", &TEditCSystDlg::lblOrigin, "(150,420)", std::optional<bool>(true), "Set Origin",
            { 150, 420 }, { 500, 400 }, { 100, 100 }, 10, 3 },
        { "origin shifts all", &TEditCSystDlg::lblOrigin, " ( 150 , 420 ) ", std::optional<bool>(false),
            "Set Origin", { 150, 420 }, { 550, 420 }, { 150, 120 }, 10, 3 },
        { "origin cancelled", &TEditCSystDlg::lblOrigin, "(150,420)", Cancel, "Set Origin", { 100, 400 },
            { 500, 400 }, { 100, 100 }, 10, 3 },
        { "point X", &TEditCSystDlg::lblPointX, "(480,-20)", std::nullopt, "", { 100, 400 }, { 480, -20 },
            { 100, 100 }, 10, 3 },
        { "point Y", &TEditCSystDlg::lblPointY, "(90,50)", std::nullopt, "", { 100, 400 }, { 500, 400 },
            { 90, 50 }, 10, 3 },
        { "x value alone", &TEditCSystDlg::lblDeltaX, "2", std::optional<bool>(true), "Set x axis scale",
            { 100, 400 }, { 500, 400 }, { 100, 100 }, 2, 3 },
        // d = 2 x |Y - O| = 600 along the X axis.
        { "x value scales by y", &TEditCSystDlg::lblDeltaX, "2", std::optional<bool>(false),
            "Set x axis scale", { 100, 400 }, { 700, 400 }, { 100, 100 }, 2, 3 },
        { "x value cancelled", &TEditCSystDlg::lblDeltaX, "2", Cancel, "Set x axis scale", { 100, 400 },
            { 500, 400 }, { 100, 100 }, 10, 3 },
        { "y value alone", &TEditCSystDlg::lblDeltaY, "0.5", std::optional<bool>(true), "Set y axis scale",
            { 100, 400 }, { 500, 400 }, { 100, 100 }, 10, 0.5 },
        // d = 0.5 x |X - O| = 200 square to the X axis.
        { "y value scales by x", &TEditCSystDlg::lblDeltaY, "0.5", std::optional<bool>(false),
            "Set y axis scale", { 100, 400 }, { 500, 400 }, { 100, 200 }, 10, 0.5 },
        // r1 400, r2 300: X = (100 + 346.41, 400 - 200), Y = (100 - 150, 400 - 259.81).
        { "angle in degrees", &TEditCSystDlg::lblAlpha, "30", std::nullopt, "", { 100, 400 }, { 446, 200 },
            { -50, 140 }, 10, 3 },
        // X = (100 + 351.03, 400 - 191.77), Y = (100 - 143.83, 400 - 263.28).
        { "angle in radians", &TEditCSystDlg::lblAlpha, "0.5rad", std::nullopt, "", { 100, 400 },
            { 451, 208 }, { -44, 137 }, 10, 3 },
        { "angle in multiples of pi", &TEditCSystDlg::lblAlpha, "0.5pi", std::nullopt, "", { 100, 400 },
            { 100, 0 }, { -200, 400 }, 10, 3 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Calibrate(Input, { 100, 400 }, { 500, 400 }, { 100, 100 }, 10, 3);
        Dlg.Execute();
        // Reset after Execute, so only the edit itself is counted.
        Changes = 0;
        Script.Asked.clear();
        if (C.Answer)
            Script.AnswerChoice(*C.Answer);
        Type(Dlg.*C.Label, C.Text);
        EXPECT_FALSE(Dlg.IsEditing());
        ExpectInput(C.O, C.X, C.Y, C.SX, C.SY);
        ASSERT_EQ(Script.Asked.size(), C.Answer ? 1u : 0u);
        if (C.Answer) {
            EXPECT_EQ(Script.Asked[0].Caption, C.Caption);
            EXPECT_EQ(Script.Asked[0].Default, "A"); // the first answer pre-checked
        }
        // Accepted when no question is asked, or when the question got an answer instead of
        // Cancel.
        const bool Accepted = !C.Answer || C.Answer->has_value();
        // Every accepted change writes all five values; a cancelled one nothing.
        EXPECT_EQ(Changes, Accepted ? 5 : 0);
        // Quiet must be false again after every write, whether accepted or cancelled.
        EXPECT_FALSE(Input.Quiet);
        EXPECT_TRUE(Reports.empty());
        // The labels are rebuilt from the resulting values and show them as (x,y) with no spaces.
        EXPECT_EQ(S(Dlg.lblOrigin->text()), "(" + std::to_string(C.O.x) + "," + std::to_string(C.O.y) + ")");
        EXPECT_EQ(S(Dlg.lblPointX->text()), "(" + std::to_string(C.X.x) + "," + std::to_string(C.X.y) + ")");
    }
}

TEST_F(EditCSyst, QuestionTexts)
{
    // One true answer for each of the three questions the edits below raise.
    Script.AnswerChoice(true);
    Script.AnswerChoice(true);
    Script.AnswerChoice(true);
    Type(Dlg.lblOrigin, "(1,2)");
    Type(Dlg.lblDeltaX, "1");
    Type(Dlg.lblDeltaY, "1");
    ASSERT_EQ(Script.Asked.size(), 3u);
    const auto& A = Script.Asked;
    EXPECT_EQ(A[0].Text, "Use the new coordinates to...");
    EXPECT_EQ(A[0].AnswerA, "... set the origin individually");
    EXPECT_EQ(A[0].AnswerB, "... shift the whole coordinate system");
    EXPECT_EQ(A[1].Text, "Use the scaling value...");
    EXPECT_EQ(A[1].AnswerA, "...to set the value at the x axis");
    EXPECT_EQ(A[1].AnswerB, "...to scale the x axis according to the y axis");
    EXPECT_EQ(A[2].Caption, "Set y axis scale");
    EXPECT_EQ(A[2].Text, "Use the scaling value...");
    EXPECT_EQ(A[2].AnswerA, "...to set the value at the y axis");
    EXPECT_EQ(A[2].AnswerB, "...to scale the y axis according to the x axis");
}

TEST_F(EditCSyst, OriginShiftKeepsBothDistances)
{
    // A slanted calibration, so the shift is not along an axis.
    Calibrate(Input, { 120, 380 }, { 517, 331 }, { 80, 91 }, 10, 3);
    Dlg.Execute();
    const std::string Before[] = { Info(0), Info(1), Info(2), Info(3) };
    Script.AnswerChoice(false);
    Type(Dlg.lblOrigin, "(100, 200)");
    // Shift by (100-120, 200-380) = (-20,-180): X (517,331) becomes (497,151), Y (80,91) becomes
    // (60,-89).
    ExpectInput({ 100, 200 }, { 497, 151 }, { 60, -89 }, 10, 3);
    // Rows 0 to 3 depend only on the points minus the origin, which a shift leaves unchanged.
    for (int Row = 0; Row < 4; ++Row)
        EXPECT_EQ(Info(Row), Before[Row]) << Row;
}

TEST_F(EditCSyst, AngleTurnsBothAxes)
{
    struct TCase
    {
        const char* Text;
        double Radians;
    };
    // A plain number is read as degrees; the rad suffix in either case as radians.
    for (const TCase& C : { TCase { "30", Pi / 6 }, TCase { "0.5rad", 0.5 },
             TCase { "-12.5\xC2\xB0", -12.5 * Pi / 180 }, TCase { "1RAD", 1.0 } }) {
        SCOPED_TRACE(C.Text);
        Calibrate(Input, { 100, 400 }, { 500, 400 }, { 100, 100 }, 10, 3);
        Dlg.Execute();
        Type(Dlg.lblAlpha, C.Text);
        // Up to the rounding of the new points to pixels.
        EXPECT_NEAR(Input.Alpha, C.Radians, 0.003);
        const std::string Label = S(Dlg.lblAlpha->text());
        ASSERT_TRUE(Label.ends_with(Degree));
        double Shown = 0;
        ASSERT_TRUE(TryNumberText(Label.substr(0, Label.size() - Degree.size()), Shown)) << Label;
        // The label shows the angle recomputed from the stored, rounded points, not the typed
        // value, so it is matched against Input.Alpha.
        EXPECT_EQ(Label, FixedText(Input.Alpha * 180 / Pi, 4) + Degree);
        EXPECT_NEAR(Shown, C.Radians * 180 / Pi, 0.2);
        const std::string Row = Info(4);
        double Discrepancy = 99;
        ASSERT_TRUE(TryNumberText(Row.substr(0, Row.size() - Degree.size()), Discrepancy)) << Row;
        // Both axes turn by the same angle, so they stay square and the discrepancy row stays near
        // 0.
        EXPECT_NEAR(Discrepancy, 0.0, 0.2);
        // Distances kept up to rounding.
        EXPECT_NEAR(std::hypot(Input.PointX.x - 100, Input.PointX.y - 400), 400, 0.71);
        EXPECT_NEAR(std::hypot(Input.PointY.x - 100, Input.PointY.y - 400), 300, 0.71);
    }
}

TEST_F(EditCSyst, ScaleByTheOtherAxisOnADegenerateAxisIsQuiet)
{
    // The Y point on the origin: d is 0 and the X point lands on the origin,
    // a calibration that would otherwise raise the Delta X error.
    Calibrate(Input, { 100, 400 }, { 500, 400 }, { 100, 400 }, 10, 3);
    Dlg.Execute();
    Script.AnswerChoice(false);
    Type(Dlg.lblDeltaX, "5");
    // All three points now sit on the origin, yet the scale 5 is still stored.
    ExpectInput({ 100, 400 }, { 100, 400 }, { 100, 400 }, 5, 3);
    EXPECT_TRUE(Reports.empty());
    EXPECT_TRUE(Script.Messages().empty());
    EXPECT_FALSE(Input.Quiet);
    EXPECT_EQ(Info(1), "0px");
}

TEST_F(EditCSyst, RoundsHalvesToEven)
{
    struct TCase
    {
        const char* Text;
        int32_t X;
    };
    // |Y - O| = 2, so d = 2v lands on halves.
    for (const TCase& C : { TCase { "1.25", 102 }, TCase { "1.75", 104 }, TCase { "-1.25", 98 },
             TCase { "-0.75", 98 }, TCase { "0.2", 100 } }) {
        SCOPED_TRACE(C.Text);
        // Y point two pixels above the origin.
        Calibrate(Input, { 100, 400 }, { 500, 400 }, { 100, 398 }, 10, 3);
        Dlg.Execute();
        Script.AnswerChoice(false);
        Type(Dlg.lblDeltaX, C.Text);
        // Worked: 1.25 gives d 2.5, which rounds to 2; 1.75 gives 3.5 to 4; -1.25 gives -2.5 to
        // -2; -0.75 gives -1.5 to -2; 0.2 gives 0.4 to 0; each is added to the origin's x of 100.
        EXPECT_EQ(Input.PointX, (TPoint { C.X, 400 }));
    }
}

TEST_F(EditCSyst, IncompleteSystemUsesAZeroAngle)
{
    // Only origin and Y point are set; X point and both scales keep their defaults.
    TDataInput Fresh;
    Fresh.SetOrigin({ 10, 20 });
    Fresh.SetPointY({ 10, -80 });
    ASSERT_FALSE(Fresh.IsComplete());
    Dlg.SetInput(&Fresh);
    Dlg.Execute();
    // The unset X point shows as (0,0).
    EXPECT_EQ(S(Dlg.lblPointX->text()), "(0,0)");
    Script.AnswerChoice(false);
    Type(Dlg.lblDeltaX, "2");
    // Scaling by the other axis with angle 0: |Y - O| = 100, so d = 2 x 100 = 200 along +x from
    // (10,20), giving (210,20).
    EXPECT_EQ(Fresh.PointX, (TPoint { 210, 20 }));
    EXPECT_EQ(Fresh.ScaleX, 2);
    // ScaleY keeps its default 0, yet is still written.
    EXPECT_EQ(Fresh.ScaleY, 0);
    // Every value is written, so the system now counts as complete.
    EXPECT_TRUE(Fresh.IsComplete());
    // Re-attaches the fixture's input before Fresh goes out of scope, so the dialog is not left
    // pointing at a destroyed object.
    Dlg.SetInput(&Input);
}

TEST_F(EditCSyst, UnparsableTextKeepsTheBoxOpenAndSaysWhy)
{
    struct TCase
    {
        QLabel* TEditCSystDlg::*Label;
        const char* Text;
        const char* Message;
    };
    // Refused: letters, a px suffix or a fraction in a pixel pair; NaN and an exponent too large
    // for a double; an angle text with a trailing space; 1e308 times pi, which exceeds the largest
    // double; and a comma instead of a semicolon between the origin values under the point locale.
    const TCase Cases[] = {
        { &TEditCSystDlg::lblOrigin, "abc", "abc is no valid pixel position, such as (12,5)!" },
        { &TEditCSystDlg::lblPointX, "(10px,20px)",
            "(10px,20px) is no valid pixel position, such as (12,5)!" },
        { &TEditCSystDlg::lblPointY, "(1.5,2)", "(1.5,2) is no valid pixel position, such as (12,5)!" },
        { &TEditCSystDlg::lblDeltaX, "NAN", "NAN is no valid floating point value!" },
        { &TEditCSystDlg::lblDeltaY, "1e999", "1e999 is no valid floating point value!" },
        { &TEditCSystDlg::lblAlpha, "30\xC2\xB0 ", "30\xC2\xB0  is no valid angle!" },
        { &TEditCSystDlg::lblAlpha, "1e308pi", "1e308pi is no valid angle!" },
        { &TEditCSystDlg::lblOriginValue, "1,5",
            "1,5 are no valid values: type the x and the y value with a semicolon between, such as 1; 0.5!" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        QLabel* Label = Dlg.*C.Label;
        Script.Asked.clear();
        // One OK per case, for that case's error box.
        Script.AnswerMessage(TModalResult::OK);
        Type(Label, C.Text);
        EXPECT_TRUE(Dlg.IsEditing());
        EXPECT_EQ(S(Dlg.ebEdit->text()), C.Text);
        EXPECT_EQ(Dlg.ebEdit->pos(), Label->pos());
        ASSERT_EQ(Script.Asked.size(), 1u);
        EXPECT_EQ(Script.Asked[0].Text, C.Message);
        EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Error);
        EXPECT_EQ(Script.Asked[0].Buttons, TMsgButtons(mbOK));
        ExpectInput({ 100, 400 }, { 500, 400 }, { 100, 100 }, 10, 3);
        // Escape drops the refused text and closes the box without closing the dialog.
        SendKey(Dlg.ebEdit, Qt::Key_Escape);
        EXPECT_FALSE(Dlg.IsEditing());
        EXPECT_TRUE(Dlg.isVisible());
    }
    // No case changed the input.
    EXPECT_EQ(Changes, 0);
}

TEST_F(EditCSyst, OriginValuesAxisKindsAndMapping)
{
    // The fixture's input starts with origin values 0; 0, linear axes and the first mapping.
    EXPECT_EQ(S(Dlg.lblOriginValue->text()), "0; 0");
    EXPECT_FALSE(Dlg.cbLogX->isChecked());
    EXPECT_FALSE(Dlg.cbLogY->isChecked());
    EXPECT_EQ(Dlg.cbMapping->currentIndex(), 0);

    // The origin may carry any values: a typed pair goes straight to the input.
    Type(Dlg.lblOriginValue, " ( 1 ; 0.001 ) ");
    EXPECT_FALSE(Dlg.IsEditing());
    // Spaces and parentheses around the pair are accepted; the label shows the pair back without
    // them.
    EXPECT_EQ(Input.OriginValueX, 1.0);
    EXPECT_EQ(Input.OriginValueY, 0.001);
    EXPECT_EQ(S(Dlg.lblOriginValue->text()), "1; 0.001");
    // (300, 250): half the X axis from 1 to 10, half the Y axis from 0.001 to 3.
    EXPECT_DOUBLE_EQ(Input.PixelToValue(TPoint { 300, 250 }).x, 5.5);

    // X from 1 to 10 can be logarithmic: half way is 10^0.5.
    Dlg.cbLogX->click();
    EXPECT_EQ(Input.KindX, TAxisKind::Log10);
    // Log: 10^(log10 1 + 0.5 x (log10 10 - log10 1)) = 10^0.5, allowed 1e-14 for rounding.
    EXPECT_NEAR(Input.PixelToValue(TPoint { 300, 250 }).x, std::sqrt(10.0), 1e-14);
    // Y from 0.001 to 3 too.
    Dlg.cbLogY->click();
    EXPECT_EQ(Input.KindY, TAxisKind::Log10);
    // Both log axes were accepted without any message, as 1, 0.001 and both scales are above 0.
    EXPECT_TRUE(Script.Asked.empty());

    // A value a log axis cannot take is refused, naming the axis and the value.
    Script.AnswerMessage(TModalResult::OK);
    // -10 at the X axis point is refused while X is logarithmic, and ScaleX keeps 10.
    Type(Dlg.lblDeltaX, "-10");
    EXPECT_TRUE(Dlg.IsEditing());
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_EQ(Script.Messages()[0],
        "A logarithmic X axis needs a value greater than 0 at its axis point, not -10.");
    EXPECT_EQ(Input.ScaleX, 10.0);
    SendKey(Dlg.ebEdit, Qt::Key_Escape);
    Script.AnswerMessage(TModalResult::OK);
    // An X origin value of 0 is refused in the same way, and OriginValueX stays 1.
    Type(Dlg.lblOriginValue, "0; 0.001");
    EXPECT_EQ(Script.Messages().back(), "A logarithmic X axis needs an origin value greater than 0, not 0.");
    EXPECT_EQ(Input.OriginValueX, 1.0);
    SendKey(Dlg.ebEdit, Qt::Key_Escape);

    // The skewed mapping from the list.
    Dlg.cbMapping->setCurrentIndex(1);
    EXPECT_EQ(Input.Mapping, TMapping::Affine);
    Dlg.cbMapping->setCurrentIndex(0);
    EXPECT_EQ(Input.Mapping, TMapping::Turned);
}

TEST_F(EditCSyst, ALogAxisItsValuesCannotTakeIsRefused)
{
    // The origin's value 0 on both axes: no log axis.
    Script.AnswerMessage(TModalResult::OK);
    // The refused click is undone: the box ends unchecked and the input keeps a linear Y axis.
    Dlg.cbLogY->click();
    EXPECT_EQ(Script.Messages(),
        std::vector<std::string> { "A logarithmic Y axis needs an origin value greater than 0, not 0." });
    EXPECT_FALSE(Dlg.cbLogY->isChecked());
    EXPECT_EQ(Input.KindY, TAxisKind::Linear);
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(Dlg.isVisible());
}

TEST_F(EditCSyst, ShowsTheInputsValuesKindsAndMappingWhenOpened)
{
    // Set straight on the input before Execute; ScaleX 2000 above origin value 2 keeps a
    // logarithmic X axis valid.
    Input.SetOriginValues(2, 1990);
    Input.SetScaleX(2000);
    Input.SetAxisKinds(TAxisKind::Log10, TAxisKind::Linear);
    Input.SetMapping(TMapping::Affine);
    Dlg.Execute();
    EXPECT_EQ(S(Dlg.lblOriginValue->text()), "2; 1990");
    EXPECT_TRUE(Dlg.cbLogX->isChecked());
    EXPECT_FALSE(Dlg.cbLogY->isChecked());
    EXPECT_EQ(Dlg.cbMapping->currentIndex(), 1);
    // KindX is the dialog's own copy, loaded by Execute together with the controls.
    EXPECT_EQ(Dlg.KindX, TAxisKind::Log10);
}

TEST_F(EditCSyst, EditBoxTakesTheLabelsPlaceAndLook)
{
    SendClick(Dlg.lblPointY);
    ASSERT_TRUE(Dlg.IsEditing());
    EXPECT_EQ(Dlg.ebEdit->pos(), Dlg.lblPointY->pos());
    EXPECT_EQ(Dlg.ebEdit->size(), QSize(145, 25));
    // The box takes the label's tag, which tells Enter which value is being edited.
    EXPECT_EQ(TEditCSystDlg::Tag(Dlg.ebEdit), 3);
    EXPECT_EQ(S(Dlg.ebEdit->text()), "(100,100)");
    // All text selected, so typing replaces it.
    EXPECT_EQ(Dlg.ebEdit->selectedText(), Dlg.ebEdit->text());
    EXPECT_EQ(Dlg.ebEdit->font(), Dlg.lblPointY->font());
    // The box's text colour is the label's WindowText colour.
    EXPECT_EQ(Dlg.ebEdit->palette().color(QPalette::Text), QColor(128, 0, 128));
    EXPECT_EQ(Dlg.focusWidget(), Dlg.ebEdit);
    // Other keys are the edit box's own.
    SendKey(Dlg.ebEdit, Qt::Key_End);
    SendKey(Dlg.ebEdit, Qt::Key_Backspace);
    EXPECT_EQ(S(Dlg.ebEdit->text()), "(100,100");
    EXPECT_TRUE(Dlg.IsEditing());

    // Over the label by the panel's right edge the box keeps its size, and
    // the panel's border line stays whole beside it.
    Dlg.CancelEdit();
    SendClick(Dlg.lblPointX);
    ASSERT_TRUE(Dlg.IsEditing());
    ASSERT_EQ(Dlg.ebEdit->geometry(), QRect(Dlg.lblPointX->pos(), QSize(145, 25)));
    // Worked: lblPointX at x 360 with width 145 ends at column 504, past the panel's last column
    // 496.
    ASSERT_GT(Dlg.ebEdit->geometry().right(), Dlg.fldCSyst->width() - 1);
    const QImage Panel = Dlg.fldCSyst->grab().toImage();
    const int Edge = Dlg.fldCSyst->width() - 1;
    // Border colour sampled at mid-height, away from the box; it must differ from the panel's
    // white fill.
    const QColor Border = Panel.pixelColor(Edge, Dlg.fldCSyst->height() / 2);
    ASSERT_NE(Border, QColor(Qt::white));
    // Every row beside the box still shows the border colour, so nothing of the box covers the
    // frame at that column.
    for (int y = Dlg.ebEdit->y(); y <= Dlg.ebEdit->geometry().bottom(); ++y)
        ASSERT_EQ(Panel.pixelColor(Edge, y), Border) << y;
}

TEST_F(EditCSyst, SecondLabelCommitsTheFirst)
{
    // Unparsable: the box stays on the first label, after saying why.
    SendClick(Dlg.lblOrigin);
    Dlg.ebEdit->setText(QStringLiteral("abc"));
    Script.AnswerMessage(TModalResult::OK);
    // A click on another label while editing first tries to commit the open text.
    SendClick(Dlg.lblDeltaX);
    EXPECT_EQ(
        Script.Messages(), std::vector<std::string> { "abc is no valid pixel position, such as (12,5)!" });
    EXPECT_TRUE(Dlg.IsEditing());
    // Tag 1 is the origin: the box did not move.
    EXPECT_EQ(TEditCSystDlg::Tag(Dlg.ebEdit), 1);
    EXPECT_EQ(Dlg.ebEdit->pos(), Dlg.lblOrigin->pos());
    EXPECT_EQ(S(Dlg.ebEdit->text()), "abc");
    EXPECT_EQ(Changes, 0);

    // Parsable: applied, and the box moves on to the second label.
    Dlg.CancelEdit();
    SendClick(Dlg.lblPointX);
    Dlg.ebEdit->setText(QStringLiteral("(510,390)"));
    // The valid text (510,390) is written before the box reopens over distance x with its current
    // value 10.
    SendClick(Dlg.lblDeltaX);
    EXPECT_EQ(Input.PointX, (TPoint { 510, 390 }));
    EXPECT_TRUE(Dlg.IsEditing());
    EXPECT_EQ(TEditCSystDlg::Tag(Dlg.ebEdit), 4);
    EXPECT_EQ(Dlg.ebEdit->pos(), Dlg.lblDeltaX->pos());
    EXPECT_EQ(S(Dlg.ebEdit->text()), "10");
}

namespace {

// The editor on the document of a real main window, as the program has it.
class EditCSystOnTheMainWindow : public MainWindowTest
{
};

} // namespace

TEST_F(EditCSystOnTheMainWindow, OnlyAcceptedEditsMarkTheDocumentModified)
{
    // The fixture's own Calibrate, which takes no arguments, not the helper above.
    Calibrate();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // Saving gives a clean baseline, so later checks can see whether an edit sets the modified
    // flag.
    SaveAs(Dir.filePath(QStringLiteral("calibrated.phs")).toStdString());
    ASSERT_FALSE(Modified(*Form));
    // The program's one editor, opened from the window's action.
    TEditCSystDlg Dlg;
    EditCSystDlg = &Dlg;
    // Forget is declared after Dlg, so it is destroyed first and clears the global pointer before
    // Dlg goes away, also when an ASSERT ends the test early.
    const struct TForget
    {
        ~TForget() { EditCSystDlg = nullptr; }
    } Forget;
    Trigger(*Form, "aEditCSyst");
    // The document is as saved: not modified, the first status panel says Saved, and the input
    // keeps origin (100,400) and ScaleX 10.
    auto Unmodified = [this] {
        EXPECT_FALSE(Modified(*Form));
        EXPECT_EQ(S(Panel(*Form, 0)->text()), "Saved");
        EXPECT_EQ(Input().Origin, (TPoint { 100, 400 }));
        EXPECT_EQ(Input().ScaleX, 10);
    };

    // Escape over a parsable text.
    SendClick(Dlg.lblDeltaX);
    Dlg.ebEdit->setText(QStringLiteral("7"));
    SendKey(Dlg.ebEdit, Qt::Key_Escape);
    EXPECT_FALSE(Dlg.IsEditing());
    Unmodified();

    // Enter over an unparsable text (the message that says so), then Escape.
    SendClick(Dlg.lblOrigin);
    Dlg.ebEdit->setText(QStringLiteral("abc"));
    Script.AnswerMessage(TModalResult::OK);
    SendKey(Dlg.ebEdit, Qt::Key_Return);
    EXPECT_TRUE(Dlg.IsEditing());
    SendKey(Dlg.ebEdit, Qt::Key_Escape);
    Unmodified();

    // A cancelled question closes the box and leaves the dialog open.
    Script.AnswerChoice(std::nullopt);
    SendClick(Dlg.lblDeltaX);
    Dlg.ebEdit->setText(QStringLiteral("7"));
    SendKey(Dlg.ebEdit, Qt::Key_Return);
    EXPECT_FALSE(Dlg.IsEditing());
    EXPECT_TRUE(Dlg.isVisible());
    Unmodified();

    // The same values again still count as a change.
    SendClick(Dlg.lblPointX);
    ASSERT_EQ(S(Dlg.ebEdit->text()), "(500,400)");
    // Enter on the unchanged text still commits.
    SendKey(Dlg.ebEdit, Qt::Key_Return);
    EXPECT_FALSE(Dlg.IsEditing());
    EXPECT_TRUE(Modified(*Form));
    EXPECT_EQ(S(Panel(*Form, 0)->text()), "MODIFIED");
    // While modified, the window title contains "]* - ".
    EXPECT_NE(Form->windowTitle().indexOf(QLatin1String("]* - ")), -1) << S(Form->windowTitle());
    // Each queued answer was consumed: the error box's OK and the cancelled question.
    EXPECT_TRUE(Script.AllAnswersUsed());

    // The edit is one step of the history: undone, the document is what was
    // saved again.
    ASSERT_TRUE(Act(*Form, "aUndo")->isEnabled());
    EXPECT_EQ(S(Act(*Form, "aUndo")->text()), "&Undo Edit coordinate system");
    Act(*Form, "aUndo")->trigger();
    Unmodified();
    // After the undo the title loses its modified marker again.
    EXPECT_EQ(Form->windowTitle().indexOf(QLatin1String("]* - ")), -1) << S(Form->windowTitle());
}

TEST_F(EditCSyst, WarningsStaySilentWhileWriting)
{
    // A Y axis far off the square: the input would warn on every setter.
    Type(Dlg.lblPointY, "(300,100)");
    EXPECT_TRUE(Reports.empty());
    // Y at (300,100) makes the Y vector (200,-300), not square to X's (400,0), so the discrepancy
    // is clearly non-zero.
    EXPECT_GT(std::abs(Input.Discrepancy), 0.05);
    // ... and it speaks again afterwards.
    Input.Update();
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(EditCSyst, QuietIsClearedWhenASetterFails)
{
    Input.OnChange = [](TObject*) { throw std::runtime_error("paint failed"); };
    // Changed only in the dialog's working copy, so WriteToInput has something to write; the first
    // OnChange throws.
    Dlg.PointX = { 1, 2 };
    EXPECT_THROW(Dlg.WriteToInput(), std::runtime_error);
    EXPECT_FALSE(Input.Quiet);
}

TEST_F(EditCSyst, FailureEndsInTheErrorBox)
{
    Input.OnChange = [](TObject*) { throw std::runtime_error("paint failed"); };
    Script.AnswerMessage(TModalResult::OK);
    Type(Dlg.lblPointX, "(1,2)");
    // The exception's text reaches an error box with a full stop added, under the application
    // title, and the dialog stays open.
    ASSERT_EQ(Script.Messages(), std::vector<std::string> { "paint failed." });
    EXPECT_EQ(Script.Asked.back().Kind, TMsgKind::Error);
    EXPECT_EQ(Script.Asked.back().Caption, AppTitle);
    EXPECT_FALSE(Input.Quiet);
    EXPECT_TRUE(Dlg.isVisible());
}

TEST_F(EditCSyst, FarAwayValuesStayInRange)
{
    // Sums and products beyond 32 bits end at the edge of the range.
    Calibrate(Input, { -10, 0 }, { MaxInt - 5, 0 }, { -10, -300 }, 10, 3);
    Dlg.Execute();
    // Shown without wrapping, so the vector is computed in a type wider than int32.
    EXPECT_EQ(Info(0), "(2147483652px,0px)");
    EXPECT_EQ(Info(1), "2147483652px");
    Script.AnswerChoice(false);
    // Shifting by (+10,0) would put X at MaxInt + 5; it stops at MaxInt.
    Type(Dlg.lblOrigin, "(0,0)");
    ExpectInput({ 0, 0 }, { MaxInt, 0 }, { 0, -300 }, 10, 3);

    Script.AnswerChoice(false);
    // 1E300 times |Y - O| = 300 is far beyond int32 and ends at MaxInt.
    Type(Dlg.lblDeltaX, "1E300");
    EXPECT_EQ(Input.PointX, (TPoint { MaxInt, 0 }));
    Script.AnswerChoice(false);
    // -1E300 for y likewise ends at the edge, at MaxInt.
    Type(Dlg.lblDeltaY, "-1E300");
    EXPECT_EQ(Input.PointY, (TPoint { 0, MaxInt }));
}

TEST_F(EditCSyst, EscapeOutsideTheEditBoxKeepsTheDialogOpen)
{
    // Escape sent to the dialog itself, not to an edit box, leaves it open.
    SendKey(&Dlg, Qt::Key_Escape);
    EXPECT_TRUE(Dlg.isVisible());
}

namespace {

// Puts the editor's questions to the real choice dialog, the way the
// program's prompter does, and answers from inside its modal loop.
class TDialogPrompter final : public TPrompter
{
public:
    // Installs itself as the prompter for its lifetime and restores the previous one on
    // destruction, so scoped use returns to the scripted prompter.
    explicit TDialogPrompter(TChoiceDlg* ADlg)
        : Dlg(ADlg)
    {
        Previous = SetPrompter(this);
    }
    ~TDialogPrompter() override { SetPrompter(Previous); }

    // Active window and choice-dialog centre seen while the question was up, and the number of
    // questions put.
    QWidget* ActiveDuringQuestion = nullptr;
    QPoint CentreDuringQuestion;
    int Asked = 0;

    TModalResult MessageBox(const std::string&, const std::string&, TMsgKind, TMsgButtons) override
    {
        // Every edit in the test using this is valid, so any message box is a failure.
        ADD_FAILURE() << "no message expected";
        return TModalResult::Cancel;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool FileDialog(TFileDialogRequest&) override { return false; }
    bool Choice(const std::string& Caption, const std::string& Prompt, const std::string& AnswerA,
        const std::string& AnswerB, bool& FirstChosen) override
    {
        ++Asked;
        // Scope is the timer's context: it is destroyed when Choice returns, which drops the timer
        // if it has not yet fired.
        QObject Scope;
        QTimer::singleShot(0, &Scope, [this] {
            // Give everything the question's activation sets off its turn,
            // as a user taking a moment to answer would.
            Dlg->activateWindow();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            ActiveDuringQuestion = QApplication::activeWindow();
            CentreDuringQuestion = Dlg->geometry().center();
            // Chooses the second answer, which shifts the whole system.
            Dlg->rbChoiceB->click();
            Dlg->btnOk->click();
        });
        return ShowChoice(Dlg, Caption, Prompt, AnswerA, AnswerB, FirstChosen);
    }

private:
    TChoiceDlg* Dlg;
    TPrompter* Previous = nullptr;
};

// Activation arrives through events, so five passes of the loop let it settle before the caller
// checks activeWindow.
void Activate(QWidget* W)
{
    W->activateWindow();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(EditCSystWindows, HidesWhenAnotherWindowOfTheProgramBecomesActive)
{
    // Made the way the program's main block makes them: no parents.
    QMainWindow Main;
    // Main window placed explicitly so the dialog's centre can be compared with its centre.
    Main.setGeometry(40, 30, 900, 700);
    Main.show();
    TChoiceDlg Choice;
    TEditCSystDlg Dlg;
    TDataInput Input;
    Calibrate(Input, { 100, 400 }, { 500, 400 }, { 100, 100 }, 10, 3);
    Dlg.SetInput(&Input);

    Dlg.Execute();
    Activate(&Dlg);
    ASSERT_EQ(QApplication::activeWindow(), &Dlg);
    // Up to the window frame, unknown before the first showing.
    const QPoint MainCentre = Main.frameGeometry().center();
    // 40 px of slack, in Manhattan distance, for the unknown frame.
    const int Frame = 40;
    // The dialog opens centred on the main window.
    EXPECT_LE((Dlg.frameGeometry().center() - MainCentre).manhattanLength(), Frame);

    // Its own question takes the activation without closing it.
    {
        TDialogPrompter Real(&Choice);
        SendClick(Dlg.lblOrigin);
        Dlg.ebEdit->setText(QStringLiteral("(110,410)"));
        // Origin (100,400) moves to (110,410) and the real choice dialog answers with the shift,
        // so X moves by (10,10) to (510,410).
        SendKey(Dlg.ebEdit, Qt::Key_Return);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(Real.Asked, 1);
        EXPECT_EQ(Real.ActiveDuringQuestion, &Choice);
        EXPECT_LE((Real.CentreDuringQuestion - MainCentre).manhattanLength(), Frame);
        EXPECT_EQ(Input.PointX, (TPoint { 510, 410 })); // shifted with the origin
        EXPECT_TRUE(Dlg.isVisible());
        // ... and has the keyboard back afterwards.
        EXPECT_EQ(QApplication::activeWindow(), &Dlg);
    }

    // The edit box's own pop-up menu is part of the dialog.
    {
        SendClick(Dlg.lblDeltaX);
        // A menu parented to the edit box and popped up over it, as the box's own context menu
        // would be.
        QMenu Menu(Dlg.ebEdit);
        Menu.addAction(QStringLiteral("Copy"));
        Menu.popup(Dlg.ebEdit->mapToGlobal(QPoint(4, 4)));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(Menu.isVisible());
        EXPECT_TRUE(Dlg.isVisible());
        Menu.close();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(Dlg.isVisible());
        Dlg.CancelEdit();
    }

    // An open edit survives the dialog being hidden and shown again.
    SendClick(Dlg.lblDeltaY);
    Dlg.ebEdit->setText(QStringLiteral("half"));
    // Activating the main window hides the editor but leaves its edit open.
    Activate(&Main);
    EXPECT_FALSE(Dlg.isVisible());
    EXPECT_TRUE(Dlg.IsEditing());
    // Execute shows it again, still holding the unfinished text.
    Dlg.Execute();
    EXPECT_TRUE(Dlg.isVisible());
    EXPECT_TRUE(Dlg.IsEditing());
    EXPECT_EQ(S(Dlg.ebEdit->text()), "half");

    // A window of the program with no part in the editor closes it too.
    Activate(&Dlg);
    QWidget Other;
    Other.show();
    Activate(&Other);
    EXPECT_FALSE(Dlg.isVisible());
}

// Where a value label's letters are drawn, in its parent's pixels.
static QRect Ink(const QLabel* L)
{
    // tightBoundingRect is measured from the baseline with negative y above it; adding the label's
    // position and the ascent places it in the parent, assuming the text starts at the label's
    // top-left with no margin.
    const QFontMetrics M(L->font());
    return M.tightBoundingRect(L->text()).translated(L->x(), L->y() + M.ascent());
}

TEST_F(EditCSyst, LabelsSitBesideTheirPartOfTheDiagram)
{
    // Long but ordinary texts.
    Calibrate(Input, { 1234, 5678 }, { -3766, 13378 }, { 1234, -123 }, -0.000123456789, -12345.6789);
    Dlg.Execute();
    // The angle text is exactly as long as -123.0000 plus the suffix.
    ASSERT_EQ(S(Dlg.lblAlpha->text()).size(), std::string("-123.0000").size() + Degree.size());

    // Converted so pixel() returns ARGB values that compare directly with a QRgb.
    const QImage Img = Dlg.imgCSyst->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect ImgRect = Dlg.imgCSyst->geometry();
    QLabel* const Values[]
        = { Dlg.lblOrigin, Dlg.lblPointX, Dlg.lblPointY, Dlg.lblDeltaX, Dlg.lblDeltaY, Dlg.lblAlpha };
    for (QLabel* L : Values) {
        SCOPED_TRACE(S(L->objectName()) + " " + S(L->text()));
        const QRect R = L->geometry();
        EXPECT_TRUE(ImgRect.contains(R));
        // The boxes of the angle and the X point labels may touch at their
        // fixed places; their letters may not.
        for (QLabel* Other : Values) {
            if (Other != L) {
                EXPECT_FALSE(Ink(L).intersects(Ink(Other))) << S(Other->objectName());
            }
        }
        EXPECT_FALSE(R.intersects(Dlg.vleAdditional->geometry()));
        EXPECT_FALSE(R.intersects(Dlg.lblAdditional->geometry()));

        // Nothing of the drawing under the text ...
        const QRect OnImg = R.translated(-ImgRect.topLeft()).intersected(Img.rect());
        int Covered = 0;
        for (int y = OnImg.top(); y <= OnImg.bottom(); ++y)
            for (int x = OnImg.left(); x <= OnImg.right(); ++x)
                Covered += qAlpha(Img.pixel(x, y)) > 0;
        EXPECT_EQ(Covered, 0);

        // ... and a part drawn in the label's own colour close by.
        const QRgb Colour = L->palette().color(QPalette::WindowText).rgb();
        // A 30 px margin around the label, cut to the image.
        const QRect Near = OnImg.adjusted(-30, -30, 30, 30).intersected(Img.rect());
        int Matching = 0;
        for (int y = Near.top(); y <= Near.bottom(); ++y)
            for (int x = Near.left(); x <= Near.right(); ++x)
                Matching += Img.pixel(x, y) == Colour;
        // At least 20 pixels of that colour must lie within the margin.
        EXPECT_GE(Matching, 20);
    }
}
