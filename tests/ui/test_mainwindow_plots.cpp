// Several plots on one picture in the main window: the plot list beside the
// series, the Plots menu and its keys, calibrating and gathering in each plot
// by real presses, renaming in place, deleting with the question answered by
// script, undo and redo of every step, and a session that keeps its plots.

#include "mainwindow_fixture.h"
#include "ui/models/plotlistmodel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <string>
#include <utility>
#include <vector>

namespace {

using TRows = std::vector<std::pair<std::string, std::string>>;

// What the model tester found wrong with the list's model; the other
// messages go where they always go.
std::vector<std::string> ModelFaults;
QtMessageHandler OtherMessages = nullptr;
void CatchModelFaults(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (Context.category && std::string(Context.category) == "qt.modeltest")
        ModelFaults.push_back(Text.toStdString());
    else if (OtherMessages)
        OtherMessages(Type, Context, Text);
}

class PlotsTest : public MainWindowTest
{
protected:
    PlotsTest()
    {
        ModelFaults.clear();
        OtherMessages = qInstallMessageHandler(CatchModelFaults);
        ShowForm();
    }
    ~PlotsTest() override
    {
        Tester.reset();
        qInstallMessageHandler(OtherMessages);
        EXPECT_TRUE(ModelFaults.empty()) << ModelFaults.front();
    }

