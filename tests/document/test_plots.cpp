// Several plots on one picture: the document's list of plots, the edit
// layer's plot commands (and every other command acting on the plot it was
// made on), and the session file, whose first plot is what older readers see.

#include "compoundfile.h"
#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "document/storage.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One plot as the user sees it.
struct TPlotView
{
    std::string Name;
    TInputState State;
    std::string XLabel, YLabel;
    std::vector<std::pair<std::string, std::vector<TPointF>>> Series;
    std::vector<std::string> Recipes; // their series' names
    bool operator==(const TPlotView&) const = default;
};

struct TDocView
{
    std::vector<TPlotView> Plots;
    int Current = 0;
    bool operator==(const TDocView&) const = default;
};

std::ostream& operator<<(std::ostream& O, const TDocView& V)
{
    O << "current " << V.Current;
    for (const TPlotView& P : V.Plots) {
        const TCalibration& C = P.State.Calibration;
        O << "\n  [" << P.Name << "] origin " << C.Origin.x << "," << C.Origin.y << " x " << C.PointX.x << "="
          << C.ValueX << " y " << C.PointY.y << "=" << C.ValueY << " set " << P.State.OriginSet
          << P.State.PointXSet << P.State.PointYSet << P.State.ScaleXSet << P.State.ScaleYSet << " labels "
          << P.XLabel << "/" << P.YLabel << " recipes";
        for (const std::string& R : P.Recipes)
            O << " " << R;
        for (const auto& [Name, Points] : P.Series) {
            O << " {" << Name << ":";
            for (const TPointF& Pt : Points)
                O << " " << Pt.x << "," << Pt.y;
            O << "}";
        }
    }
    return O;
}

TDocView View(const TDocument& D)
{
    TDocView V;
    V.Current = D.CurrentPlot();
    for (int p = 0; p < D.PlotCount(); ++p) {
        const TDataInput& In = D.PlotInput(p);
        TPlotView P { D.PlotName(p), In.State(), In.XLabel, In.YLabel, {}, {} };
        for (int i = 0; i < In.SeriesCount(); ++i)
            P.Series.push_back({ In.GetSeries(i)->Name, In.GetSeries(i)->Points });
        for (const TRecipe& R : D.PlotRecipes(p))
            P.Recipes.push_back(R.Series);
        V.Plots.push_back(std::move(P));
    }
    return V;
}

TCalibration Panel(double Left, double Top)
{
    TCalibration C;
    C.Origin = { Left, Top + 100 };
    C.PointX = { Left + 100, Top + 100 };
    C.PointY = { Left, Top };
    C.ValueX = 10;
    C.ValueY = 1;
    return C;
}

TRecipe RecipeNamed(const std::string& Series)
{
    TRecipe R;
    R.Series = Series;
    R.Color = RGBColor(0, 0, 255);
    return R;
}

