// Error bars of a series: kept in the session beside the points (where
// older readers never look), exported as y_low and y_high, and changed only
// through steps the history takes back.

#include "compoundfile.h"
#include "core/dataexport.h"
#include "core/resample.h"
#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/storage.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Lists the element names inside the saved file's "Series" storage, opened read-only and
// exclusive. The names are sorted so the ElementsAre checks do not depend on the order in which
// the storage enumerates them.
std::vector<std::string> SeriesElements(const std::string& Path)
{
    const uint16_t Mode = StgMode(stgRead, stgShareExclusive, stgOpenExisting);
    TStorage R(Path, Mode);
    TStorage Sub("Series", Mode, R);
    std::vector<std::string> Names;
    TStgElement E;
    Sub.ResetEnumeration();
    while (Sub.Next(E))
        Names.push_back(E.Name);
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Reads the whole file for a byte comparison. A failed open is recorded as a test failure, and the
// test does not stop there.
std::string FileBytes(const std::string& Path)
{
    QFile F(QString::fromStdString(Path));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return F.readAll().toStdString();
}

struct TBoundsFixture : ::testing::Test
{
    // Members are built in declaration order, so the locale is in place before Doc exists and is
    // restored only after Doc is destroyed.
    TLocaleGuard Locale { PointLocale() };
    QTemporaryDir Dir;
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };

    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }

    // Only the origin: a value is the pixel offset from (10, 20), y up.
    // Series A: (1, 2) with y from 1 to 5, (3, 4) with y from 2 to 6.
    TDataSet* Fill()
    {
        Doc.Input->SetOrigin({ 10, 20 });
        TDataSet* S = Doc.Input->AddSeries();
        S->SetName("A");
        S->Points = { { 11, 18 }, { 13, 16 } };
        // Each bound is a set flag and two picture positions. With the origin at (10, 20), the
        // first point's ends 19 and 15 give values 1 and 5, and the second's 18 and 14.5 give 2
        // and 5.5, which the exports below expect.
        S->Bounds = { { true, { 11, 19 }, { 11, 15 } }, { true, { 13, 18 }, { 13, 14.5 } } };
        return S;
    }

    std::unique_ptr<TDocument> Load(const std::string& File, TMemoryPaintBox& B)
    {
        // The prompter stays alive until the load returns, so the question raised while loading is
        // answered with Ignore.
        TScriptedPrompter P;
        P.AnswerMessage(TModalResult::Ignore);
        auto D = std::make_unique<TDocument>(&B);
        D->LoadFromFile(File);
        return D;
    }
};

TEST_F(TBoundsFixture, BoundsRoundTripBesideThePointsAndNoneWritesTheFileAsBefore)
{
    TDataSet* S = Fill();
    const std::string Without = PathOf("without.phs");
    // Keeps the bounds aside so the same series can be saved once without them and once with them.
    const std::vector<TErrorBound> Kept = S->Bounds;
    S->Bounds.clear();
    Doc.SaveToFile(Without);
    S->Bounds = Kept;
    const std::string With = PathOf("with.phs");
    Doc.SaveToFile(With);

    // Bounds add one element of their own and nothing else to the series storage.
    EXPECT_THAT(SeriesElements(Without), ElementsAre("Names", "Serie0", "Specs"));
    EXPECT_THAT(SeriesElements(With), ElementsAre("Names", "Serie0", "Serie0Bounds", "Specs"));
    // The points' streams are the same bytes either way.
    for (const char* Stream : { "Serie0", "Names", "Specs" })
        EXPECT_EQ(ReadCompound(With, "Series", Stream), ReadCompound(Without, "Series", Stream)) << Stream;

    TMemoryPaintBox B2;
    const auto D2 = Load(With, B2);
    ASSERT_EQ(D2->Input->SeriesCount(), 1);
    EXPECT_EQ(D2->Input->GetSeries(0)->Points, S->Points);
    EXPECT_EQ(D2->Input->GetSeries(0)->Bounds, Kept);
    // Without bounds, saving what was loaded gives the same file again.
    TMemoryPaintBox B3;
    const auto D3 = Load(Without, B3);
    // A series loaded from a file without a bounds element has no bounds, so the re-save writes no
    // Serie0Bounds.
    EXPECT_FALSE(D3->Input->GetSeries(0)->HasBounds());
    const std::string Again = PathOf("again.phs");
    D3->SaveToFile(Again);
    EXPECT_EQ(FileBytes(Again), FileBytes(Without));
}