    void ShowForm()
    {
        Form->resize(1024, 768);
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        // Checks every signal of the list's model against what it reports.
        Tester = std::make_unique<QAbstractItemModelTester>(
            W<QListView>(*Form, "lvPlots")->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier, QWidget* To = nullptr)
    {
        QTest::keyClick(To ? To : Form.get(), Qt::Key(K), Mods);
    }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // The plot list as the view shows it.
    QStringList ListedPlots() const
    {
        QStringList Names;
        const QAbstractItemModel* M = W<QListView>(*Form, "lvPlots")->model();
        for (int r = 0; r < M->rowCount(); ++r)
            Names << M->data(M->index(r, 0)).toString();
        return Names;
    }
    int SelectedPlot() const
    {
        const QModelIndexList Rows = W<QListView>(*Form, "lvPlots")->selectionModel()->selectedRows();
        return Rows.size() == 1 ? Rows[0].row() : -1;
    }
    bool ShownBold(int Row) const
    {
        const QAbstractItemModel* M = W<QListView>(*Form, "lvPlots")->model();
        return M->data(M->index(Row, 0), Qt::FontRole).value<QFont>().bold();
    }
    void ClickPlot(int Row)
    {
        const QRect R = W<QListView>(*Form, "lvPlots")
                            ->visualRect(W<QListView>(*Form, "lvPlots")->model()->index(Row, 0));
        ASSERT_TRUE(R.isValid());
        QTest::mouseClick(
            W<QListView>(*Form, "lvPlots")->viewport(), Qt::LeftButton, Qt::NoModifier, R.center());
    }
    // The value rows of the grid, as its cells read.
    TRows GridValues() const
    {
        TRows Rows;
        if (!GridShowsSeries(*Form))
            return Rows;
        for (int r = 1; r < GridRowCount(*Form); ++r)
            Rows.push_back({ GridCell(*Form, 1, r), GridCell(*Form, 2, r) });
        return Rows;
    }
    QStringList ListedSeries() const
    {
        QStringList Names;
        for (int i = 0; i < W<QListWidget>(*Form, "lbSeries")->count(); ++i)
            Names << W<QListWidget>(*Form, "lbSeries")->item(i)->text();
        return Names;
    }
    // The editor of a name open in the plot list; nullptr for none.
    QLineEdit* NameEditor() const
    {
        for (QLineEdit* E : W<QListView>(*Form, "lvPlots")->findChildren<QLineEdit*>())
            if (E->isVisible())
                return E;
        return nullptr;
    }
    // F2 in the list, the name typed, Return.
    void TypeName(const char* Name)
    {
        W<QListView>(*Form, "lvPlots")->setFocus();
        Key(Qt::Key_F2, Qt::NoModifier, W<QListView>(*Form, "lvPlots"));
        QLineEdit* Editor = NameEditor();
        ASSERT_NE(Editor, nullptr);
        Editor->selectAll();
        QTest::keyClicks(Editor, Name);
        QTest::keyClick(Editor, Qt::Key_Return);
        // The delegate hands the name over once the key is done.
        QApplication::processEvents();
    }
    // The series, started with Ins and named as the question is answered.
    void InsertSeries(const char* Name)
    {
        Script.AnswerInput(Name);
        Key(Qt::Key_Insert);
    }

    // Plot 1: origin (100, 400) worth (0, 0), (500, 400) worth 10 on x,
    // (100, 100) worth 3 on y: pixel (px, py) reads ((px - 100) / 40, (400 - py) / 100).
    // Two points of series "rising": (140, 150) -> (1, 2.5), (180, 300) -> (2, 1).
    void FillFirstPlot()
    {
        Calibrate();
        InsertSeries("rising");
        Press(140, 150);
        Press(180, 300);
    }
    // Plot 2, added with Ctrl+Shift+N: origin (50, 450) worth (100, 20),
    // (450, 450) worth 300 on x, (50, 50) worth 60 on y: pixel (px, py) reads
    // (100 + (px - 50) / 2, 20 + (450 - py) / 10).
    // Three points of series "falling": (250, 250) -> (200, 40),
    // (150, 350) -> (150, 30), (350, 150) -> (250, 50).
    void AddSecondPlot()
    {
        Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(Doc(*Form).PlotCount(), 2);
        ASSERT_TRUE(Act(*Form, "aModeDefineOrigo")->isChecked());
        Script.AnswerPair(std::pair<std::string, std::string> { "100", "20" });
        Press(50, 450);
        Script.AnswerInput("300");
        Press(450, 450);
        Script.AnswerInput("60");
        Press(50, 50);
        ASSERT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
        InsertSeries("falling");
        Press(250, 250);
        Press(150, 350);
        Press(350, 150);
    }
    const TRows FirstValues { { "1", "2.5" }, { "2", "1" } };
    const TRows SecondValues { { "200", "40" }, { "150", "30" }, { "250", "50" } };

    std::unique_ptr<QAbstractItemModelTester> Tester;
};

TEST_F(PlotsTest, EachPlotIsCalibratedAndGatheredOnItsOwn)
{
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1" }));
    EXPECT_EQ(SelectedPlot(), 0);
    EXPECT_TRUE(ShownBold(0));
    EXPECT_FALSE(Act(*Form, "aDeletePlot")->isEnabled());

    FillFirstPlot();
    EXPECT_EQ(GridValues(), FirstValues);
    AddSecondPlot();
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 2" }));
    EXPECT_EQ(SelectedPlot(), 1);
    EXPECT_TRUE(ShownBold(1));
    EXPECT_FALSE(ShownBold(0));
    EXPECT_EQ(ListedSeries(), QStringList({ "falling" }));
    EXPECT_EQ(GridValues(), SecondValues);
    EXPECT_TRUE(Act(*Form, "aDeletePlot")->isEnabled());
    EXPECT_TRUE(Act(*Form, "aPreviousPlot")->isEnabled());
    EXPECT_FALSE(Act(*Form, "aNextPlot")->isEnabled());

    // A click on the first plot shows its series and values, and the next
    // press in the gathering mode goes into it: (220, 200) reads (3, 2).
    ClickPlot(0);
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 0);
    EXPECT_EQ(SelectedPlot(), 0);
    EXPECT_EQ(ListedSeries(), QStringList({ "rising" }));
    EXPECT_EQ(GridValues(), FirstValues);
    EXPECT_EQ(History(*Form).undoText(), "Choose plot");
    Press(220, 200);
    TRows Three = FirstValues;
    Three.push_back({ "3", "2" });
    EXPECT_EQ(GridValues(), Three);
    EXPECT_EQ(Doc(*Form).PlotInput(1).GetSeries(0)->Count(), 3);