struct TPlotsFixture : ::testing::Test
{
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };
    TEditor Editor { Doc };
    QTemporaryDir Dir;
    int Changes = 0;

    void SetUp() override
    {
        // A picture, so that loading has nothing to ask about it.
        QImage Img(64, 48, QImage::Format_RGB32);
        Img.fill(qRgb(250, 250, 250));
        QByteArray Bytes;
        QBuffer Buf(&Bytes);
        Buf.open(QIODevice::WriteOnly);
        Img.save(&Buf, "PNG");
        TPicture Pic;
        Pic.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", "p.png");
        Doc.SetPicture(Pic, "p.png", false);
        Doc.Input->OnChange = [this](TObject*) { ++Changes; };
    }
    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }

    // Three plots: "Top" with two series and a recipe, "Middle" with one
    // series and a log axis, "Bottom" empty; "Top" is current.
    void ThreePlots()
    {
        Editor.SetCoordinateSystem(Panel(10, 10));
        Editor.SetXLabel("t");
        const int A = Editor.InsertSeries("a");
        Editor.AddPoints(A, { { 11, 12 }, { 13.5, 14 } });
        Editor.AddExtracted(-1, { { 20, 21 } }, RecipeNamed("ignored"));
        Editor.RenamePlot(0, "Top");
        TCalibration Log = Panel(10, 200);
        Log.KindY = TAxisKind::Log10;
        Log.OriginValueY = 1;
        Log.ValueY = 100;
        Editor.AddPlot("Middle", TInputState { Log, true, true, true, true, true });
        Editor.SetYLabel("p");
        Editor.AddPoint(Editor.InsertSeries("m"), { 30, 250.25 });
        Editor.AddPlot("Bottom");
        Editor.SetCurrentPlot(0);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The document

TEST_F(TPlotsFixture, ANewDocumentHasOneDefaultPlot)
{
    EXPECT_EQ(Doc.PlotCount(), 1);
    EXPECT_EQ(Doc.CurrentPlot(), 0);
    EXPECT_EQ(Doc.PlotName(0), "Plot 1");
    EXPECT_EQ(&Doc.PlotInput(0), Doc.Input.get());
    EXPECT_EQ(&Doc.PlotRecipes(0), &Doc.Recipes);
}

TEST_F(TPlotsFixture, SwitchingPlotsShowsEachPlotsOwnCalibrationSeriesAndRecipes)
{
    Doc.Input->SetOrigin({ 5, 6 });
    Doc.Input->AddSeries()->SetName("first");
    Doc.Recipes = { RecipeNamed("first") };
    TDataSet* const FirstSeries = Doc.Input->GetSeries(0);
    const int B = Doc.AddPlot("B", TInputState { Panel(300, 50), true, true, true, true, true });
    EXPECT_EQ(B, 1);
    // Adding leaves the current plot current.
    EXPECT_EQ(Doc.CurrentPlot(), 0);
    EXPECT_TRUE(Doc.PlotInput(1).IsComplete());
    EXPECT_EQ(Doc.PlotInput(1).SeriesCount(), 0);

    Changes = 0;
    Doc.SetCurrentPlot(1);
    EXPECT_EQ(Changes, 1); // the window hears of it once, through the same input
    EXPECT_EQ(Doc.Input->Origin, (TPointF { 300, 150 }));
    EXPECT_TRUE(Doc.Input->IsComplete());
    EXPECT_EQ(Doc.Input->SeriesCount(), 0);
    EXPECT_TRUE(Doc.Recipes.empty());
    // The first plot, parked, keeps its content; its series object moved
    // with it and reports to its new owner.
    const TDataInput& First = Doc.PlotInput(0);
    EXPECT_EQ(First.Origin, (TPointF { 5, 6 }));
    ASSERT_EQ(First.SeriesCount(), 1);
    EXPECT_EQ(First.GetSeries(0), FirstSeries);
    EXPECT_EQ(FirstSeries->Owner, &First);
    ASSERT_EQ(Doc.PlotRecipes(0).size(), 1u);

    // A change of the parked plot's series does not reach the window.
    Changes = 0;
    Doc.PlotInput(0).GetSeries(0)->AddPoint(1, 1);
    EXPECT_EQ(Changes, 0);

    Doc.SetCurrentPlot(0);
    EXPECT_EQ(Doc.Input->GetSeries(0), FirstSeries);
    EXPECT_EQ(FirstSeries->Owner, Doc.Input.get());
    Changes = 0;
    FirstSeries->AddPoint(2, 2);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Doc.Recipes.size(), 1u);
}

TEST_F(TPlotsFixture, TakingTheCurrentPlotMakesItsNeighbourCurrent)
{
    Doc.AddPlot("B");
    Doc.AddPlot("C");
    Doc.SetCurrentPlot(1);
    Doc.Input->AddSeries()->SetName("in B");
    std::unique_ptr<TPlot> Taken = Doc.TakePlot(1);
    ASSERT_TRUE(Taken);
    EXPECT_EQ(Taken->Name, "B");
    ASSERT_EQ(Taken->Parked->SeriesCount(), 1); // parked with its content
    EXPECT_EQ(Doc.PlotCount(), 2);
    EXPECT_EQ(Doc.PlotName(Doc.CurrentPlot()), "C");
    Doc.InsertPlot(1, std::move(Taken));
    EXPECT_EQ(Doc.PlotName(Doc.CurrentPlot()), "C");
    EXPECT_EQ(Doc.PlotInput(1).GetSeries(0)->Name, "in B");
    // The last plot stays.
    ASSERT_TRUE(Doc.TakePlot(0));
    ASSERT_TRUE(Doc.TakePlot(0));
    EXPECT_FALSE(Doc.TakePlot(0));
    EXPECT_EQ(Doc.PlotCount(), 1);
}

