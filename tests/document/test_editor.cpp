// The edit layer: every command done, undone and redone against the whole
// document, the modified flag following the history, and large batches as one
// step.

#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Everything the user can change, as one comparable value.
struct TSnapshot
{
    // Calibration and its set flags, as one value from State().
    TInputState State;
    std::string XLabel, YLabel;
    // The name and points of each series, in order.
    std::vector<std::pair<std::string, std::vector<TPointF>>> Series;
    std::vector<TRecipe> Recipes;
    std::string PictureName;
    int32_t PictureWidth = 0;
    int32_t Width = 0, Height = 0;
    // The editor's modified flag is part of the value, so an undo back to the saved state must
    // also clear it.
    bool Modified = false;

    // Defaulted equality compares every field, so any difference in what the user can change makes
    // two snapshots unequal.
    bool operator==(const TSnapshot&) const = default;
};

// Lets gtest print both snapshots when EXPECT_EQ fails; recipes appear only by their series name.
std::ostream& operator<<(std::ostream& O, const TSnapshot& S)
{
    const TCalibration& C = S.State.Calibration;
    O << "origin " << C.Origin.x << "," << C.Origin.y << (S.State.OriginSet ? "" : "(unset)") << " x "
      << C.PointX.x << "," << C.PointX.y << "=" << C.ValueX << " y " << C.PointY.x << "," << C.PointY.y << "="
      << C.ValueY << " labels " << S.XLabel << "/" << S.YLabel << " picture " << S.PictureName << " "
      << S.Width << "x" << S.Height << " modified " << S.Modified << " recipes";
    for (const TRecipe& R : S.Recipes)
        O << " " << R.Series;
    O << " series";
    for (const auto& [Name, Points] : S.Series) {
        O << " [" << Name << ":";
        for (const TPointF& P : Points)
            O << " " << P.x << "," << P.y;
        O << "]";
    }
    return O;
}

// Reads the document behind the editor; from the editor itself only Modified is taken.
TSnapshot Snapshot(const TEditor& E)
{
    const TDocument& D = E.Document();
    TSnapshot S;
    S.State = D.Input->State();
    S.XLabel = D.Input->XLabel;
    S.YLabel = D.Input->YLabel;
    for (int i = 0; i < D.Input->SeriesCount(); ++i)
        S.Series.push_back({ D.Input->GetSeries(i)->Name, D.Input->GetSeries(i)->Points });
    S.Recipes = D.Recipes;
    S.PictureName = D.PictureName;
    S.PictureWidth = D.Picture.Width();
    S.Width = D.Width();
    S.Height = D.Height();
    S.Modified = E.Modified();
    return S;
}

// Builds a filled picture from PNG bytes; the result of the encode is not checked.
TPicture SmallPicture(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(qRgb(10, 200, 30));
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "PNG");
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", "p.png");
    return P;
}

struct TEditorFixture : ::testing::Test
{
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };
    // Declared after Doc, so the document exists when the editor takes it and is destroyed after
    // the editor.
    TEditor Editor { Doc };
    int Changes = 0;
    int Redraws = 0;

    void SetUp() override
    {
        // Counts the input's change notifications, which the tests expect once for each applied
        // edit, undo or redo.
        Doc.Input->OnChange = [this](TObject*) { ++Changes; };
    }

    // A document with a complete system and two series, saved.
    void Prepare()
    {
        // Origin (100,400), an X axis at (500,400) worth 10 and a Y axis at (100,100.5) worth 5;
        // series 0 "first" gets three points and series 1 "second" gets one; MarkSaved comes last,
        // so this is the saved state an undo can return to.
        Editor.SetOrigin({ 100, 400 });
        Editor.SetXAxis({ 500, 400 }, 10);
        Editor.SetYAxis({ 100, 100.5 }, 5);
        // InsertSeries returns the index of the new series, 0 here.
        const int A = Editor.InsertSeries("first");
        Editor.AddPoints(A, { { 1, 2 }, { 3.5, 4 }, { 5, 6 } });
        Editor.InsertSeries("second");
        Editor.AddPoint(1, { 7, 8 });
        Editor.MarkSaved();
    }
};