    // Ctrl+PgDown and Ctrl+PgUp step through the list.
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 1);
    EXPECT_EQ(SelectedPlot(), 1);
    EXPECT_EQ(GridValues(), SecondValues);
    // The status bar reads the picture through the current plot's axes.
    Move(250, 250);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 200 , 40");
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 0);
    Move(220, 200);
    EXPECT_EQ(PanelText(*Form, 4), "Data: 3 , 2");

    // Back through the history: the steps act on the plot they were made
    // on, and the list and the grid follow.
    Undo(); // choose plot 1 again (from Ctrl+PgUp)
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 1);
    EXPECT_EQ(SelectedPlot(), 1);
    EXPECT_EQ(GridValues(), SecondValues);
    Undo(); // Ctrl+PgDown
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 0);
    EXPECT_EQ(GridValues(), Three);
    Undo(); // the point (3, 2)
    EXPECT_EQ(GridValues(), FirstValues);
    Undo(); // the click on plot 1
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 1);
    EXPECT_EQ(SelectedPlot(), 1);
    EXPECT_EQ(ListedSeries(), QStringList({ "falling" }));
    // Plot 2's three points, its series, its three axis steps, then the plot.
    for (int i = 0; i < 3 + 1 + 3; ++i)
        Undo();
    EXPECT_EQ(Doc(*Form).PlotCount(), 2);
    EXPECT_FALSE(In(*Form).OriginSet);
    EXPECT_EQ(History(*Form).undoText(), "Add plot");
    Undo();
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1" }));
    EXPECT_EQ(SelectedPlot(), 0);
    EXPECT_TRUE(ShownBold(0));
    EXPECT_EQ(ListedSeries(), QStringList({ "rising" }));
    EXPECT_EQ(GridValues(), FirstValues);

    // And forward again to the end.
    Redo();
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 2" }));
    EXPECT_EQ(SelectedPlot(), 1);
    EXPECT_FALSE(GridShowsSeries(*Form));
    while (History(*Form).canRedo())
        Redo();
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 0);
    EXPECT_EQ(SelectedPlot(), 0);
    EXPECT_EQ(GridValues(), Three);
    EXPECT_EQ(Doc(*Form).PlotInput(1).GetSeries(0)->Count(), 3);
    EXPECT_TRUE(Script.AllAnswersUsed());
}

TEST_F(PlotsTest, TheListModelIsToldExactlyWhatChanged)
{
    QAbstractItemModel* M = W<QListView>(*Form, "lvPlots")->model();
    QSignalSpy Inserted(M, &QAbstractItemModel::rowsInserted);
    QSignalSpy Removed(M, &QAbstractItemModel::rowsRemoved);
    QSignalSpy Reset(M, &QAbstractItemModel::modelReset);
    QSignalSpy Changed(M, &QAbstractItemModel::dataChanged);
    Act(*Form, "aAddPlot")->trigger();
    Act(*Form, "aAddPlot")->trigger();
    ASSERT_EQ(Inserted.size(), 2);
    EXPECT_EQ(Inserted[0][1].toInt(), 1);
    EXPECT_EQ(Inserted[1][1].toInt(), 2);
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 2", "Plot 3" }));

    Undo();
    ASSERT_EQ(Removed.size(), 1);
    EXPECT_EQ(Removed[0][1].toInt(), 2);
    EXPECT_EQ(Removed[0][2].toInt(), 2);
    Redo();
    ASSERT_EQ(Inserted.size(), 3);
    EXPECT_EQ(Inserted[2][1].toInt(), 2);

    // Deleting the middle plot (empty: no question) takes its row only.
    ClickPlot(1);
    Changed.clear();
    Act(*Form, "aDeletePlot")->trigger();
    ASSERT_EQ(Removed.size(), 2);
    EXPECT_EQ(Removed[1][1].toInt(), 1);
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 3" }));
    // The plot after it is current now.
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 1);
    EXPECT_EQ(SelectedPlot(), 1);
    Undo();
    ASSERT_EQ(Inserted.size(), 4);
    EXPECT_EQ(Inserted[3][1].toInt(), 1);
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 2", "Plot 3" }));
    EXPECT_EQ(SelectedPlot(), 1);
    EXPECT_EQ(Reset.size(), 0);

    // A plot added after a deletion gets a name no plot has.
    Redo();
    Act(*Form, "aAddPlot")->trigger();
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 3", "Plot 4" }));
    EXPECT_TRUE(Script.Asked.empty());
}

