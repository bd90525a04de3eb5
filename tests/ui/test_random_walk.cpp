// A seeded random walk through the real window: presses in every mode, every
// action of the menus and tool bar (undo and redo, modes, series, session,
// picture and export commands), keys, the wheel, the series list and the
// value grid, the coordinate system editor and the wizard, with every
// question answered at random. After each step the document must be
// consistent with what the window shows, and nothing may have crashed (the
// test runs under ASan and UBSan).
//
// CG_WALK_SEED and CG_WALK_STEPS choose another walk; a failure names the
// seed, the step and the last actions.

#include "core/numtext.h"
#include "mainwindow_fixture.h"
#include "session_files.h"
#include "ui/dialogs/coordsystemeditor.h"
#include "ui/dialogs/wizard.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QWheelEvent>

#include <array>
#include <cstdio>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

static void LoadResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// Answers every question at random among what the question allows.
class TRandomPrompter final : public TPrompter
{
public:
    TRandomPrompter(std::mt19937& ARandom, const QString& AFolder)
        : Random(ARandom)
        , Folder(AFolder)
        , Previous(SetPrompter(this))
    { }
    ~TRandomPrompter() override { SetPrompter(Previous); }
    TRandomPrompter(const TRandomPrompter&) = delete;
    TRandomPrompter& operator=(const TRandomPrompter&) = delete;

    TModalResult MessageBox(
        const std::string&, const std::string& Text, TMsgKind, TMsgButtons Buttons) override
    {
        ++Questions;
        LastQuestion = Text;
        static const std::pair<TMsgButton, TModalResult> Map[]
            = { { mbYes, TModalResult::Yes }, { mbNo, TModalResult::No }, { mbOK, TModalResult::OK },
                  { mbCancel, TModalResult::Cancel }, { mbAbort, TModalResult::Abort },
                  { mbRetry, TModalResult::Retry }, { mbIgnore, TModalResult::Ignore },
                  { mbSave, TModalResult::Save }, { mbDiscard, TModalResult::Discard } };
        std::vector<TModalResult> Allowed;
        for (const auto& [Button, Result] : Map)
            if (Buttons & Button)
                Allowed.push_back(Result);
        // Retry again and again would never end.
        if (Allowed.size() > 1)
            std::erase(Allowed, TModalResult::Retry);
        if (Allowed.empty())
            return TModalResult::Cancel;
        return Allowed[Pick(Allowed.size())];
    }
    bool InputQuery(const std::string&, const std::string& Prompt, std::string& Value) override
    {
        ++Questions;
        LastQuestion = Prompt;
        if (Pick(8) == 0)
            return false;
        Value = Texts()[Pick(Texts().size())];
        return true;
    }
    bool InputPair(const std::string&, const std::string& Prompt, const std::string&, std::string& A,
        const std::string&, std::string& B) override
    {
        ++Questions;
        LastQuestion = Prompt;
        if (Pick(8) == 0)
            return false;
        A = Texts()[Pick(Texts().size())];
        B = Texts()[Pick(Texts().size())];
        return true;
    }
    bool Choice(const std::string&, const std::string& Prompt, const std::string&, const std::string&,
        bool& FirstChosen) override
    {
        ++Questions;
        LastQuestion = Prompt;
        if (Pick(6) == 0)
            return false;
        FirstChosen = Pick(2) == 0;
        return true;
    }
    bool FileDialog(TFileDialogRequest& R) override
    {
        ++Questions;
        LastQuestion = R.Title;
        if (Pick(5) == 0)
            return false;
        static const char* const OpenNames[]
            = { "walk.phs", "saved.phs", "chart.png", "missing.phs", "export.csv", "chart.jpg" };
        static const char* const SaveNames[]
            = { "saved.phs", "export.csv", "export.txt", "export.html", "export.m", "copy.png", "" };
        const char* Name = R.Kind == TFileDialogRequest::TKind::Open ? OpenNames[Pick(std::size(OpenNames))]
                                                                     : SaveNames[Pick(std::size(SaveNames))];
        R.FileName = QDir(Folder).filePath(QString::fromUtf8(Name)).toStdString();
        if (R.FilterIndex < 1)
            R.FilterIndex = 1;
        if (Pick(3) == 0)
            R.FilterIndex = 1 + int(Pick(4));
        return true;
    }