// One row of the command table: the edit to make, the undo text it must push, and Expect, which
// turns a copy of the state before into the state after.
struct TCommandCase
{
    const char* Name;
    std::function<void(TEditor&)> Edit;
    const char* UndoText; // the step's name as the stack gives it
    std::function<void(const TSnapshot& Before, TSnapshot& Expected)> Expect;
};

const TPicture& Picture40x30()
{
    // Built once on first use and shared by every case.
    static const TPicture P = SmallPicture(40, 30);
    return P;
}

// What an extraction of either kind over a region records.
TRecipe Found(TRecipe::TMode Mode)
{
    // Both modes record the same colour, tolerance and pixel region, so the cases differ only in
    // mode.
    TRecipe R;
    R.Mode = Mode;
    R.Color = 0x0000E6;
    R.Tolerance = 12;
    R.Units = TRecipe::TUnits::Pixels;
    R.Left = 10;
    R.Top = 20;
    R.Right = 300;
    R.Bottom = 200;
    return R;
}

// The recipe as stored after the edit, carrying the name of the series the points went to.
TRecipe Named(TRecipe R, const char* Series)
{
    R.Series = Series;
    return R;
}

const TCommandCase Commands[] = {
    { "move origin",
        [](TEditor& E) {
            E.SetOrigin({ 90.25, 410 });
        },
        "Move origin",
        [](const TSnapshot&, TSnapshot& X) {
            X.State.Calibration.Origin = { 90.25, 410 };
        } },
    { "define x axis",
        [](TEditor& E) {
            E.SetXAxis({ 600, 401 }, 20);
        },
        "Define X axis",
        [](const TSnapshot&, TSnapshot& X) {
            X.State.Calibration.PointX = { 600, 401 };
            X.State.Calibration.ValueX = 20;
        } },
    { "define y axis",
        [](TEditor& E) {
            E.SetYAxis({ 99, 50 }, -3);
        },
        "Define Y axis",
        [](const TSnapshot&, TSnapshot& X) {
            X.State.Calibration.PointY = { 99, 50 };
            X.State.Calibration.ValueY = -3;
        } },
    { "coordinate system",
        [](TEditor& E) {
            // Starts from the current calibration, so only the three fields set below change.
            TCalibration C = E.Input().Calibration();
            C.Origin = { 0, 0 };
            C.ValueY = 9;
            C.KindX = TAxisKind::Log10;
            E.SetCoordinateSystem(C);
        },
        "Edit coordinate system",
        [](const TSnapshot&, TSnapshot& X) {
            X.State.Calibration.Origin = { 0, 0 };
            X.State.Calibration.ValueY = 9;
            X.State.Calibration.KindX = TAxisKind::Log10;
        } },
    { "x label", [](TEditor& E) { E.SetXLabel("time"); }, "Set X label",
        [](const TSnapshot&, TSnapshot& X) { X.XLabel = "time"; } },
    { "y label", [](TEditor& E) { E.SetYLabel("volt"); }, "Set Y label",
        [](const TSnapshot&, TSnapshot& X) { X.YLabel = "volt"; } },
    { "insert series", [](TEditor& E) { E.InsertSeries("third"); }, "Insert series",
        [](const TSnapshot&, TSnapshot& X) {
            X.Series.push_back({ "third", {} });
        } },
    { "delete first series", [](TEditor& E) { E.DeleteSeries(0); }, "Delete series",
        [](const TSnapshot&, TSnapshot& X) { X.Series.erase(X.Series.begin()); } },
    { "rename series", [](TEditor& E) { E.RenameSeries(1, "renamed"); }, "Rename series",
        [](const TSnapshot&, TSnapshot& X) { X.Series[1].first = "renamed"; } },
    { "add point",
        [](TEditor& E) {
            E.AddPoint(0, { 9.75, 10 });
        },
        "Add point",
        [](const TSnapshot&, TSnapshot& X) {
            X.Series[0].second.push_back({ 9.75, 10 });
        } },
    { "add points",
        [](TEditor& E) {
            E.AddPoints(1, { { 1, 1 }, { 2, 2 } });
        },
        "Add points",
        [](const TSnapshot&, TSnapshot& X) {
            X.Series[1].second.insert(X.Series[1].second.end(), { { 1, 1 }, { 2, 2 } });
        } },
    { "extracted curve into a series",
        [](TEditor& E) {
            // Goes into the existing series 1, "second", so the recipe is named after it.
            E.AddExtracted(1, { { 11.5, 12.25 }, { 13, 14 } }, Found(TRecipe::TMode::Line));
        },
        "Extract curve",
        [](const TSnapshot&, TSnapshot& X) {
            X.Series[1].second.insert(X.Series[1].second.end(), { { 11.5, 12.25 }, { 13, 14 } });
            X.Recipes.push_back(Named(Found(TRecipe::TMode::Line), "second"));
        } },
    { "extracted markers as a new series",
        [](TEditor& E) {
            // Index -1 makes a new series named <Unnamed>, and the recipe takes that name.
            E.AddExtracted(-1, { { 20.5, 30 }, { 40, 50.75 } }, Found(TRecipe::TMode::Markers));
        },
        "Extract markers",
        [](const TSnapshot&, TSnapshot& X) {
            X.Series.push_back({ "<Unnamed>", { { 20.5, 30 }, { 40, 50.75 } } });
            X.Recipes.push_back(Named(Found(TRecipe::TMode::Markers), "<Unnamed>"));
        } },
    { "delete points", [](TEditor& E) { E.DeletePoints(0, 0, 2); }, "Delete points",
        [](const TSnapshot&, TSnapshot& X) {
            // DeletePoints(0, 0, 2) removes the first two of the three points of series 0; the
            // third stays.
            auto& P = X.Series[0].second;
            P.erase(P.begin(), P.begin() + 2);
        } },
    { "delete middle point", [](TEditor& E) { E.DeletePoints(0, 1, 1); }, "Delete point",
        [](const TSnapshot&, TSnapshot& X) {
            // Deleting a single point gives the singular step name Delete point.
            auto& P = X.Series[0].second;
            P.erase(P.begin() + 1);
        } },
    { "move point",
        [](TEditor& E) {
            E.MovePoint(0, 2, { 50.5, 60 });
        },
        "Move point",
        [](const TSnapshot&, TSnapshot& X) {
            X.Series[0].second[2] = { 50.5, 60 };
        } },
    { "load picture", [](TEditor& E) { E.LoadPicture(Picture40x30(), "p.png"); }, "Load picture",
        [](const TSnapshot&, TSnapshot& X) {
            // Loading a picture resizes the document to it, so width and height become 40x30.
            X.PictureName = "p.png";
            X.PictureWidth = 40;
            X.Width = 40;
            X.Height = 30;
        } },
};