TEST_F(TBoundsFixture, AnOlderReaderSeesTheSeriesUnchanged)
{
    const QString Python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(Python))
        GTEST_SKIP() << "no /usr/bin/python3";
    Fill();
    const std::string File = PathOf("ole.phs");
    Doc.SaveToFile(File);
    // What a reader of the older layout reads: "Names" and each stream it names.
    const char* Script = R"PY(
import sys, struct, olefile
ole = olefile.OleFileIO(sys.argv[1])
names = ole.openstream('Series/Names').read().decode('utf-8')
for line in names.split('\r\n'):
    if not line:
        continue
    key, name = line.split('=', 1)
    b = ole.openstream('Series/' + key).read()
    n = struct.unpack('<i', b[:4])[0]
    print(name, n, list(struct.unpack('<%di' % (2 * n), b[4:4 + 8 * n])))
)PY";
    // The script reads each named stream as a little-endian 32-bit count followed by that many x,
    // y pairs of 32-bit integers, and prints the name, the count and the pairs.
    QProcess Py;
    Py.start(Python, { "-c", QString::fromUtf8(Script), QString::fromStdString(File) });
    // Waits at most a minute, so a stuck interpreter fails the test instead of hanging it.
    ASSERT_TRUE(Py.waitForFinished(60000));
    const QString Err = QString::fromUtf8(Py.readAllStandardError());
    // Only a missing olefile module skips the test; any other script error fails with its stderr.
    if (Py.exitCode() != 0 && Err.contains("No module named 'olefile'"))
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_EQ(Py.exitCode(), 0) << Err.toStdString();
    // The reader gets A's picture positions (11, 18) and (13, 16) and nothing of the bounds.
    EXPECT_EQ(QString::fromUtf8(Py.readAllStandardOutput()).toStdString(), "A 2 [11, 18, 13, 16]\n");
}

TEST_F(TBoundsFixture, ExportsHaveTheBoundsAndSeriesWithoutThemStayAsTheyWere)
{
    Fill();
    // B's point (15, 14) is the value (5, 6). B has no bounds, so it keeps two columns while A
    // gets four, and B's cells in the second row are empty.
    TDataSet* B = Doc.Input->AddSeries();
    B->SetName("B");
    B->Points = { { 15, 14 } };
    const TDataExport E(*Doc.Input);
    EXPECT_EQ(E.CsvText(), "A,,,,B,\r\nx,y,y_low,y_high,x,y\r\n1,2,1,5,5,6\r\n3,4,2,5.5,,\r\n");
    EXPECT_EQ(
        E.TxtText(), "A\t\t\t\tB\t\r\nx\ty\ty_low\ty_high\tx\ty\r\n1\t2\t1\t5\t5\t6\r\n3\t4\t2\t5.5\t\t\r\n");
    EXPECT_THAT(E.HtmlText("t"),
        HasSubstr("<th>x</th><th>y</th><th>y_low</th><th>y_high</th>\r\n"
                  "        <th>x</th><th>y</th>"));
    // MatLab gets A's bounds as a transposed two-column matrix of low and high, and B's as an
    // empty 2-by-0 matrix, so the cell array keeps one entry per series.
    EXPECT_THAT(E.MatLabText("t"),
        HasSubstr("Errors = {...\r\n    [1 5; ...\r\n     2 5.5]', ...\r\n    zeros(2,0)};"));
    const std::string Json = E.JsonText();
    EXPECT_THAT(Json, HasSubstr("\"color\": \"#"));
    EXPECT_THAT(
        Json, HasSubstr("\"errors\": [\n                [\n                    1,\n                    5\n"));
    // Searching for "errors" only after B's name shows that B's JSON entry has no errors key.
    EXPECT_EQ(Json.find("\"errors\"", Json.find("\"name\": \"B\"")), std::string::npos);

    // A point without a bound has empty cells; a series without any is as before.
    Doc.Input->GetSeries(0)->Bounds[1] = {};
    EXPECT_EQ(
        TDataExport(*Doc.Input).CsvText(), "A,,,,B,\r\nx,y,y_low,y_high,x,y\r\n1,2,1,5,5,6\r\n3,4,,,,\r\n");
    // With no bounds left in A, the y_low and y_high columns go, and the export matches a plain
    // one.
    Doc.Input->GetSeries(0)->Bounds.clear();
    EXPECT_EQ(TDataExport(*Doc.Input).CsvText(), "A,,B,\r\nx,y,x,y\r\n1,2,5,6\r\n3,4,,\r\n");
}