// ---------------------------------------------------------------------------
// The edit layer

TEST_F(TPlotsFixture, EveryPlotStepUndoesAndRedoesToTheSameDocument)
{
    std::vector<TDocView> Views { View(Doc) };
    const auto Step = [&](const std::function<void()>& F) {
        F();
        Views.push_back(View(Doc));
    };
    Step([&] { Editor.SetCoordinateSystem(Panel(10, 10)); });
    Step([&] { Editor.AddPoint(Editor.Stack().count() ? 0 : 0, { 1, 2 }); });
    Step([&] { Editor.AddPlot("B", TInputState { Panel(200, 10), true, true, true, true, true }); });
    Step([&] { Editor.InsertSeries("b1"); });
    Step([&] { Editor.AddPoints(0, { { 201, 3 }, { 202, 4 } }); });
    Step([&] { Editor.AddExtracted(0, { { 203, 5 } }, RecipeNamed("x")); });
    Step([&] { Editor.RenamePlot(0, "A"); });
    Step([&] { Editor.AddPlot(""); });
    Step([&] { Editor.SetCurrentPlot(0); });
    Step([&] { Editor.MovePoint(0, 0, { 9, 9 }); });
    Step([&] { Editor.DeletePlot(0); }); // the current one
    Step([&] { Editor.DeletePlot(1); }); // another
    Step([&] { Editor.SetYLabel("volts"); });
    ASSERT_EQ(Editor.Stack().count(), int(Views.size()) - 1);
    EXPECT_EQ(Views[8].Plots[2].Name, "Plot 3");
    EXPECT_EQ(Views[11].Plots.size(), 2u);
    EXPECT_EQ(Views[12].Plots.size(), 1u);
    EXPECT_EQ(Views[12].Plots[0].Name, "B");

    for (int i = int(Views.size()) - 2; i >= 0; --i) {
        Editor.Undo();
        EXPECT_EQ(View(Doc), Views[size_t(i)]) << "after undoing step " << i + 1;
    }
    for (size_t i = 1; i < Views.size(); ++i) {
        Editor.Redo();
        EXPECT_EQ(View(Doc), Views[i]) << "after redoing step " << i;
    }
    EXPECT_FALSE(Editor.DeletePlot(0)); // never the last plot
}

// A step acts on the plot it was made on, even when another plot has
// become current without a step of the history (a tool, a load).
TEST_F(TPlotsFixture, AStepIsUndoneOnItsOwnPlot)
{
    ThreePlots();
    const TDocView Before = View(Doc);
    Editor.AddPoints(0, { { 40, 41 }, { 42, 43 } });
    Editor.SetOrigin({ 15, 111 });
    const TDocView After = View(Doc);
    Doc.SetCurrentPlot(1);
    Editor.Undo();
    Editor.Undo();
    EXPECT_EQ(View(Doc), Before);
    EXPECT_EQ(Doc.CurrentPlot(), 0); // where the change is shown
    Doc.SetCurrentPlot(2);
    Editor.Redo();
    Editor.Redo();
    EXPECT_EQ(View(Doc), After);
}

TEST_F(TPlotsFixture, HistoryStepsNameTheCurrentPlot)
{
    ThreePlots();
    std::vector<THistoryStep> Steps;
    Editor.OnHistoryStep = [&](const THistoryStep& S) { Steps.push_back(S); };
    Editor.Undo(); // choosing "Top" again
    Editor.Undo(); // adding "Bottom"
    ASSERT_EQ(Steps.size(), 2u);
    EXPECT_EQ(Steps[0].Plot, 2);
    EXPECT_EQ(Steps[1].Plot, 1);
    EXPECT_EQ(Steps[1].Series, 0); // "m", shown when "Bottom" was added
    EXPECT_EQ(Editor.Stack().undoText().toStdString(), "Add point");
}