// Adds the table row, given by GetParam, to the editor fixture.
class EditCommand : public TEditorFixture, public ::testing::WithParamInterface<TCommandCase>
{
};

} // namespace

TEST_P(EditCommand, DoneUndoneAndRedoneExactly)
{
    const TCommandCase& C = GetParam();
    Prepare();
    const TSnapshot Before = Snapshot(Editor);
    ASSERT_FALSE(Before.Modified);
    // Expected starts as Before and takes the case's changes; Modified becomes true because the
    // edit leaves the saved state.
    TSnapshot Expected = Before;
    C.Expect(Before, Expected);
    Expected.Modified = true;

    C.Edit(Editor);
    EXPECT_EQ(Snapshot(Editor), Expected) << "done";
    // undoText is the name of the most recent step.
    EXPECT_EQ(Editor.Stack().undoText().toStdString(), C.UndoText);
    EXPECT_TRUE(Editor.Stack().canUndo());
    EXPECT_FALSE(Editor.Stack().canRedo());

    Editor.Undo();
    // Undo returns to Before, Modified false included, because the saved state is reached again.
    EXPECT_EQ(Snapshot(Editor), Before) << "undone";
    EXPECT_EQ(Editor.Stack().redoText().toStdString(), C.UndoText);

    Editor.Redo();
    EXPECT_EQ(Snapshot(Editor), Expected) << "redone";

    // And once more around: the series taken out and put back are whole.
    Editor.Undo();
    EXPECT_EQ(Snapshot(Editor), Before) << "undone again";
    Editor.Redo();
    EXPECT_EQ(Snapshot(Editor), Expected) << "redone again";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditCommand, ::testing::ValuesIn(Commands), [](const ::testing::TestParamInfo<TCommandCase>& I) {
        // gtest takes only letters, digits and underscores in test names, so "move origin" becomes
        // move_origin; the unsigned char cast keeps isalnum defined for any byte.
        std::string N = I.param.Name;
        for (char& Ch : N)
            if (!isalnum(static_cast<unsigned char>(Ch)))
                Ch = '_';
        return N;
    });

