// The wizard beside the main window: its picture, the steps with their buttons
// and modes, the placement of both windows, and the frame that only grows in
// height.

#include "mainwindow_fixture.h"
#include "ui/dialogs/wizard.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <array>
#include <set>
#include <string>
#include <vector>

// The picture lives in the ui library, a static library: its resource object
// is only linked in when someone asks for it.
static void LoadResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

const std::string CorruptText = "Could not load wizard from resources. EXE file is corrupt.";
constexpr std::array<int, 7> Bands = { 90, 400, 609, 918, 1280, 1655, 1897 };

class WizardTest : public MainWindowTest
{
protected:
    static void SetUpTestSuite() { LoadResources(); }

    ~WizardTest() override
    {
        // The wizard goes first, as at the program's end.
        WizardForm = nullptr;
        Wizard.reset();
        MainForm = nullptr;
    }

    // Made after the main window, as the program's main block does.
    std::unique_ptr<TWizardForm> Wizard = [this] {
        MainForm = Form.get();
        auto W = std::make_unique<TWizardForm>();
        WizardForm = W.get();
        W->SetHost(Form.get());
        return W;
    }();

    QAction* Action(const char* Name) const { return Form->findChild<QAction*>(QLatin1String(Name)); }
    QString CheckedMode() const
    {
        for (const char* Name :
            { "aModeDefineOrigo", "aModeDefineXAxis", "aModeDefineYAxis", "aModeGatherData" })
            if (Action(Name)->isChecked())
                return QLatin1String(Name);
        return QString();
    }
    // The action buttons shown with the current step, by name.
    std::set<std::string> ShownButtons() const
    {
        std::set<std::string> Names;
        for (TActionButton* B : Wizard->fldStep->findChildren<TActionButton*>())
            if (B->isVisibleTo(Wizard->fldStep))
                Names.insert(B->objectName().toStdString());
        return Names;
    }
    std::set<std::string> DownButtons() const
    {
        std::set<std::string> Names;
        for (TActionButton* B : Wizard->fldStep->findChildren<TActionButton*>())
            if (B->isChecked())
                Names.insert(B->objectName().toStdString());
        return Names;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

bool RowIsBlack(const QImage& Image, int Y)
{
    for (int X = 0; X < Image.width(); ++X)
        if (Image.pixel(X, Y) != qRgb(0, 0, 0))
            return false;
    return true;
}

bool RowIsWhite(const QImage& Image, int Y)
{
    for (int X = 0; X < Image.width(); ++X)
        if (Image.pixel(X, Y) != qRgb(255, 255, 255))
            return false;
    return true;
}

bool RowsEqual(const QImage& A, int YA, const QImage& B, int YB)
{
    if (A.width() != B.width())
        return false;
    for (int X = 0; X < A.width(); ++X)
        if (A.pixel(X, YA) != B.pixel(X, YB))
            return false;
    return true;
}

// Sets the resource path for one test and puts the program's own back.
struct TResourcePathGuard
{
    explicit TResourcePathGuard(const QString& Path) { TWizardForm::SetResourcePath(Path); }
    ~TResourcePathGuard() { TWizardForm::SetResourcePath(TWizardForm::DefaultResourcePath()); }
};

TEST_F(WizardTest, DecodesThePictureFromTheResourceWhenCreated)
{
    const QImage Resource(QStringLiteral(":/WIZARD"));
    ASSERT_FALSE(Resource.isNull());
    ASSERT_FALSE(Wizard->Strip.isNull());
    EXPECT_EQ(Wizard->Strip.size(), QSize(354, 2051));
    EXPECT_EQ(Wizard->Strip, Resource.convertToFormat(Wizard->Strip.format()));
    EXPECT_EQ(Wizard->StepTop, Bands);
    EXPECT_EQ(Wizard->StepCount, 7);
    EXPECT_EQ(Wizard->CurrentStep, 0);
    EXPECT_FALSE(Wizard->WasMaximized);
    EXPECT_FALSE(Wizard->isVisible());
    EXPECT_EQ(Wizard->windowTitle(), "Wizard");
    EXPECT_EQ(Wizard->imgText->geometry(), QRect(8, 8, 354, 345));
    EXPECT_EQ(Wizard->imgText->parentWidget(), Wizard->fldStep);
}

// Each step shows its band from the row below the separator line: the shown
// picture's first row is the band's second row, and its last row is blank.
TEST_F(WizardTest, EachStepShowsItsBandWithoutTheSeparatorLine)
{
    const QImage& Strip = Wizard->Strip;
    for (int Step = 0; Step < 7; ++Step) {
        SCOPED_TRACE(Step);
        Wizard->ShowStep(Step);
        const QImage Shown = Wizard->ShownPicture().convertToFormat(QImage::Format_RGB32);
        const int Top = Bands[size_t(Step)];
        const int Bottom = Step < 6 ? Bands[size_t(Step) + 1] : 2051;
        ASSERT_EQ(Shown.size(), QSize(354, Bottom - Top));
        // The strip's separator line is black; the wizard does not show it.
        ASSERT_TRUE(RowIsBlack(Strip, Top));
        EXPECT_FALSE(RowIsBlack(Shown, 0));
        for (int Y = 0; Y < Shown.height() - 1; ++Y)
            ASSERT_TRUE(RowsEqual(Shown, Y, Strip, Top + 1 + Y)) << "row " << Y;
        EXPECT_TRUE(RowIsWhite(Shown, Shown.height() - 1));
        // Not a blank page: the band's heading is there.
        bool Ink = false;
        for (int Y = 0; Y < 40 && !Ink; ++Y)
            Ink = !RowIsWhite(Shown, Y);
        EXPECT_TRUE(Ink);
    }
}

TEST_F(WizardTest, EachStepShowsItsButtonsAndSwitchesTheMode)
{
    struct TCase
    {
        int Step;
        std::set<std::string> Shown;
        const char* Mode; // nullptr: left as it was
        std::set<std::string> Down; // steps without a mode keep the gathering mode's button down
    };
    const TCase Cases[] = {
        { 0, {}, nullptr, { "btnModeData" } },
        { 1, { "btnLoadPic" }, nullptr, { "btnModeData" } },
        { 2, { "btnModeOrigo" }, "aModeDefineOrigo", { "btnModeOrigo" } },
        { 3, { "btnModeOrigo", "btnModeXAxis" }, "aModeDefineXAxis", { "btnModeXAxis" } },
        { 4, { "btnModeOrigo", "btnModeXAxis", "btnModeYAxis" }, "aModeDefineYAxis", { "btnModeYAxis" } },
        { 5, { "btnInserSeries", "btnModeData" }, "aModeGatherData", { "btnModeData" } },
        { 6, { "btnSave", "btnExport" }, nullptr, { "btnModeData" } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Step);
        // Start from a mode other than the step's own, so a switch shows.
        const char* Before
            = C.Mode && std::string(C.Mode) == "aModeGatherData" ? "aModeDefineXAxis" : "aModeGatherData";
        Action(Before)->setChecked(true);
        Wizard->ShowStep(C.Step);
        EXPECT_EQ(Wizard->CurrentStep, C.Step);
        EXPECT_EQ(ShownButtons(), C.Shown);
        EXPECT_EQ(CheckedMode(), QLatin1String(C.Mode ? C.Mode : Before));
        EXPECT_EQ(DownButtons(), C.Down);
        EXPECT_EQ(Wizard->btnPrev->isEnabled(), C.Step > 0);
        EXPECT_EQ(Wizard->btnNext->isEnabled(), C.Step < 6);
        EXPECT_TRUE(Wizard->btnPrev->isVisibleTo(Wizard->fldStep));
        EXPECT_TRUE(Wizard->btnNext->isVisibleTo(Wizard->fldStep));
    }
}

TEST_F(WizardTest, StepNumbersOutsideTheRangeShowTheNearestEnd)
{
    const std::pair<int, int> Cases[] = { { 99, 6 }, { 7, 6 }, { -1, 0 }, { -1000, 0 } };
    for (auto [Asked, Shown] : Cases) {
        SCOPED_TRACE(Asked);
        Wizard->ShowStep(3);
        Wizard->ShowStep(Asked);
        EXPECT_EQ(Wizard->CurrentStep, Shown);
        EXPECT_EQ(Wizard->ShownPicture().height(), Shown == 6 ? 2051 - 1897 : 400 - 90);
        EXPECT_EQ(Wizard->btnNext->isEnabled(), Shown != 6);
        EXPECT_EQ(Wizard->btnPrev->isEnabled(), Shown != 0);
    }
}

TEST_F(WizardTest, NextAndPreviousMoveOneStep)
{
    Wizard->ShowStep(0);
    EXPECT_FALSE(Wizard->btnPrev->isEnabled());
    for (int Step = 1; Step <= 6; ++Step) {
        Wizard->btnNext->click();
        EXPECT_EQ(Wizard->CurrentStep, Step);
    }
    EXPECT_FALSE(Wizard->btnNext->isEnabled());
    Wizard->btnNext->click(); // disabled: nothing happens
    EXPECT_EQ(Wizard->CurrentStep, 6);
    Wizard->btnPrev->click();
    Wizard->btnPrev->click();
    EXPECT_EQ(Wizard->CurrentStep, 4);
    EXPECT_EQ(Wizard->btnPrev->text(), "<< Previous");
    EXPECT_EQ(Wizard->btnNext->text(), "Next >>");
}

TEST_F(WizardTest, GoingBackFromTheXAxisStepSwitchesToTheOriginMode)
{
    Wizard->ShowStep(3);
    ASSERT_EQ(CheckedMode(), "aModeDefineXAxis");
    Wizard->btnPrev->click();
    EXPECT_EQ(Wizard->CurrentStep, 2);
    EXPECT_EQ(CheckedMode(), "aModeDefineOrigo");
    EXPECT_TRUE(Wizard->btnModeOrigo->isChecked());
    EXPECT_FALSE(Wizard->btnModeXAxis->isChecked());
    // The main window's tool bar follows too.
    EXPECT_TRUE(Form->findChild<QToolButton*>("btnDefineOrigo")->isChecked());
}

TEST_F(WizardTest, ActionButtonsFollowTheirActions)
{
    struct TCase
    {
        TActionButton* Button;
        const char* Action;
    };
    const TCase Cases[] = {
        { Wizard->btnLoadPic, "aLoadPic" },
        { Wizard->btnModeOrigo, "aModeDefineOrigo" },
        { Wizard->btnModeXAxis, "aModeDefineXAxis" },
        { Wizard->btnModeYAxis, "aModeDefineYAxis" },
        { Wizard->btnModeData, "aModeGatherData" },
        { Wizard->btnInserSeries, "aInsertSeries" },
        { Wizard->btnSave, "aSave" },
        { Wizard->btnExport, "aExportAll" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Action);
        QAction* A = Action(C.Action);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(C.Button->defaultAction(), A);
        EXPECT_EQ(C.Button->text(), A->text());
        EXPECT_EQ(C.Button->toolTip(), A->toolTip());
        EXPECT_FALSE(C.Button->icon().isNull());
        EXPECT_EQ(C.Button->isCheckable(), A->isCheckable());

        const QString Caption = A->text();
        A->setText(QStringLiteral("Changed &caption..."));
        EXPECT_EQ(C.Button->text(), "Changed &caption...");
        A->setText(Caption);
        EXPECT_EQ(C.Button->text(), Caption);
        A->setEnabled(false);
        EXPECT_FALSE(C.Button->isEnabled());
        A->setEnabled(true);
        EXPECT_TRUE(C.Button->isEnabled());
    }
    EXPECT_EQ(Wizard->btnLoadPic->text(), "Load &Picture...");
    EXPECT_EQ(Wizard->btnModeXAxis->toolTip(), "Define x axis");

    // The four mode buttons are down in step with the main window's mode.
    Action("aModeDefineYAxis")->setChecked(true);
    EXPECT_EQ(DownButtons(), std::set<std::string> { "btnModeYAxis" });
    Wizard->ShowStep(4);
    Wizard->btnModeOrigo->click();
    EXPECT_EQ(CheckedMode(), "aModeDefineOrigo");
    EXPECT_EQ(DownButtons(), std::set<std::string> { "btnModeOrigo" });
}

TEST_F(WizardTest, ActionButtonsRunTheirCommands)
{
    Wizard->ShowStep(5);
    Script.AnswerInput("Curve A");
    Wizard->btnInserSeries->click();
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Name, "Curve A");
    EXPECT_EQ(CheckedMode(), "aModeGatherData");
    EXPECT_TRUE(Wizard->btnModeData->isChecked());
    EXPECT_TRUE(Script.AllAnswersUsed());
}

TEST(WizardPlacement, CentresThePairWithIntegerDivisionTowardZero)
{
    struct TCase
    {
        int ScreenW, ScreenH, MainW, MainH, WizardW;
        TWizardPlacement Expected;
    };
    const TCase Cases[] = {
        // The pair 1490 wide on a 1920 x 1080 screen.
        { 1920, 1080, 1090, 759, 400, { 215, 161, 759, 615, 161 } },
        // Odd sizes: each division drops its remainder.
        { 1366, 767, 901, 601, 400, { 683 - 650, 383 - 300, 601, 683 - 650 + 400, 383 - 300 } },
        // Windows larger than the screen end up above and left of it.
        { 800, 600, 1090, 759, 400, { 400 - 745, 300 - 379, 759, 400 - 745 + 400, 300 - 379 } },
        // Odd pair width, even screen.
        { 1024, 768, 623, 500, 400, { 512 - 511, 384 - 250, 500, 512 - 511 + 400, 384 - 250 } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.ScreenW);
        EXPECT_EQ(TWizardForm::Placement(C.ScreenW, C.ScreenH, C.MainW, C.MainH, C.WizardW), C.Expected);
    }
}

TEST_F(WizardTest, StartPlacesBothWindowsAndShowsStepZero)
{
    // Small enough for the test screen: the test platform shifts windows
    // placed at negative coordinates (the table above covers those).
    Form->setGeometry(310, 177, 300, 400);
    Form->show();
    Settle();
    Wizard->ShowStep(4);
    Wizard->Start();
    Settle();

    EXPECT_TRUE(Wizard->isVisible());
    EXPECT_EQ(Wizard->CurrentStep, 0);
    const QRect Main = Form->frameGeometry();
    const QRect Own = Wizard->frameGeometry();
    const QRect Screen = Form->screen()->geometry();
    const TWizardPlacement P
        = TWizardForm::Placement(Screen.width(), Screen.height(), Main.width(), Main.height(), Own.width());
    EXPECT_EQ(Own.height(), Main.height());
    EXPECT_EQ(Own.topLeft(), Screen.topLeft() + QPoint(P.WizardLeft, P.WizardTop));
    EXPECT_EQ(Main.topLeft(), Screen.topLeft() + QPoint(P.MainLeft, P.MainTop));
    // Side by side, the same top.
    EXPECT_EQ(Main.left(), Own.left() + Own.width());
    EXPECT_EQ(Main.top(), Own.top());
    EXPECT_TRUE(Script.Asked.empty());
}

TEST_F(WizardTest, StartRestoresAMaximizedMainWindowAndClosingMaximizesItAgain)
{
    Form->setGeometry(310, 177, 300, 400);
    Form->show();
    Settle();
    const QSize NormalSize = Form->size();
    Form->setWindowState(Qt::WindowMaximized);
    Settle();
    ASSERT_TRUE(Form->isMaximized());
    ASSERT_NE(Form->size(), NormalSize);

    Wizard->Start();
    Settle();
    EXPECT_TRUE(Wizard->WasMaximized);
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->size(), NormalSize);
    EXPECT_EQ(Wizard->frameGeometry().height(), Form->frameGeometry().height());
    EXPECT_EQ(Form->frameGeometry().left(), Wizard->frameGeometry().right() + 1);