// At chosen x each bound is interpolated as y is; beyond the series, empty.
TEST_F(TBoundsFixture, ExportAtXInterpolatesEachBound)
{
    Fill();
    TDataExport E(Doc.ExportSources(), false);
    // x runs 1, 2, 3, 4. At 2, halfway between the points, y is 3, y_low is (1 + 2) / 2 = 1.5 and
    // y_high is (5 + 5.5) / 2 = 5.25. The value 4 lies past the last point at x = 3.
    ResampleAtX(E, TAtX::Range("1:1:4"), ".");
    EXPECT_EQ(E.CsvText(), "A,,,\r\nx,y,y_low,y_high\r\n1,2,1,5\r\n2,3,1.5,5.25\r\n3,4,2,5.5\r\n4,,,\r\n");
}

TEST_F(TBoundsFixture, EveryChangeOfTheBoundsIsAStepOfTheHistory)
{
    Doc.Input->SetOrigin({ 10, 20 });
    TEditor Ed(Doc);
    // The series is added directly rather than through the editor, so only the bound edits below
    // are steps of the history.
    TDataSet* S = Doc.Input->AddSeries();
    S->Points = { { 11, 18 }, { 13, 16 }, { 12, 17 } };
    const TErrorBound One { true, { 11, 19 }, { 11, 15 } };
    Ed.SetErrorBound(0, 0, One);
    EXPECT_EQ(Ed.Stack().undoText(), "Add error bar");
    EXPECT_EQ(S->GetBound(0), One);
    // BoundCount counts set bounds only; the other two points have none.
    EXPECT_EQ(S->BoundCount(), 1);
    Ed.Undo();
    EXPECT_FALSE(S->HasBounds());
    Ed.Redo();
    EXPECT_EQ(S->GetBound(0), One);

    // All at once, one step.
    const TErrorBound Two { true, { 13, 18 }, { 13, 14 } };
    Ed.SetErrorBounds(0, { One, Two, {} });
    EXPECT_EQ(Ed.Stack().undoText(), "Find error bars");
    EXPECT_EQ(S->BoundCount(), 2);
    const int Steps = Ed.Stack().count();
    Ed.SetErrorBounds(0, { One, Two, {} }); // the same: no step
    EXPECT_EQ(Ed.Stack().count(), Steps);

    // Deleting a point takes its bound, undoing brings it back.
    Ed.DeletePoints(0, 0, 1);
    EXPECT_EQ(S->GetBound(0), Two);
    Ed.Undo();
    EXPECT_EQ(S->GetBound(0), One);
    EXPECT_EQ(S->GetBound(1), Two);

    // A new order takes the bounds with the points.
    Ed.SortPointsByX(0);
    EXPECT_EQ(S->Points, (std::vector<TPointF> { { 11, 18 }, { 12, 17 }, { 13, 16 } }));
    EXPECT_EQ(S->GetBound(0), One);
    EXPECT_FALSE(S->GetBound(1).Set);
    EXPECT_EQ(S->GetBound(2), Two);
    // Undoing the sort puts Two back at index 1, the second point's place before sorting.
    Ed.Undo();
    EXPECT_EQ(S->GetBound(1), Two);
    // The further undos take back both bound edits, leaving the series without bounds.
    Ed.Undo();
    Ed.Undo();
    Ed.Undo();
    EXPECT_FALSE(S->HasBounds());
}