TEST_F(PlotsTest, F2RenamesThePlotInPlace)
{
    FillFirstPlot();
    AddSecondPlot();
    QSignalSpy Changed(W<QListView>(*Form, "lvPlots")->model(), &QAbstractItemModel::dataChanged);
    W<QListView>(*Form, "lvPlots")->setFocus();
    const size_t Asked = Script.Asked.size();
    Key(Qt::Key_F2, Qt::NoModifier, W<QListView>(*Form, "lvPlots"));
    QLineEdit* Editor = NameEditor();
    ASSERT_NE(Editor, nullptr);
    // The window's F2 (Rename series, which asks) stays out of the list.
    EXPECT_EQ(Script.Asked.size(), Asked);
    EXPECT_EQ(Editor->text(), "Plot 2");
    Editor->selectAll();
    QTest::keyClicks(Editor, "Lower panel");
    QTest::keyClick(Editor, Qt::Key_Return);
    // The delegate hands the name over once the key is done.
    QApplication::processEvents();
    EXPECT_EQ(NameEditor(), nullptr);
    EXPECT_EQ(Doc(*Form).PlotName(1), "Lower panel");
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Lower panel" }));
    EXPECT_EQ(History(*Form).undoText(), "Rename plot");
    // The renamed row only, and the series and grid stay as they were.
    ASSERT_GE(Changed.size(), 1);
    for (const QList<QVariant>& C : Changed)
        EXPECT_EQ(C[0].toModelIndex().row(), 1);
    EXPECT_EQ(GridValues(), SecondValues);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(0)->text(), "falling");

    Undo();
    EXPECT_EQ(Doc(*Form).PlotName(1), "Plot 2");
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 2" }));
    Redo();
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Lower panel" }));

    // Rename Plot (Shift+F2) opens the same editor on the current plot;
    // Escape leaves the name and makes no step.
    const int Steps = History(*Form).count();
    ClickPlot(0);
    Key(Qt::Key_F2, Qt::ShiftModifier);
    Editor = NameEditor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->text(), "Plot 1");
    QTest::keyClicks(Editor, "x");
    QTest::keyClick(Editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Doc(*Form).PlotName(0), "Plot 1");
    // The click on plot 1 is the one new step.
    EXPECT_EQ(History(*Form).count(), Steps + 1);
    // An empty name is refused.
    EXPECT_FALSE(W<QListView>(*Form, "lvPlots")
                     ->model()
                     ->setData(W<QListView>(*Form, "lvPlots")->model()->index(0, 0), "  "));
    EXPECT_EQ(Doc(*Form).PlotName(0), "Plot 1");
}