TEST_F(TPlotsFixture, ExtractedRecipesStayWithTheirPlot)
{
    ThreePlots();
    Editor.SetCurrentPlot(1);
    Editor.AddExtracted(-1, { { 50, 250 } }, RecipeNamed(""));
    ASSERT_EQ(Doc.Recipes.size(), 1u);
    EXPECT_EQ(Doc.Recipes[0].Series, "<Unnamed>");
    ASSERT_EQ(Doc.PlotRecipes(0).size(), 1u);
    EXPECT_EQ(Doc.PlotRecipes(0)[0].Series, "<Unnamed>");
    EXPECT_EQ(Doc.PlotInput(0).SeriesCount(), 2);
    Editor.Undo();
    EXPECT_TRUE(Doc.Recipes.empty());
    EXPECT_EQ(Doc.PlotRecipes(0).size(), 1u);
}

// ---------------------------------------------------------------------------
// The session file

TEST_F(TPlotsFixture, EveryPlotComesBackFromTheFile)
{
    ThreePlots();
    Editor.SetCurrentPlot(2); // which plot is current does not matter
    const std::string File = PathOf("three.phs");
    Doc.SaveToFile(File);

    TMemoryPaintBox Box2 { 640, 480 };
    TDocument Back(&Box2);
    Back.AddPlot("left over");
    Back.LoadFromFile(File);
    TDocView Want = View(Doc);
    Want.Current = 0;
    EXPECT_EQ(View(Back), Want);

    // Saved again, the file is the same.
    const std::string Again = PathOf("again.phs");
    Back.SaveToFile(Again);
    QFile A(QString::fromStdString(File)), B(QString::fromStdString(Again));
    ASSERT_TRUE(A.open(QIODevice::ReadOnly) && B.open(QIODevice::ReadOnly));
    EXPECT_EQ(A.readAll(), B.readAll());
}

// A session of one plot is the file it always was: plot names and plots
// that came and went leave no trace.
TEST_F(TPlotsFixture, OnePlotIsWrittenAsBefore)
{
    Doc.Input->SetOrigin({ 10, 110 });
    Doc.Input->AddSeries()->Points = { { 1, 2 } };
    const std::string Plain = PathOf("plain.phs");
    Doc.SaveToFile(Plain);

    const std::string Visited = PathOf("visited.phs");
    Editor.AddPlot("other", TInputState { Panel(1, 1), true, true, true, true, true });
    Editor.RenamePlot(1, "renamed");
    Editor.DeletePlot(1);
    Doc.SaveToFile(Visited);
    QFile A(QString::fromStdString(Plain)), B(QString::fromStdString(Visited));
    ASSERT_TRUE(A.open(QIODevice::ReadOnly) && B.open(QIODevice::ReadOnly));
    EXPECT_EQ(A.readAll(), B.readAll());
    EXPECT_EQ(ReadCompound(Plain, "", "Document"),
        "PictureName=p.png\r\nWidth=640\r\nHeight=480\r\nXLabel=x\r\nYLabel=y\r\nOrigin=(10,110)\r\n");

    // A named plot keeps its name in a key older readers pass over.
    Editor.RenamePlot(0, "Panel (a)");
    Doc.SaveToFile(Visited);
    EXPECT_EQ(ReadCompound(Visited, "", "Document"),
        "PictureName=p.png\r\nWidth=640\r\nHeight=480\r\nXLabel=x\r\nYLabel=y\r\nOrigin=(10,110)\r\n"
        "PlotName=Panel (a)\r\n");
    TMemoryPaintBox Box2 { 640, 480 };
    TDocument Back(&Box2);
    Back.LoadFromFile(Visited);
    EXPECT_EQ(Back.PlotCount(), 1);
    EXPECT_EQ(Back.PlotName(0), "Panel (a)");
}