    Wizard->close();
    Settle();
    EXPECT_FALSE(Wizard->isVisible());
    EXPECT_TRUE(Form->isMaximized());
}

// A second start while the wizard is open finds the main window already
// restored, so closing leaves it restored.
TEST_F(WizardTest, StartingAgainTakesTheWindowStateAnew)
{
    Form->show();
    Form->setWindowState(Qt::WindowMaximized);
    Settle();
    Wizard->Start();
    Settle();
    Wizard->ShowStep(5);
    Wizard->Start();
    Settle();
    EXPECT_FALSE(Wizard->WasMaximized);
    EXPECT_EQ(Wizard->CurrentStep, 0);
    Wizard->close();
    Settle();
    EXPECT_FALSE(Form->isMaximized());
}

// The wizard's own Close button, at the bottom left of every step, closes it
// as the title bar's button does: hidden, the maximized main window restored.
TEST_F(WizardTest, ItsCloseButtonClosesIt)
{
    Form->show();
    Form->setWindowState(Qt::WindowMaximized);
    Settle();
    Wizard->Start();
    Settle();
    ASSERT_TRUE(Wizard->isVisible());
    ASSERT_FALSE(Form->isMaximized());
    for (const int Step : { 0, 3, 6 }) {
        Wizard->ShowStep(Step);
        EXPECT_TRUE(Wizard->btnClose->isVisibleTo(Wizard.get())) << Step;
    }
    EXPECT_EQ(Wizard->btnClose->text(), "Close");
    // Left of the step buttons, on their row.
    EXPECT_EQ(Wizard->btnClose->y(), Wizard->btnPrev->y());
    EXPECT_LT(Wizard->btnClose->geometry().right(), Wizard->btnPrev->x());
    QTest::mouseClick(Wizard->btnClose, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(Wizard->isVisible());
    EXPECT_TRUE(Form->isMaximized());
}

TEST_F(WizardTest, ClosingAfterANormalStartLeavesTheMainWindowAlone)
{
    Form->show();
    Settle();
    Wizard->Start();
    Settle();
    EXPECT_FALSE(Wizard->WasMaximized);
    Wizard->close();
    Settle();
    EXPECT_FALSE(Form->isMaximized());
    // Hidden, not destroyed, and ready for the next start.
    Wizard->Start();
    EXPECT_TRUE(Wizard->isVisible());
}

TEST_F(WizardTest, OnlyTheHeightCanChange)
{
    Wizard->show();
    Settle();
    const int Width = Wizard->frameGeometry().width();
    const std::pair<int, int> Proposed[] = { { 600, 500 }, { 100, 900 }, { Width, 300 } };
    for (auto [W, H] : Proposed) {
        int NewWidth = W, NewHeight = H;
        EXPECT_TRUE(Wizard->FormCanResize(NewWidth, NewHeight));
        EXPECT_EQ(NewWidth, Width);
        EXPECT_EQ(NewHeight, H);
    }
    const int ClientWidth = Wizard->width();
    Wizard->resize(ClientWidth + 150, 500);
    Settle();
    EXPECT_EQ(Wizard->width(), ClientWidth);
    EXPECT_EQ(Wizard->height(), 500);
    // The panel fills the client area inside the form's border.
    EXPECT_EQ(Wizard->fldStep->geometry(), Wizard->rect().adjusted(8, 8, -8, -8));
}

// Without its picture the wizard does not open; each start says why, and the
// main window is left as it was.
TEST_F(WizardTest, APictureThatCannotBeDecodedIsReportedByStart)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Garbage = Dir.filePath(QStringLiteral("garbage.png"));
    {
        QFile F(Garbage);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("\x89PNG\r\n\x1a\nthis is not the rest of a PNG file");
    }
    const QString Short = Dir.filePath(QStringLiteral("short.png"));
    {
        QImage Tiny(354, 100, QImage::Format_RGB32);
        Tiny.fill(Qt::white);
        ASSERT_TRUE(Tiny.save(Short, "PNG"));
    }
    const QString Missing = Dir.filePath(QStringLiteral("missing.png"));

    Form->setGeometry(310, 177, 700, 500);
    for (const QString& Path : { Garbage, Short, Missing }) {
        SCOPED_TRACE(Path.toStdString());
        TResourcePathGuard Guard(Path);
        TWizardForm Broken;
        EXPECT_TRUE(Broken.Strip.isNull());
        EXPECT_EQ(Broken.StepTop, Bands);
        EXPECT_EQ(Broken.StepCount, 7);
        // Nothing is said when the form is made.
        EXPECT_TRUE(Script.Asked.empty());

        for (int Try = 0; Try < 2; ++Try) {
            Script.AnswerMessage(TModalResult::OK);
            Broken.Start();
        }
        ASSERT_EQ(Script.Asked.size(), 2u);
        for (const TScriptedPrompter::TAsked& A : Script.Asked) {
            EXPECT_EQ(A.What, TScriptedPrompter::TAsked::TWhat::Message);
            EXPECT_EQ(A.Text, CorruptText);
            EXPECT_EQ(A.Kind, TMsgKind::Error);
            EXPECT_EQ(A.Buttons, TMsgButtons(mbOK));
            EXPECT_EQ(A.Caption, Form->windowTitle().toStdString());
        }
        EXPECT_FALSE(Broken.isVisible());
        EXPECT_EQ(Form->geometry(), QRect(310, 177, 700, 500));
        Script.Asked.clear();
    }
    // The program's own picture is found again.
    TWizardForm Good;
    EXPECT_FALSE(Good.Strip.isNull());
}

} // namespace