TEST_F(TEditorFixture, TheWholeHistoryGoesBackToAnEmptyDocumentAndForwardAgain)
{
    // Taken before Prepare, so it is the fresh document with no history.
    const TSnapshot Empty = Snapshot(Editor);
    Prepare();
    Editor.SetXLabel("t");
    Editor.DeleteSeries(0);
    const TSnapshot Full = Snapshot(Editor);
    // Undoes every step, including Prepare's, back past the saved state.
    while (Editor.Stack().canUndo())
        Editor.Undo();
    TSnapshot Back = Snapshot(Editor);
    EXPECT_TRUE(Back.Modified); // the saved state lies ahead
    Back.Modified = false;
    // Apart from Modified, undoing everything restores the fresh document.
    EXPECT_EQ(Back, Empty);
    // OriginSet is false, so the origin is unset again, not merely back at the same coordinates.
    EXPECT_FALSE(Doc.Input->OriginSet);
    while (Editor.Stack().canRedo())
        Editor.Redo();
    // Redoing everything reaches the state before the undos, Modified included.
    EXPECT_EQ(Snapshot(Editor), Full);
}

TEST_F(TEditorFixture, TheFirstPointOfADocumentBringsItsSeriesInOneStep)
{
    // Series index -1 creates an <Unnamed> series for the point and returns its index, 0; creating
    // the series and adding the point make one step, undone together.
    EXPECT_EQ(Editor.AddPoint(-1, { 3, 4 }), 0);
    ASSERT_EQ(Doc.Input->SeriesCount(), 1);
    EXPECT_EQ(Doc.Input->GetSeries(0)->Name, "<Unnamed>");
    EXPECT_EQ(Editor.Stack().count(), 1);
    Editor.Undo();
    EXPECT_EQ(Doc.Input->SeriesCount(), 0);
    Editor.Redo();
    ASSERT_EQ(Doc.Input->SeriesCount(), 1);
    EXPECT_EQ(Doc.Input->GetSeries(0)->Points, (std::vector<TPointF> { { 3, 4 } }));
}

TEST_F(TEditorFixture, UndoingBackToTheSavedStateClearsTheModifiedFlag)
{
    int Notices = 0;
    // Counts each change of the flag: set by SetOrigin, cleared by MarkSaved, set by SetXLabel,
    // cleared by Undo, set by the second Undo and cleared by Redo, 6 in all.
    Editor.OnModifiedChanged = [&] { ++Notices; };
    EXPECT_FALSE(Editor.Modified());
    Editor.SetOrigin({ 1, 2 });
    EXPECT_TRUE(Editor.Modified());
    Editor.MarkSaved();
    EXPECT_FALSE(Editor.Modified());
    Editor.SetXLabel("a");
    EXPECT_TRUE(Editor.Modified());
    Editor.Undo();
    EXPECT_FALSE(Editor.Modified());
    Editor.Undo();
    EXPECT_TRUE(Editor.Modified());
    Editor.Redo();
    EXPECT_FALSE(Editor.Modified());
    EXPECT_EQ(Notices, 6);
    // A new branch from an earlier state never reaches the saved one again.
    Editor.Undo();
    Editor.SetYLabel("b");
    // SetYLabel dropped the redo step that led to the saved state, so undoing back to the
    // origin-only state leaves Modified true.
    Editor.Undo();
    EXPECT_TRUE(Editor.Modified());
    // A change the history cannot take back keeps the document modified
    // until it is saved; a new history starts clean.
    Editor.MarkSaved();
    Editor.ForceModified();
    EXPECT_TRUE(Editor.Modified());
    Editor.ResetHistory();
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(Editor.Stack().canUndo());
}