// Found error bars are noted in the series' recipe in the same step.
TEST_F(TBoundsFixture, TheRecipeRemembersFoundErrorBarsUntilUndone)
{
    Doc.Input->SetOrigin({ 10, 20 });
    TEditor Ed(Doc);
    // AddSeries through the editor adds this recipe for the new series, and SetErrorBounds then
    // changes it.
    TRecipe Recipe;
    Recipe.Mode = TRecipe::TMode::Markers;
    Ed.AddSeries("Means", { { 11, 18 }, { 13, 16 } }, Recipe);
    ASSERT_EQ(Doc.Recipes.size(), 1u);
    const auto Record = [](TRecipe& R) {
        R.ErrorBars = true;
        R.ErrorColor = RGBColor(1, 2, 3);
    };
    // Record changes the series' recipe inside the same step as the bounds, so one undo reverts
    // both.
    Ed.SetErrorBounds(0, { { true, { 11, 19 }, { 11, 15 } } }, EditText::FindErrorBars, Record);
    EXPECT_TRUE(Doc.Recipes[0].ErrorBars);
    EXPECT_EQ(Doc.Recipes[0].ErrorColor, RGBColor(1, 2, 3));
    EXPECT_EQ(Doc.Input->GetSeries(0)->BoundCount(), 1);
    Ed.Undo();
    EXPECT_FALSE(Doc.Recipes[0].ErrorBars);
    EXPECT_FALSE(Doc.Input->GetSeries(0)->HasBounds());
    Ed.Redo();
    EXPECT_TRUE(Doc.Recipes[0].ErrorBars);
    const std::string File = PathOf("recipe.phs");
    Doc.SaveToFile(File);
    // The recipe is saved to a root "Recipes" stream with the error keys as text lines and the
    // colour in hex.
    EXPECT_THAT(ReadCompound(File, "", "Recipes"), HasSubstr("ErrorBars=1\r\nErrorColor=#010203\r\n"));
}

// Points read again into a series whose error bars were found keep the
// recipe's note of them, and undo takes the new recipe back whole.
TEST_F(TBoundsFixture, ReadingPointsAgainKeepsTheErrorBarKeys)
{
    Doc.Input->SetOrigin({ 10, 20 });
    TEditor Ed(Doc);
    TRecipe First;
    First.Mode = TRecipe::TMode::Markers;
    First.Color = RGBColor(200, 0, 0);
    Ed.AddSeries("Means", { { 11, 18 }, { 13, 16 } }, First);
    Ed.SetErrorBounds(0, { { true, { 11, 19 }, { 11, 15 } } }, EditText::FindErrorBars, [](TRecipe& R) {
        R.ErrorBars = true;
        R.ErrorColor = RGBColor(1, 2, 3);
        R.ErrorTolerance = 33.0;
        R.ErrorLeft = 0.25;
        R.ErrorRight = 0.75;
        R.ErrorTop = 0.1;
        R.ErrorBottom = 0.9;
    });
    TRecipe Again;
    Again.Mode = TRecipe::TMode::Markers;
    Again.Color = RGBColor(0, 0, 200);
    Again.MinSize = 5.0;
    // Adding points to series 0 with a new recipe replaces its colour and sizes but carries over
    // every Error key set above.
    ASSERT_EQ(Ed.AddExtracted(0, { { 15, 14 } }, Again), 0);
    ASSERT_EQ(Doc.Recipes.size(), 1u);
    const TRecipe& R = Doc.Recipes[0];
    EXPECT_EQ(R.Series, "Means");
    EXPECT_EQ(R.Color, RGBColor(0, 0, 200));
    EXPECT_EQ(R.MinSize, 5.0);
    EXPECT_TRUE(R.ErrorBars);
    EXPECT_EQ(R.ErrorColor, RGBColor(1, 2, 3));
    EXPECT_EQ(R.ErrorTolerance, 33.0);
    EXPECT_EQ(R.ErrorLeft, 0.25);
    EXPECT_EQ(R.ErrorTop, 0.1);
    EXPECT_EQ(R.ErrorRight, 0.75);
    EXPECT_EQ(R.ErrorBottom, 0.9);
    // One undo brings back the first recipe's colour, and that recipe already carried ErrorBars
    // from the earlier step.
    Ed.Undo();
    EXPECT_EQ(Doc.Recipes[0].Color, RGBColor(200, 0, 0));
    EXPECT_TRUE(Doc.Recipes[0].ErrorBars);
    const std::string File = PathOf("again.phs");
    Ed.Redo();
    Doc.SaveToFile(File);
    EXPECT_THAT(ReadCompound(File, "", "Recipes"), HasSubstr("ErrorBars=1\r\nErrorColor=#010203\r\n"));
}

} // namespace