TEST_F(PlotsTest, DeletingAPlotWithPointsAsksFirst)
{
    FillFirstPlot();
    AddSecondPlot();
    using TWhat = TScriptedPrompter::TAsked::TWhat;
    const std::string Question = "Delete plot \"Plot 2\" with its 1 series and 3 points?";

    // No: nothing changes. Asked through the menu's action.
    Script.Asked.clear();
    Script.AnswerMessage(TModalResult::No);
    Act(*Form, "aDeletePlot")->trigger();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].What, TWhat::Message);
    EXPECT_EQ(Script.Asked[0].Text, Question);
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(Doc(*Form).PlotCount(), 2);
    EXPECT_EQ(History(*Form).undoText(), "Add point");

    // Yes, by Delete in the list.
    Script.AnswerMessage(TModalResult::Yes);
    W<QListView>(*Form, "lvPlots")->setFocus();
    Key(Qt::Key_Delete, Qt::NoModifier, W<QListView>(*Form, "lvPlots"));
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Text, Question);
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1" }));
    EXPECT_EQ(SelectedPlot(), 0);
    EXPECT_EQ(ListedSeries(), QStringList({ "rising" }));
    EXPECT_EQ(GridValues(), FirstValues);
    EXPECT_FALSE(Act(*Form, "aDeletePlot")->isEnabled());

    // Undo brings the plot back, current, with its points and axes.
    Undo();
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Plot 2" }));
    EXPECT_EQ(SelectedPlot(), 1);
    EXPECT_EQ(ListedSeries(), QStringList({ "falling" }));
    EXPECT_EQ(GridValues(), SecondValues);
    Redo();
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1" }));
    EXPECT_EQ(GridValues(), FirstValues);

    // The last plot stays, with a message and no step.
    const int Steps = History(*Form).count();
    Script.AnswerMessage(TModalResult::OK);
    W<QListView>(*Form, "lvPlots")->setFocus();
    Key(Qt::Key_Delete, Qt::NoModifier, W<QListView>(*Form, "lvPlots"));
    ASSERT_EQ(Script.Asked.size(), 3u);
    EXPECT_EQ(Script.Asked[2].Text,
        "The picture keeps at least one plot: \"Plot 1\" is its only one and cannot be deleted.");
    EXPECT_EQ(Doc(*Form).PlotCount(), 1);
    EXPECT_EQ(History(*Form).count(), Steps);
    EXPECT_EQ(GridValues(), FirstValues);
}

TEST_F(PlotsTest, ASavedSessionOpensWithItsPlots)
{
    // A picture of the paint box's size, loaded with Ctrl+L, so the presses
    // land on the same pixels.
    const QString Picture = Settings.Folder() + "/chart.png";
    QImage Image(640, 480, QImage::Format_RGB32);
    Image.fill(Qt::white);
    ASSERT_TRUE(Image.save(Picture));
    Script.AnswerFile(Picture.toStdString());
    Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Width(), 640);
    Key(Qt::Key_1, Qt::ControlModifier); // Actual Size
    ASSERT_DOUBLE_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), 1.0);

    FillFirstPlot();
    AddSecondPlot();
    TypeName("Lower panel");
    ASSERT_EQ(Doc(*Form).PlotName(1), "Lower panel");
    // The delegate hands the name over once the key is done.
    QApplication::processEvents();

    const std::string Path = Settings.Folder().toStdString() + "/two plots.phs";
    Script.AnswerFile(Path);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Modified(*Form));

    // A window of its own opens the file.
    Tester.reset();
    Form.reset();
    Form = std::make_unique<TMainForm>();
    Watch(*Form);
    ShowForm();
    Script.AnswerFile(Path);
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ListedPlots(), QStringList({ "Plot 1", "Lower panel" }));
    // The first plot is current after opening.
    EXPECT_EQ(Doc(*Form).CurrentPlot(), 0);
    EXPECT_EQ(SelectedPlot(), 0);
    EXPECT_EQ(ListedSeries(), QStringList({ "rising" }));
    // Each plot with its own axes: a plot picked shows its first series.
    ClickPlot(1);
    EXPECT_EQ(ListedSeries(), QStringList({ "falling" }));
    EXPECT_EQ(GridValues(), SecondValues);
    ClickPlot(0);
    EXPECT_EQ(ListedSeries(), QStringList({ "rising" }));
    EXPECT_EQ(GridValues(), FirstValues);
    EXPECT_TRUE(Act(*Form, "aDeletePlot")->isEnabled());
    EXPECT_TRUE(Script.AllAnswersUsed());
}