// What a reader of the documented layout that knows nothing of plots finds:
// the first plot's calibration and series, exactly, and none of the others'.
TEST_F(TPlotsFixture, AnOlderReaderSeesTheFirstPlotOnly)
{
    const QString Python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(Python))
        GTEST_SKIP() << "no /usr/bin/python3";
    ThreePlots();
    const std::string File = PathOf("three.phs");
    Doc.SaveToFile(File);
    // The older reader: the root "Document" keys, "Series/Names" and the
    // streams it names, as the README describes them.
    const char* Script = R"PY(
import sys, struct, olefile
ole = olefile.OleFileIO(sys.argv[1])
doc = dict(l.split('=', 1) for l in ole.openstream('Document').read().decode('utf-8').split('\r\n') if '=' in l)
for k in ('XLabel', 'YLabel', 'Origin', 'PointX', 'PointY', 'ScaleX', 'ScaleY'):
    print(k, doc.get(k))
names = [l.split('=', 1) for l in ole.openstream('Series/Names').read().decode('utf-8').split('\r\n') if l]
for key, name in names:
    data = ole.openstream('Series/' + key).read()
    n = struct.unpack('<i', data[:4])[0]
    pts = struct.unpack('<%di' % (2 * n), data[4:4 + 8 * n])
    print(name, n, pts)
print('top', sorted(e[0] for e in ole.listdir(streams=True, storages=True) if len(e) == 1))
)PY";
    QProcess Py;
    Py.start(Python, { "-c", QString::fromUtf8(Script), QString::fromStdString(File) });
    ASSERT_TRUE(Py.waitForFinished(60000));
    const QString Err = QString::fromUtf8(Py.readAllStandardError());
    if (Py.exitCode() != 0 && Err.contains("No module named 'olefile'"))
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_EQ(Py.exitCode(), 0) << Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(Py.readAllStandardOutput()).toStdString(),
        "XLabel t\n"
        "YLabel y\n"
        "Origin (10,110)\n"
        "PointX (110,110)\n"
        "PointY (10,10)\n"
        "ScaleX 10\n"
        "ScaleY 1\n"
        "a 2 (11, 12, 14, 14)\n"
        "<Unnamed> 1 (20, 21)\n"
        "top ['Content', 'Document', 'Picture', 'Plots', 'Recipes', 'Series']\n");
}

TEST_F(TPlotsFixture, AFurtherPlotMissingItsDocumentIsAskedAbout)
{
    ThreePlots();
    const std::string File = PathOf("three.phs");
    Doc.SaveToFile(File);
    // A file cut after "Plot2": the load reads the plots up to it.
    {
        const uint16_t Mode = StgMode(stgWrite, stgShareExclusive, stgCreate);
        TStorage R(PathOf("cut.phs"), Mode);
        for (const char* Name : { "Content", "Document" }) {
            const std::string Bytes = ReadCompound(File, "", Name);
            TStgStream S(Name, R, Mode);
            S.Write(Bytes.data(), Bytes.size());
            S.Close();
        }
        TStorage Plots("Plots", Mode, R);
        TStorage P2("Plot2", Mode, Plots);
        TStorage P4("Plot4", Mode, Plots);
        R.Commit();
    }
    TScriptedPrompter Prompts;
    Prompts.AnswerMessage(TModalResult::Ignore);
    TMemoryPaintBox Box2 { 640, 480 };
    TDocument Back(&Box2);
    Back.LoadFromFile(PathOf("cut.phs"));
    EXPECT_EQ(
        Prompts.Messages(), std::vector<std::string> { "Stream Plot2/Document missing. Continue anyway?" });
    // Plot2 loads empty under its default name; Plot4, after the gap, is
    // not read.
    ASSERT_EQ(Back.PlotCount(), 2);
    EXPECT_EQ(Back.PlotName(1), "Plot 2");
    EXPECT_EQ(Back.PlotInput(1).SeriesCount(), 0);
    EXPECT_TRUE(Back.PlotInput(0).IsComplete());
}