TEST_F(TEditorFixture, AHundredThousandPointsAreOneStepAndOneNotificationEachWay)
{
    const int S = Editor.InsertSeries("many");
    std::vector<TPointF> Points;
    // x runs in half steps, and y stays between 0 and 479.
    for (int i = 0; i < 100000; ++i)
        Points.push_back({ i * 0.5, double(i % 480) });
    const int StepsBefore = Editor.Stack().count();
    Changes = 0;
    Editor.AddPoints(S, Points);
    // The whole batch raises one change, and undo and redo raise one more each.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Editor.Stack().count(), StepsBefore + 1);
    EXPECT_EQ(Doc.Input->GetSeries(S)->Count(), 100000);
    Editor.Undo();
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Doc.Input->GetSeries(S)->Count(), 0);
    Editor.Redo();
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(Doc.Input->GetSeries(S)->Points, Points);
}

TEST_F(TEditorFixture, FirstTimeEditsNotifyAndReportLikeTheSettersUndoIsQuiet)
{
    std::vector<std::string> Reports;
    Doc.Input->OnReport
        = [&](TObject*, const std::string& T, TMsgKind, TMsgButtons, TModalResult&) { Reports.push_back(T); };
    Editor.SetOrigin({ 100, 400 });
    Editor.SetXAxis({ 100, 300 }, 10); // straight above the origin: no X axis
    EXPECT_EQ(Changes, 3); // SetOrigin, then SetScaleX and SetPointX
    Reports.clear();
    Editor.SetYAxis({ 100, 100 }, 5);
    // SetScaleY leaves the Y axis point unset; SetPointY completes the
    // system, which reports the axis error once.
    EXPECT_EQ(Reports, (std::vector<std::string> { TextDeltaXZero }));
    EXPECT_EQ(Changes, 5);
    Reports.clear();
    Editor.Undo();
    Editor.Redo();
    // Undo and redo of the Y axis raise one change each but report nothing.
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(Changes, 7);
    // The input's Quiet flag is false again after the undo and redo.
    EXPECT_FALSE(Doc.Input->Quiet);
}

TEST_F(TEditorFixture, StepsTellWhichSeriesToShow)
{
    std::vector<THistoryStep> Steps;
    // Only Undo and Redo call this here; the edits before it add no entries.
    Editor.OnHistoryStep = [&](const THistoryStep& S) { Steps.push_back(S); };
    Editor.InsertSeries("a");
    Editor.InsertSeries("b");
    Editor.SetCurrentSeries(1);
    Editor.DeleteSeries(0);
    // With no current series, the steps must choose the series to show themselves.
    Editor.SetCurrentSeries(-1);
    Editor.Undo(); // the deleted series comes back and is shown
    Editor.Undo(); // before "b" was inserted, "a" was shown
    Editor.Redo();
    ASSERT_EQ(Steps.size(), 3u);
    // Undoing the deletion shows the restored series 0, undoing the insertion of b shows a at 0,
    // and redoing it shows b at 1, which becomes current.
    EXPECT_EQ(Steps[0].Series, 0);
    EXPECT_TRUE(Steps[0].Undone);
    EXPECT_EQ(Steps[1].Series, 0);
    EXPECT_EQ(Steps[2].Series, 1);
    EXPECT_FALSE(Steps[2].Undone);
    EXPECT_EQ(Editor.CurrentSeries(), 1);
}

TEST_F(TEditorFixture, EditsOfWhatIsNotThereAreNoSteps)
{
    // With no series yet, deleting, renaming and adding an empty list change nothing.
    Editor.DeleteSeries(0);
    Editor.RenameSeries(3, "x");
    Editor.AddPoints(0, {});
    Editor.InsertSeries("a");
    // Series 0 now exists but is empty, so there is no point to delete or move, and series 5
    // doesn't exist.
    Editor.DeletePoints(0, 0, 1);
    Editor.MovePoint(0, 0, { 1, 1 });
    Editor.AddPoint(5, { 1, 1 });
    // Only the insertion became a step.
    EXPECT_EQ(Editor.Stack().count(), 1);
}