// At 1024 x 768 and at the window's own size, the grid shows its three
// columns whole beside its scroll bar, below the plot list.
TEST_F(PlotsTest, TheValueColumnsShowWhole)
{
    FillFirstPlot();
    for (int i = 0; i < 40; ++i)
        Press(120 + i, 300);
    for (const QSize Size : { QSize(1024, 768), QSize(1090, 759) }) {
        SCOPED_TRACE(Size.width());
        Form->resize(Size);
        QApplication::processEvents();
        ASSERT_TRUE(GridShowsSeries(*Form));
        int Columns = 0;
        for (int c = 0; c < 3; ++c)
            Columns += W<TCoordGrid>(*Form, "grCoords")->columnWidth(c);
        EXPECT_GE(W<TCoordGrid>(*Form, "grCoords")->viewport()->width(), Columns);
        EXPECT_TRUE(W<QListView>(*Form, "lvPlots")->isVisible());
        EXPECT_GE(W<TCoordGrid>(*Form, "grCoords")->height(),
            W<TCoordGrid>(*Form, "grCoords")->HeightForRows(TMainForm::LeastValueRows));
    }
}

// The Help menu: the shortcut list names every key of the menus.
TEST_F(PlotsTest, TheShortcutListShowsTheKeys)
{
    const QList<QStringList> Rows = ShortcutRows(*Form);
    const auto Has = [&Rows](const QStringList& Row) { return Rows.contains(Row); };
    EXPECT_TRUE(Has({ "Plots", "Next Plot",
        QKeySequence(Qt::CTRL | Qt::Key_PageDown).toString(QKeySequence::NativeText) }));
    EXPECT_TRUE(Has({ "Data > Series", "Rename", "F2" }));
    EXPECT_TRUE(Has({ "Calibrate", "Define Origin", "F5" }));
    EXPECT_TRUE(Has({ "Plot list", "Rename the plot in place", "F2 or double-click" }));
    int WithKeys = 0;
    for (QAction* A : W<QObject>(*Form, "alActions")->findChildren<QAction*>())
        WithKeys += A->shortcuts().isEmpty() ? 0 : 1;
    int FromMenus = 0;
    for (const QStringList& R : Rows)
        FromMenus += R[0].contains(QLatin1String("list")) || R[0].startsWith(QLatin1String("Picture"))
                || R[0].startsWith(QLatin1String("Value grid"))
            ? 0
            : 1;
    EXPECT_EQ(FromMenus, WithKeys);

    Act(*Form, "aShortcuts")->trigger();
    ASSERT_NE(W<QWidget>(*Form, "ShortcutsWindow"), nullptr);
    EXPECT_TRUE(W<QWidget>(*Form, "ShortcutsWindow")->isVisible());
    Act(*Form, "aHelp")->trigger();
    ASSERT_NE(W<QWidget>(*Form, "HelpWindow"), nullptr);
    EXPECT_TRUE(W<QWidget>(*Form, "HelpWindow")->isVisible());
    // Every picture the guide links to is there in the built-in help.
    auto* Text = W<QWidget>(*Form, "HelpWindow")->findChild<QTextBrowser*>(QStringLiteral("tbHelpText"));
    ASSERT_NE(Text, nullptr);
    QFile Guide(QStringLiteral(":/help/README.md"));
    ASSERT_TRUE(Guide.open(QIODevice::ReadOnly));
    const QString Markdown = QString::fromUtf8(Guide.readAll());
    int Pictures = 0;
    QRegularExpressionMatchIterator Links
        = QRegularExpression(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))")).globalMatch(Markdown);
    while (Links.hasNext()) {
        const QString Name = Links.next().captured(1);
        const QVariant Data = Text->loadResource(QTextDocument::ImageResource, QUrl(Name));
        EXPECT_FALSE(QImage::fromData(Data.toByteArray()).isNull()) << Name.toStdString();
        ++Pictures;
    }
    EXPECT_GT(Pictures, 0);
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aAbout")->trigger();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Text.rfind("Brenmoor Curve Gleaner", 0), 0u);
}

} // namespace