    int Questions = 0;
    std::string LastQuestion;

private:
    static const std::vector<std::string>& Texts()
    {
        static const std::vector<std::string> T = { "10", "3", "0", "-2.5", "1E-7", "1e400", "abc", "", " 7 ",
            "(12,5)", "0.5rad", "30", "Series \xC3\xA9", "a=b", "x\ty", "100000" };
        return T;
    }
    size_t Pick(size_t N) { return std::uniform_int_distribution<size_t>(0, N - 1)(Random); }

    std::mt19937& Random;
    QString Folder;
    TPrompter* Previous;
};

unsigned EnvNumber(const char* Name, unsigned Default)
{
    bool Ok = false;
    const unsigned V = qEnvironmentVariable(Name).toUInt(&Ok);
    return Ok ? V : Default;
}

class RandomWalkTest : public MainWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        LoadResources();
        QApplication::setQuitOnLastWindowClosed(false);
    }

    RandomWalkTest()
    {
        MainForm = Form.get();
        Wizard = std::make_unique<TWizardForm>();
        WizardForm = Wizard.get();
        Wizard->SetHost(Form.get());
        Editor = std::make_unique<TEditCSystDlg>();
        EditCSystDlg = Editor.get();
    }
    ~RandomWalkTest() override
    {
        // The dialogs go first, as at the program's end.
        EditCSystDlg = nullptr;
        Editor.reset();
        WizardForm = nullptr;
        Wizard.reset();
        MainForm = nullptr;
    }

    std::unique_ptr<TWizardForm> Wizard;
    std::unique_ptr<TEditCSystDlg> Editor;
    QTemporaryDir Files;
    std::mt19937 Random { EnvNumber("CG_WALK_SEED", 20261215) };
    std::deque<std::string> Trace;

    // The five modes of the picture, in the order of the System menu.
    std::array<QAction*, 5> Modes() const
    {
        return { Act(*Form, "aModeDefineOrigo"), Act(*Form, "aModeDefineXAxis"),
            Act(*Form, "aModeDefineYAxis"), Act(*Form, "aModeGatherData"), Act(*Form, "aModeEditPoints") };
    }
    // Presses and drags on the picture with the left button, by the mode
    // they met.
    std::array<int, 5> PressesInMode {};
    void CountPress()
    {
        const std::array<QAction*, 5> M = Modes();
        for (size_t i = 0; i < M.size(); ++i)
            if (M[i]->isChecked())
                ++PressesInMode[i];
    }

    size_t Pick(size_t N) { return std::uniform_int_distribution<size_t>(0, N - 1)(Random); }
    int Between(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }
    void Note(const std::string& What)
    {
        Trace.push_back(What);
        if (Trace.size() > 12)
            Trace.pop_front();
    }

    static void SendKey(QWidget* W, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QKeyEvent Press(QEvent::KeyPress, Key, Mods);
        QApplication::sendEvent(W, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Key, Mods);
        QApplication::sendEvent(W, &Release);
    }
    static void SendClick(QWidget* W, QPoint At, Qt::MouseButton Button = Qt::LeftButton,
        Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        const QPointF P(At);
        const QPointF Global = W->mapToGlobal(P);
        QMouseEvent Press(QEvent::MouseButtonPress, P, Global, Button, Button, Mods);
        QApplication::sendEvent(W, &Press);
        QMouseEvent Release(QEvent::MouseButtonRelease, P, Global, Button, Qt::NoButton, Mods);
        QApplication::sendEvent(W, &Release);
    }
    static void SendWheel(QWidget* W, QPoint At, int Delta, Qt::KeyboardModifiers Mods)
    {
        const QPointF P(At);
        QWheelEvent E(
            P, W->mapToGlobal(P), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(W, &E);
    }
    Qt::KeyboardModifiers Modifiers()
    {
        switch (Pick(6)) {
        case 0:
            return Qt::ShiftModifier;
        case 1:
            return Qt::ControlModifier;
        default:
            return Qt::NoModifier;
        }
    }

    // The actions a user reaches through menus, tool bar and short-cut keys;
    // quitting and starting a new instance are left out (the walk would end
    // or leave the window).
    std::vector<QAction*> Actions() const
    {
        std::vector<QAction*> Result;
        for (QAction* A : Form->findChildren<QAction*>()) {
            const QString Name = A->objectName();
            if (Name.isEmpty() || Name == "aQuit" || A->isSeparator() || A->menu())
                continue;
            Result.push_back(A);
        }
        return Result;
    }

    // A place within 3 pixels of a point of the shown series that the view
    // shows, when it has one: after zooming most points lie outside the
    // visible part, and a press there would never reach one.
    void NearShownPoint(int& X, int& Y)
    {
        const int Line = SelectedSeriesLine(*Form);
        const TDataInput& In = ::In(*Form);
        if (Line < 0 || Line >= In.SeriesCount() || In.GetSeries(Line)->Count() == 0)
            return;
        const TDataSet& S = *In.GetSeries(Line);
        const QWidget* Box = W<TPaintBoxWidget>(*Form, "pbDocument");
        const QRect Visible = Box->visibleRegion().boundingRect().adjusted(4, 4, -4, -4);
        for (int Try = 0; Try < 8; ++Try) {
            const QPointF V = W<TPaintBoxWidget>(*Form, "pbDocument")
                                  ->ViewTransform()
                                  .PictureToView(S.GetPoint(int(Pick(size_t(S.Count())))));
            if (!Visible.contains(V.toPoint()) && Try < 7)
                continue;
            X = int(V.x()) + Between(-3, 3);
            Y = int(V.y()) + Between(-3, 3);
            return;
        }
    }

    // One step; its description goes to the trace.
    void Step(const std::vector<QAction*>& All)
    {
        const size_t Kind = Pick(100);
        QWidget* Box = W<TPaintBoxWidget>(*Form, "pbDocument");
        // Left alone, the walk spends nearly all its presses in "Gather
        // Data": a series click selects it, and a click that defines the
        // origin or an axis point moves on to the next mode. So half of the
        // presses and drags first choose one of the five modes, as a user
        // picks the tool before clicking, and each mode gets its share.
        if (Kind < 33 && Pick(2) == 0) {
            QAction* Mode = Modes()[Pick(Modes().size())];
            Note("mode " + Mode->objectName().toStdString());
            Mode->trigger();
        }
        if (Kind < 25) {
            int X = Between(-10, Box->width() + 10), Y = Between(-10, Box->height() + 10);
            // In the edit-points mode half of them aim at a point of the
            // shown series, which a press anywhere would rarely hit.
            if (Act(*Form, "aModeEditPoints")->isChecked() && Pick(2) == 0)
                NearShownPoint(X, Y);
            const Qt::MouseButton B = Pick(8) == 0 ? Qt::RightButton : Qt::LeftButton;
            const Qt::KeyboardModifiers M = Modifiers();
            Note("press " + std::to_string(X) + "," + std::to_string(Y)
                + (B == Qt::RightButton ? " right" : "") + (M ? " mod" : ""));
            if (B == Qt::RightButton)
                return; // would open a pop-up menu, which waits for the user
            CountPress();
            SendClick(Box, QPoint(X, Y), B, M);
        } else if (Kind < 33) {
            // A drag with the left button: in the edit-points mode it may
            // move a point (a press alone only picks one).
            int X = Between(0, Box->width()), Y = Between(0, Box->height());
            // In the edit-points mode they start on a point of the shown
            // series (a drag from anywhere else moves nothing); in the other
            // modes half of them do.
            if (Act(*Form, "aModeEditPoints")->isChecked() || Pick(2) == 0)
                NearShownPoint(X, Y);
            const int ToX = Between(-10, Box->width() + 10), ToY = Between(-10, Box->height() + 10);
            Note("drag " + std::to_string(X) + "," + std::to_string(Y) + " to " + std::to_string(ToX) + ","
                + std::to_string(ToY));
            auto Send = [Box](QEvent::Type Type, QPointF At, Qt::MouseButton Button, Qt::MouseButtons Held) {
                QMouseEvent E(Type, At, Box->mapToGlobal(At), Button, Held, Qt::NoModifier);
                QApplication::sendEvent(Box, &E);
            };
            CountPress();
            Send(QEvent::MouseButtonPress, QPointF(X, Y), Qt::LeftButton, Qt::LeftButton);
            Send(QEvent::MouseMove, QPointF((X + ToX) / 2, (Y + ToY) / 2), Qt::NoButton, Qt::LeftButton);
            Send(QEvent::MouseMove, QPointF(ToX, ToY), Qt::NoButton, Qt::LeftButton);
            Send(QEvent::MouseButtonRelease, QPointF(ToX, ToY), Qt::LeftButton, Qt::NoButton);
        } else if (Kind < 36) {
            const int X = Between(0, Box->width()), Y = Between(0, Box->height());
            Note("move " + std::to_string(X) + "," + std::to_string(Y));
            QMouseEvent E(QEvent::MouseMove, QPointF(X, Y), Box->mapToGlobal(QPointF(X, Y)), Qt::NoButton,
                Qt::NoButton, Modifiers());
            QApplication::sendEvent(Box, &E);
        } else if (Kind < 58) {
            QAction* A = All[Pick(All.size())];
            Note("action " + A->objectName().toStdString());
            A->trigger();
        } else if (Kind < 66) {
            static const int Keys[]
                = { Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                      Qt::Key_Return, Qt::Key_Escape, Qt::Key_F2, Qt::Key_Home, Qt::Key_End, Qt::Key_A,
                      Qt::Key_C, Qt::Key_Z, Qt::Key_Y, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_PageDown };
            QWidget* Targets[] = { W<QListWidget>(*Form, "lbSeries"), W<TCoordGrid>(*Form, "grCoords"),
                W<TPaintBoxWidget>(*Form, "pbDocument"), Form.get() };
            QWidget* T = Targets[Pick(std::size(Targets))];
            const int Key = Keys[Pick(std::size(Keys))];
            const Qt::KeyboardModifiers M = Modifiers();
            Note("key " + std::to_string(Key) + " to " + T->objectName().toStdString());
            SendKey(T, Key, M);
        } else if (Kind < 71) {
            QWidget* Targets[] = { W<TCoordGrid>(*Form, "grCoords")->viewport(),
                W<TPaintBoxWidget>(*Form, "pbDocument"), W<QListWidget>(*Form, "lbSeries")->viewport() };
            QWidget* T = Targets[Pick(std::size(Targets))];
            const int Delta = Pick(2) ? 120 : -120;
            Note("wheel " + std::to_string(Delta) + " on " + T->objectName().toStdString());
            SendWheel(T,
                QPoint(Between(0, std::max(0, T->width() - 1)), Between(0, std::max(0, T->height() - 1))),
                Delta, Modifiers());
        } else if (Kind < 80) {
            // A click on a line of the series list, or below the last one.
            QListWidget* L = W<QListWidget>(*Form, "lbSeries");
            const int Row = Between(0, L->count());
            QRect R = Row < L->count() ? L->visualItemRect(L->item(Row))
                                       : QRect(0, L->viewport()->height() - 2, 4, 1);
            Note("list click " + std::to_string(Row));
            if (R.isEmpty())
                return;
            SendClick(L->viewport(), R.center(), Qt::LeftButton, Modifiers());
        } else if (Kind < 87) {
            // A click on a cell of the value grid.
            QTableView* G = W<TCoordGrid>(*Form, "grCoords");
            const int Row = Between(0, std::max(0, G->model()->rowCount() - 1));
            const int Col = Between(0, std::max(0, G->model()->columnCount() - 1));
            Note("grid click " + std::to_string(Row) + "," + std::to_string(Col));
            const QRect R = G->visualRect(G->model()->index(Row, Col));
            if (!R.isEmpty())
                SendClick(G->viewport(), R.center(), Qt::LeftButton, Modifiers());
        } else if (Kind < 94) {
            // The coordinate system editor: a click on one of its values,
            // some text, Enter or Escape; or closing it.
            if (!Editor->isVisible()) {
                Note("editor open");
                Act(*Form, "aEditCSyst")->trigger();
                return;
            }
            const QList<QLabel*> Labels = Editor->findChildren<QLabel*>();
            if (Pick(10) == 0 || Labels.empty()) {
                Note("editor close");
                Editor->close();
                return;
            }
            QLabel* L = Labels[qsizetype(Pick(size_t(Labels.size())))];
            Note("editor click " + L->objectName().toStdString());
            SendClick(L, QPoint(L->width() / 2, L->height() / 2));
            if (Editor->IsEditing()) {
                static const char* const Typed[]
                    = { "(150,420)", "2", "0.5", "30", "0.5rad", "abc", "", "1e400" };
                Editor->ebEdit->setText(QString::fromUtf8(Typed[Pick(std::size(Typed))]));
                SendKey(Editor->ebEdit, Pick(4) == 0 ? Qt::Key_Escape : Qt::Key_Return);
            }
        } else {
            // The wizard: one of the buttons of its step, or closing it.
            if (!Wizard->isVisible()) {
                Note("wizard open");
                Act(*Form, "aWizard")->trigger();
                return;
            }
            std::vector<QAbstractButton*> Buttons;
            for (QAbstractButton* B : Wizard->findChildren<QAbstractButton*>())
                if (B->isVisible() && B->isEnabled())
                    Buttons.push_back(B);
            if (Pick(8) == 0 || Buttons.empty()) {
                Note("wizard close");
                Wizard->close();
                return;
            }
            QAbstractButton* B = Buttons[Pick(Buttons.size())];
            Note("wizard button " + B->objectName().toStdString());
            SendClick(B, QPoint(B->width() / 2, B->height() / 2));
        }
    }

    // What the window shows agrees with the document.
    void CheckConsistent(size_t StepNo, unsigned Seed)
    {
        std::ostringstream Where;
        Where << "seed " << Seed << ", after step " << StepNo << "; last actions:";
        for (const std::string& T : Trace)
            Where << "\n  " << T;
        SCOPED_TRACE(Where.str());

        const TDataInput& In = ::In(*Form);
        ASSERT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), In.SeriesCount());
        // A point being edited is one of the shown series; no drag outlives
        // its release.
        const int Edited = EditedPoint(*Form);
        if (Edited >= 0) {
            ASSERT_TRUE(Act(*Form, "aModeEditPoints")->isChecked());
            ASSERT_LT(Edited, In.GetSeries(SelectedSeriesLine(*Form))->Count());
        }
        ASSERT_FALSE(W<TPaintBoxWidget>(*Form, "pbDocument")->DragMark());
        for (int i = 0; i < In.SeriesCount(); ++i)
            ASSERT_EQ(W<QListWidget>(*Form, "lbSeries")->item(i)->text().toStdString(), In.GetSeries(i)->Name)
                << "line " << i;
        const int Line = SelectedSeriesLine(*Form);
        ASSERT_GE(Line, -1);
        ASSERT_LT(Line, In.SeriesCount());
        if (GridShowsSeries(*Form)) {
            // The grid shows the selected series, a row for each point.
            ASSERT_GE(Line, 0) << "the grid shows a series while none is selected";
            const TDataSet& S = *In.GetSeries(Line);
            ASSERT_EQ(GridRowCount(*Form), S.Count() + 1);
            ASSERT_EQ(GridColCount(*Form), 3);
            const std::string Sep = LocaleDecimalSeparator();
            // The values every export writes (on a bar plot x is the bar's
            // category among the series' bars).
            const std::vector<TValuePoint> Values = In.SeriesValues(S);
            for (int Row : { 1, S.Count() / 2 + 1, S.Count() }) {
                if (Row < 1 || Row > S.Count())
                    continue;
                const TValuePoint V = Values[size_t(Row - 1)];
                ASSERT_EQ(GridCell(*Form, 1, Row), NumberText(V.x, 15, Sep)) << "row " << Row;
                ASSERT_EQ(GridCell(*Form, 2, Row), NumberText(V.y, 15, Sep)) << "row " << Row;
            }
            const TGridRect Sel = GridSelection(*Form);
            ASSERT_GE(Sel.Top, 0);
            ASSERT_LE(Sel.Bottom, S.Count());
        } else {
            ASSERT_EQ(GridRowCount(*Form), 1);
            // A selected series with points is always shown.
            if (Line >= 0) {
                ASSERT_EQ(In.GetSeries(Line)->Count(), 0)
                    << "line " << Line << " has points the grid does not show";
            }
        }
    }
};

TEST_F(RandomWalkTest, ThousandsOfActionsKeepTheDocumentConsistent)
{
    const unsigned Seed = EnvNumber("CG_WALK_SEED", 20261215);
    const unsigned Steps = EnvNumber("CG_WALK_STEPS", 2500);
    WriteFileBytes(Files.filePath("chart.png"), PictureBytes(400, 300, "PNG"));
    WriteFileBytes(Files.filePath("chart.jpg"), PictureBytes(320, 240, "JPG"));
    WriteSession(Files.filePath("walk.phs").toStdString(),
        { { "first", { { 30, 250 }, { 100, 200 }, { 200, 120 } } }, { "second", { { 50, 60 } } },
            { "empty", {} } });

    TRandomPrompter Answers(Random, Files.path());
    Form->show();
    QCoreApplication::processEvents();
    Form->OpenSession(Files.filePath("walk.phs").toStdString());
    ASSERT_EQ(In(*Form).SeriesCount(), 3);

    const std::vector<QAction*> All = Actions();
    ASSERT_GT(All.size(), 20u);
    const auto Shape = [this] {
        const TDataInput& In = ::In(*Form);
        std::vector<int> Counts;
        for (int i = 0; i < In.SeriesCount(); ++i)
            Counts.push_back(In.GetSeries(i)->Count());
        return Counts;
    };
    std::vector<int> Last = Shape();
    int Changes = 0;
    int PointEdits = 0;
    for (size_t i = 0; i < Steps; ++i) {
        const int Before = History(*Form).index();
        Step(All);
        // The step may have chosen the mode before its press.
        const bool Editing = Act(*Form, "aModeEditPoints")->isChecked();
        // Points moved or deleted in the edit-points mode.
        const QString Done = History(*Form).undoText();
        PointEdits += Editing && History(*Form).index() == Before + 1
            && (Done == EditText::MovePoint || Done == EditText::DeletePoint);
        if (i % 16 == 0)
            QCoreApplication::processEvents();
        CheckConsistent(i, Seed);
        if (HasFatalFailure())
            return;
        const std::vector<int> Now = Shape();
        Changes += Now != Last;
        Last = Now;
    }
    // The walk met questions and changed the series on the way.
    EXPECT_GT(Answers.Questions, int(Steps / 50));
    EXPECT_GT(Changes, int(Steps / 50));
    // Points are moved and deleted on the picture, not only once by chance.
    EXPECT_GE(PointEdits, int(Steps / 500));
    // Every mode met its share of presses.
    for (size_t i = 0; i < PressesInMode.size(); ++i)
        EXPECT_GE(PressesInMode[i], int(Steps / 100)) << Modes()[i]->objectName().toStdString();
    std::printf("random walk: seed %u, %u steps, %d questions, %d changes of the series, %d points moved or "
                "deleted on the picture\n",
        Seed, Steps, Answers.Questions, Changes, PointEdits);
    std::printf("presses on the picture by mode:");
    for (size_t i = 0; i < PressesInMode.size(); ++i)
        std::printf(" %s %d", Modes()[i]->objectName().toUtf8().constData(), PressesInMode[i]);
    std::printf("\n");
}

} // namespace
