/*
 * Turns each change to a document into a QUndoCommand pushed on the editor's undo stack, so it can
 * be undone and redone: calibration, axis labels, series, points, error bars, the picture and the
 * plots. Each command captures its before state in its constructor, and often its after state in
 * its first Do(). TEditCommand::redo runs Do() on the first push and the command's Redo() on later
 * redos, and undo() runs Undo(); later redos and undos set the current plot from the PlotBefore
 * and PlotAfter numbers stored at construction. Every step is bracketed by BeginStep and EndStep,
 * which hold repaints and let the command Announce its change through the session signals. EndStep
 * then reports any change of the current plot or series. Many of TEditor's public methods check
 * their arguments and push nothing when the change is invalid or would change nothing.
 */
#include "document/editor.h"

#include "core/pointorder.h"
#include "document/document.h"
#include "document/newseriesstyle.h"

#include <optional>

namespace EditText {
// These texts name the steps in the undo history; TEditCommand hands them to QUndoCommand through
// QString::fromUtf8.
const char* const DefineOrigin = "Define origin";
const char* const MoveOrigin = "Move origin";
const char* const DefineXAxis = "Define X axis";
const char* const DefineYAxis = "Define Y axis";
const char* const EditCoordinateSystem = "Edit coordinate system";
const char* const SetXLabel = "Set X label";
const char* const SetYLabel = "Set Y label";
const char* const InsertSeries = "Insert series";
const char* const DeleteSeries = "Delete series";
const char* const RenameSeries = "Rename series";
const char* const ChangeMarker = "Change marker";
const char* const AddPoint = "Add point";
const char* const AddPoints = "Add points";
const char* const DeletePoints = "Delete points";
const char* const DeletePoint = "Delete point";
const char* const MovePoint = "Move point";
const char* const SortByX = "Sort by X";
const char* const SortAlongCurve = "Sort along the curve";
const char* const LoadPicture = "Load picture";
const char* const ExtractCurve = "Extract curve";
const char* const ExtractMarkers = "Extract markers";
const char* const ExtractAll = "Extract all";
const char* const AddPlot = "Add plot";
const char* const ReadVectorData = "Read vector data";
const char* const CalibrateAutomatically = "Calibrate automatically";
const char* const DeletePlot = "Delete plot";
const char* const RenamePlot = "Rename plot";
const char* const ChoosePlot = "Choose plot";
const char* const AddErrorBar = "Add error bar";
const char* const FindErrorBars = "Find error bars";
} // namespace EditText

// ---------------------------------------------------------------------------
// TEditCommand

TEditCommand::TEditCommand(TEditor& AEditor, const char* Name)
    : QUndoCommand(QString::fromUtf8(Name))
    , Editor(AEditor)
    , Doc(AEditor.Document())
    , Input(AEditor.Input())
    , SeriesBefore(AEditor.CurrentSeries())
    , SeriesAfter(AEditor.CurrentSeries())
    , PlotBefore(AEditor.Document().CurrentPlot())
    , PlotAfter(AEditor.Document().CurrentPlot())
{ }

// A step that fails half-way is no longer changing the model.
struct TEditor::TStepGuard
{
    // The guard is built before BeginStep, so its destructor runs on every way out of redo() or
    // undo(), including a throw from Do, Redo or Undo.
    TEditor& E;
    // A step that failed half-way still gets its picture.
    ~TStepGuard()
    {
        // Without this, a throw would leave InStep set, and SetCurrentSeries would stay silent for
        // every later change of series.
        E.InStep = false;
        E.Repaint.End();
    }
};

// QUndoStack::push calls redo() once right away. That first call runs Do(), which also records
// whatever the later Redo() needs. Later calls come from the history and replay the step.
void TEditCommand::redo()
{
    const TEditor::TStepGuard Guard { Editor };
    const TEditor::TStepStart Start = Editor.BeginStep();
    if (!Done) {
        Done = true;
        Do();
        // On the first doing the series the command chose becomes current directly. Later redos
        // set it through Stepped instead, which also drops an index past the last series.
        Editor.SetCurrentSeries(SeriesAfter);
        // History is false here: the caller that pushed the step deals with what follows, so
        // OnHistoryStep is not called.
        Editor.EndStep(*this, false, Start, false);
        return;
    }
    // The history is linear: the document has the plots it had when the
    // step was made, so its plot numbers still mean the same plots.
    Doc.SetCurrentPlot(PlotBefore);
    Redo();
    // Leaves the plot the step chose shown, e.g. the new plot for TAddPlotCommand or the neighbour
    // of a deleted plot for TDeletePlotCommand.
    Doc.SetCurrentPlot(PlotAfter);
    Editor.Stepped(*this, false);
    Editor.EndStep(*this, false, Start, true);
}

// Mirrors a later redo. The document is put on PlotAfter so the numbers Undo() uses match the
// state the step left, then back on PlotBefore, the plot shown before the step.
void TEditCommand::undo()
{
    const TEditor::TStepGuard Guard { Editor };
    const TEditor::TStepStart Start = Editor.BeginStep();
    Doc.SetCurrentPlot(PlotAfter);
    Undo();
    Doc.SetCurrentPlot(PlotBefore);
    Editor.Stepped(*this, true);
    Editor.EndStep(*this, true, Start, true);
}

// Default replay for commands whose Do() can simply run again. The quiet scope covers the repeat
// and ends even if Do throws.
void TEditCommand::Redo()
{
    TQuietScope Quiet(Input);
    Do();
}

namespace {

// ---------------------------------------------------------------------------
// The coordinate system

// Before and after as whole states: undo and redo each put one back with a
// single update.
class TCalibrationCommand : public TEditCommand
{
public:
    // Before is read now, so the command has to be built before the change is made, as the TEditor
    // methods do by passing the change as Apply.
    TCalibrationCommand(TEditor& E, const char* Name, std::function<void(TDataInput&)> AApply)
        : TEditCommand(E, Name)
        , Apply(std::move(AApply))
        , Before(Input.State())
    { }

protected:
    // After is read once, after the first Apply. Redo restores it with SetState instead of running
    // Apply again, so the setters' checks run only on the first doing.
    void Do() override
    {
        Apply(Input);
        After = Input.State();
    }
    void Redo() override
    {
        TQuietScope Quiet(Input);
        Input.SetState(After);
    }
    void Undo() override
    {
        TQuietScope Quiet(Input);
        Input.SetState(Before);
    }
    // Whether the step was undone doesn't matter: either way the whole calibration of Plot may
    // have changed.
    void Announce(TSessionSignals& S, int Plot, bool) const override { emit S.CalibrationChanged(Plot); }

private:
    std::function<void(TDataInput&)> Apply;
    TInputState Before;
    TInputState After;
};

class TLabelCommand : public TEditCommand
{
public:
    // Old is read from the input at construction, so undo puts back the label as it was when the
    // step was built.
    TLabelCommand(TEditor& E, bool AIsX, std::string ALabel)
        : TEditCommand(E, AIsX ? EditText::SetXLabel : EditText::SetYLabel)
        , IsX(AIsX)
        , Old(AIsX ? Input.XLabel : Input.YLabel)
        , New(std::move(ALabel))
    { }

protected:
    void Do() override { Set(New); }
    void Undo() override { Set(Old); }
    void Announce(TSessionSignals& S, int Plot, bool) const override { emit S.AxisLabelsChanged(Plot); }

private:
    // IsX picks which of the two labels both Do and Undo write.
    void Set(const std::string& L)
    {
        if (IsX)
            Input.SetXLabel(L);
        else
            Input.SetYLabel(L);
    }
    bool IsX;
    std::string Old;
    std::string New;
};

// ---------------------------------------------------------------------------
// Series

class TInsertSeriesCommand : public TEditCommand
{
public:
    TInsertSeriesCommand(TEditor& E, std::string AName)
        : TEditCommand(E, EditText::InsertSeries)
        , Name(std::move(AName))
    { }

protected:
    // The series is appended, so its index is the count minus one; with three series before,
    // SeriesAfter is 3. The style is then chosen for that index.
    void Do() override
    {
        TDataSet* S = Input.AddSeries();
        S->SetName(Name);
        SeriesAfter = Input.SeriesCount() - 1;
        S->Style = Editor.StyleForNewSeries(SeriesAfter);
    }
    // Kept holds the series Undo took out, so Redo reinserts that same object with its name, style
    // and points rather than building a new one.
    void Redo() override { Input.InsertSeries(SeriesAfter, std::move(Kept)); }
    void Undo() override { Kept = Input.TakeSeries(SeriesAfter); }
    // Both ends of the range are SeriesAfter, because exactly one series comes or goes.
    void Announce(TSessionSignals& S, int Plot, bool Undone) const override
    {
        if (Undone)
            emit S.SeriesRemoved(Plot, SeriesAfter, SeriesAfter);
        else
            emit S.SeriesInserted(Plot, SeriesAfter, SeriesAfter);
    }

private:
    std::string Name;
    std::unique_ptr<TDataSet> Kept;
};

class TDeleteSeriesCommand : public TEditCommand
{
public:
    // SeriesBefore makes undo select the series it restores; SeriesAfter -1 leaves no series
    // current after the delete.
    TDeleteSeriesCommand(TEditor& E, int AIndex)
        : TEditCommand(E, EditText::DeleteSeries)
        , Index(AIndex)
    {
        SeriesBefore = Index;
        SeriesAfter = -1;
    }

protected:
    // Kept owns the taken series between Do and Undo. Redo takes it again from the same Index,
    // which the linear history keeps valid.
    void Do() override { Kept = Input.TakeSeries(Index); }
    void Redo() override { Do(); }
    void Undo() override { Input.InsertSeries(Index, std::move(Kept)); }
    void Announce(TSessionSignals& S, int Plot, bool Undone) const override
    {
        if (Undone)
            emit S.SeriesInserted(Plot, Index, Index);
        else
            emit S.SeriesRemoved(Plot, Index, Index);
    }

private:
    int Index;
    std::unique_ptr<TDataSet> Kept;
};

class TRenameSeriesCommand : public TEditCommand
{
public:
    // Old is read now, so AIndex must name an existing series; TEditor::RenameSeries checks this
    // with ValidSeries before building the command.
    TRenameSeriesCommand(TEditor& E, int AIndex, std::string AName)
        : TEditCommand(E, EditText::RenameSeries)
        , Index(AIndex)
        , Old(Input.GetSeries(AIndex)->Name)
        , New(std::move(AName))
    {
        SeriesBefore = SeriesAfter = Index;
    }

protected:
    void Do() override { Input.GetSeries(Index)->SetName(New); }
    void Undo() override { Input.GetSeries(Index)->SetName(Old); }
    void Announce(TSessionSignals& S, int Plot, bool) const override { emit S.SeriesRenamed(Plot, Index); }

private:
    int Index;
    std::string Old;
    std::string New;
};

class TSeriesStyleCommand : public TEditCommand
{
public:
    // As with renaming, the old style is read at construction; SetSeriesStyle builds the command
    // only for a valid index and a style that differs from the present one.
    TSeriesStyleCommand(TEditor& E, int AIndex, const TMarkStyle& AStyle)
        : TEditCommand(E, EditText::ChangeMarker)
        , Index(AIndex)
        , Old(Input.GetSeries(AIndex)->Style)
        , New(AStyle)
    {
        SeriesBefore = SeriesAfter = Index;
    }

protected:
    void Do() override { Input.GetSeries(Index)->SetStyle(New); }
    void Undo() override { Input.GetSeries(Index)->SetStyle(Old); }
    void Announce(TSessionSignals& S, int Plot, bool) const override { emit S.SeriesRestyled(Plot, Index); }

private:
    int Index;
    TMarkStyle Old;
    TMarkStyle New;
};

// ---------------------------------------------------------------------------
// Points

// One point, or many in one step; the first point of a document without a
// series brings its series along. Points found by an extraction bring their
// recipe, which the session keeps beside the series.
class TAddPointsCommand : public TEditCommand
{
public:
    // MakesSeries is settled at construction: a negative AIndex, or a document with no series,
    // makes a new series appended at the end. RecipesBefore is copied only when a recipe comes
    // with the points.
    TAddPointsCommand(TEditor& E, const char* Name, int AIndex, std::vector<TPointF> APoints,
        std::optional<TRecipe> ARecipe = std::nullopt, std::string ASeriesName = {})
        : TEditCommand(E, Name)
        , SeriesName(std::move(ASeriesName))
        , Index(AIndex)
        , Points(std::move(APoints))
        , MakesSeries(AIndex < 0 || Input.SeriesCount() == 0)
        , Recipe(std::move(ARecipe))
        , RecipesBefore(Recipe ? Doc.Recipes : std::vector<TRecipe> {})
    {
        // For a new series, Index becomes the index it will get, the present count. For an
        // existing one, FirstRow is its count before the append, since the points always go at the
        // end; a series of 5 points given 3 gets FirstRow 5.
        if (MakesSeries)
            Index = Input.SeriesCount();
        else
            FirstRow = Input.GetSeries(Index)->Count();
        SeriesAfter = Index;
    }

protected:
    void Do() override
    {
        // A new series takes the recipe's colour into its style when a recipe is given, and keeps
        // the model's default name unless SeriesName was passed.
        TDataSet* S = MakesSeries ? Input.AddSeries() : Input.GetSeries(Index);
        if (MakesSeries)
            S->Style = Editor.StyleForNewSeries(
                Index, Recipe ? std::optional<TColor>(Recipe->Color) : std::nullopt);
        if (MakesSeries && !SeriesName.empty())
            S->Name = SeriesName;
        if (Points.size() == 1)
            S->AddPoint(Points[0].x, Points[0].y);
        else
            S->AddPoints(Points);
        // The recipe records the name read back from S, so it matches the series' actual name. The
        // whole recipe list is then copied, so Redo and Undo swap lists instead of adding or
        // removing one recipe.
        if (Recipe) {
            Recipe->Series = S->Name;
            Doc.AddRecipe(*Recipe);
            RecipesAfter = Doc.Recipes;
        }
    }
    // For an existing series Redo appends the same points at its end. This matches Do because the
    // history is linear, and Undo removed exactly those points.
    void Redo() override
    {
        if (MakesSeries)
            Input.InsertSeries(Index, std::move(Kept));
        else
            Input.GetSeries(Index)->AddPoints(Points);
        if (Recipe)
            Doc.Recipes = RecipesAfter;
    }
    // Undo removes the last Points.size() points, which are the ones Do appended; a series that
    // grew from 5 to 8 points loses rows 5 to 7.
    void Undo() override
    {
        if (Recipe)
            Doc.Recipes = RecipesBefore;
        if (MakesSeries) {
            Kept = Input.TakeSeries(Index);
            return;
        }
        TDataSet* S = Input.GetSeries(Index);
        S->DeletePoints(S->Count() - int(Points.size()), int(Points.size()));
    }
    // A series it makes comes and goes with its points.
    void Announce(TSessionSignals& S, int Plot, bool Undone) const override
    {
        // With FirstRow 5 and 3 points, Last is 7. A series the command makes is announced as a
        // series only, not row by row.
        const int Last = FirstRow + int(Points.size()) - 1;
        if (MakesSeries && Undone)
            emit S.SeriesRemoved(Plot, Index, Index);
        else if (MakesSeries)
            emit S.SeriesInserted(Plot, Index, Index);
        else if (Undone)
            emit S.PointsRemoved(Plot, Index, FirstRow, Last);
        else
            emit S.PointsInserted(Plot, Index, FirstRow, Last);
    }

private:
    std::string SeriesName; // of a series it makes; empty: the model's default
    int Index;
    int FirstRow = 0; // where the points go in a series that is there
    std::vector<TPointF> Points;
    bool MakesSeries;
    std::optional<TRecipe> Recipe;
    std::vector<TRecipe> RecipesBefore;
    std::vector<TRecipe> RecipesAfter;
    // Kept owns a made series between Undo and the next Redo.
    std::unique_ptr<TDataSet> Kept;
};

class TDeletePointsCommand : public TEditCommand
{
public:
    // The count asked for is clipped at the series' end. With 10 points, First 8 and ACount 5,
    // Last is 10, so only 2 points go into Removed and Do deletes just those. DeletePoints has
    // already checked that First lies inside the series.
    TDeletePointsCommand(TEditor& E, int AIndex, int AFirst, int ACount)
        : TEditCommand(E, ACount == 1 ? EditText::DeletePoint : EditText::DeletePoints)
        , Index(AIndex)
        , First(AFirst)
    {
        const std::vector<TPointF>& P = Input.GetSeries(Index)->Points;
        const int Last = std::min<int>(int(P.size()), First + ACount);
        Removed.assign(P.begin() + First, P.begin() + Last);
        for (int i = First; i < Last; ++i)
            RemovedBounds.push_back(Input.GetSeries(Index)->GetBound(i));
        SeriesBefore = SeriesAfter = Index;
    }

protected:
    void Do() override { Input.GetSeries(Index)->DeletePoints(First, int(Removed.size())); }
    // The points and their bounds go back at First, the same rows that Announce names.
    void Undo() override { Input.GetSeries(Index)->InsertPoints(First, Removed, RemovedBounds); }
    void Announce(TSessionSignals& S, int Plot, bool Undone) const override
    {
        // Two points removed from First 8 give Last 9.
        const int Last = First + int(Removed.size()) - 1;
        if (Undone)
            emit S.PointsInserted(Plot, Index, First, Last);
        else
            emit S.PointsRemoved(Plot, Index, First, Last);
    }

private:
    int Index;
    int First;
    std::vector<TPointF> Removed;
    std::vector<TErrorBound> RemovedBounds; // their error bars come back with them
};

class TMovePointCommand : public TEditCommand
{
public:
    // From is read now, so Do and Undo only swap the two stored positions. MovePoint pushes
    // nothing when To equals the present position.
    TMovePointCommand(TEditor& E, int AIndex, int APoint, TPointF ATo)
        : TEditCommand(E, EditText::MovePoint)
        , Index(AIndex)
        , Point(APoint)
        , From(Input.GetSeries(AIndex)->GetPoint(APoint))
        , To(ATo)
    {
        SeriesBefore = SeriesAfter = Index;
    }

protected:
    void Do() override { Input.GetSeries(Index)->SetPoint(Point, To); }
    void Undo() override { Input.GetSeries(Index)->SetPoint(Point, From); }
    void Announce(TSessionSignals& S, int Plot, bool) const override
    {
        // Only the one moved row is announced.
        emit S.PointsChanged(Plot, Index, Point, Point);
    }

private:
    int Index;
    int Point;
    TPointF From;
    TPointF To;
};

// A new order of a series' points.
class TReorderPointsCommand : public TEditCommand
{
public:
    // Order lists old indices in their new order: Order {2,0,1} makes After the old points 2, 0
    // and 1. Every index in it must lie inside the series, since Before is indexed with it
    // directly.
    TReorderPointsCommand(TEditor& E, const char* Name, int AIndex, const std::vector<int>& Order)
        : TEditCommand(E, Name)
        , Index(AIndex)
        , Before(Input.GetSeries(AIndex)->Points)
        , BoundsBefore(Input.GetSeries(AIndex)->Bounds)
    {
        const TDataSet& S = *Input.GetSeries(AIndex);
        After.reserve(Order.size());
        for (int i : Order) {
            // When the series has no bounds, BoundsAfter stays empty, like the Bounds of a series
            // without bars.
            After.push_back(Before[size_t(i)]);
            // A point's error bar goes where the point goes.
            if (S.HasBounds())
                BoundsAfter.push_back(S.GetBound(i));
        }
        SeriesBefore = SeriesAfter = Index;
    }
    // Compares the points only. The sort methods push the command only when this is true.
    bool Changes() const { return After != Before; }

protected:
    void Do() override { Input.GetSeries(Index)->SetPoints(After, BoundsAfter); }
    void Undo() override { Input.GetSeries(Index)->SetPoints(Before, BoundsBefore); }
    void Announce(TSessionSignals& S, int Plot, bool) const override
    {
        // The whole series is announced, rows 0 to size−1, since any row may have moved.
        emit S.PointsChanged(Plot, Index, 0, int(Before.size()) - 1);
    }

private:
    int Index;
    std::vector<TPointF> Before;
    std::vector<TPointF> After;
    std::vector<TErrorBound> BoundsBefore;
    std::vector<TErrorBound> BoundsAfter;
};

// Every error bar of a series at once.
class TSetBoundsCommand : public TEditCommand
{
public:
    // Record, when given, edits the copy in RecipesAfter of every recipe whose Series is this
    // series' name. Comparing the two copies then tells whether the step changes recipes as well
    // as bounds.
    TSetBoundsCommand(TEditor& E, const char* Name, int AIndex, std::vector<TErrorBound> AAfter,
        const std::function<void(TRecipe&)>& Record)
        : TEditCommand(E, Name)
        , Index(AIndex)
        , Before(Input.GetSeries(AIndex)->Bounds)
        , After(std::move(AAfter))
        , RecipesBefore(Doc.Recipes)
        , RecipesAfter(Doc.Recipes)
    {
        SeriesBefore = SeriesAfter = Index;
        if (Record)
            for (TRecipe& R : RecipesAfter)
                if (R.Series == Input.GetSeries(AIndex)->Name)
                    Record(R);
    }
    bool ChangesRecipes() const { return RecipesBefore != RecipesAfter; }

protected:
    // Recipes and bounds are set as whole vectors, so Do also serves as Redo through the default
    // replay.
    void Do() override
    {
        Doc.Recipes = RecipesAfter;
        Input.GetSeries(Index)->SetBounds(After);
    }
    void Undo() override
    {
        Doc.Recipes = RecipesBefore;
        Input.GetSeries(Index)->SetBounds(Before);
    }
    void Announce(TSessionSignals& S, int Plot, bool) const override
    {
        // The bounds are values of the points' rows.
        emit S.PointsChanged(Plot, Index, 0, Input.GetSeries(Index)->Count() - 1);
    }

private:
    int Index;
    std::vector<TErrorBound> Before;
    std::vector<TErrorBound> After;
    std::vector<TRecipe> RecipesBefore;
    std::vector<TRecipe> RecipesAfter;
};

// ---------------------------------------------------------------------------
// Picture

class TLoadPictureCommand : public TEditCommand
{
public:
    // The old picture, name, width and height are copied now. Undo puts all four back in one
    // SetPictureAndSize call.
    TLoadPictureCommand(TEditor& E, const TPicture& APicture, std::string AName)
        : TEditCommand(E, EditText::LoadPicture)
        , New(APicture)
        , NewName(std::move(AName))
        , Old(Doc.Picture)
        , OldName(Doc.PictureName)
        , OldWidth(Doc.Width())
        , OldHeight(Doc.Height())
    { }

protected:
    void Do() override { Doc.SetPicture(New, NewName, true); }
    void Undo() override { Doc.SetPictureAndSize(Old, OldName, OldWidth, OldHeight); }
    void Announce(TSessionSignals& S, int, bool) const override { emit S.PictureChanged(); }

private:
    TPicture New;
    std::string NewName;
    TPicture Old;
    std::string OldName;
    int32_t OldWidth;
    int32_t OldHeight;
};

// ---------------------------------------------------------------------------
// Plots

class TAddPlotCommand : public TEditCommand
{
public:
    // PlotAfter is the index the new plot gets at the end of the list. SeriesAfter -1 leaves no
    // series current on it.
    TAddPlotCommand(TEditor& E, std::string AName, const TInputState& AState)
        : TEditCommand(E, EditText::AddPlot)
        , Name(std::move(AName))
        , State(AState)
    {
        PlotAfter = Doc.PlotCount();
        SeriesAfter = -1;
    }

protected:
    void Do() override
    {
        // Do shows the new plot itself. On later redos, redo() sets PlotAfter after Redo has
        // reinserted the Kept plot.
        Doc.AddPlot(Name, State);
        Doc.SetCurrentPlot(PlotAfter);
    }
    void Redo() override { Doc.InsertPlot(PlotAfter, std::move(Kept)); }
    // Undo runs while PlotAfter, the plot being removed, is current. undo() then sets PlotBefore.
    void Undo() override { Kept = Doc.TakePlot(PlotAfter); }
    void Announce(TSessionSignals& S, int, bool Undone) const override
    {
        if (Undone)
            emit S.PlotsRemoved(PlotAfter, PlotAfter);
        else
            emit S.PlotsInserted(PlotAfter, PlotAfter);
    }

private:
    std::string Name;
    TInputState State;
    std::unique_ptr<TPlot> Kept;
};

class TDeletePlotCommand : public TEditCommand
{
public:
    // With plots 0 to 2 and plot 1 current, deleting 1 makes Next 2, which is numbered 1 after the
    // delete, so PlotAfter is 1. Deleting the current plot 2 makes Next 1 and PlotAfter 1.
    // Deleting plot 0 while 2 is current gives PlotAfter 1, the same plot renumbered.
    TDeletePlotCommand(TEditor& E, int AIndex)
        : TEditCommand(E, EditText::DeletePlot)
        , Index(AIndex)
    {
        // The plot after it, else the one before, numbered as after the step.
        const int Now = Doc.CurrentPlot();
        // Next always names an existing plot, because DeletePlot refuses a document with only one
        // plot.
        if (Index == Now) {
            // The plot that takes its place shows its first series, as a
            // plot chosen does.
            const int Next = Index + 1 < Doc.PlotCount() ? Index + 1 : Index - 1;
            PlotAfter = Next > Index ? Index : Next;
            // Next is still numbered as before the delete here, so its input is read while it is
            // still there.
            SeriesAfter = Doc.PlotInput(Next).SeriesCount() > 0 ? 0 : -1;
        } else {
            PlotAfter = Index < Now ? Now - 1 : Now;
        }
    }

protected:
    // Kept owns the removed plot until Undo puts it back at Index.
    void Do() override { Kept = Doc.TakePlot(Index); }
    void Undo() override { Doc.InsertPlot(Index, std::move(Kept)); }
    // EndStep emits CurrentPlotChanged only when the plot number changes, so this covers the case
    // where the number stays the same. Deleting the current plot 1 of 3 leaves PlotAfter 1, which
    // now names another plot.
    void Announce(TSessionSignals& S, int, bool Undone) const override
    {
        if (Undone)
            emit S.PlotsInserted(Index, Index);
        else
            emit S.PlotsRemoved(Index, Index);
        // The current plot's number stays, but it names another plot now
        // (the one after the deleted plot, or the deleted one back).
        if (Index == PlotBefore && PlotAfter == PlotBefore)
            emit S.CurrentPlotChanged(Doc.CurrentPlot());
    }

private:
    int Index;
    std::unique_ptr<TPlot> Kept;
};

class TRenamePlotCommand : public TEditCommand
{
public:
    // Old is read at construction. RenamePlot pushes nothing for a bad index or for a name equal
    // to the present one.
    TRenamePlotCommand(TEditor& E, int AIndex, std::string AName)
        : TEditCommand(E, EditText::RenamePlot)
        , Index(AIndex)
        , Old(Doc.PlotName(AIndex))
        , New(std::move(AName))
    { }

protected:
    void Do() override { Set(New); }
    void Undo() override { Set(Old); }
    void Announce(TSessionSignals& S, int, bool) const override { emit S.PlotRenamed(Index); }

private:
    // The window lists the plots again when the input tells of a change.
    void Set(const std::string& Name)
    {
        Doc.SetPlotName(Index, Name);
        Input.Update();
    }
    int Index;
    std::string Old;
    std::string New;
};

class TChoosePlotCommand : public TEditCommand
{
public:
    // The chosen plot shows its first series, or none (-1) when it has no series.
    TChoosePlotCommand(TEditor& E, int AIndex)
        : TEditCommand(E, EditText::ChoosePlot)
    {
        PlotAfter = AIndex;
        SeriesAfter = Doc.PlotInput(AIndex).SeriesCount() > 0 ? 0 : -1;
    }

protected:
    // The step is only the change of the current plot, which redo() and
    // undo() make around these.
    void Do() override { Doc.SetCurrentPlot(PlotAfter); }
    void Redo() override { }
    void Undo() override { }
    // The change of the current plot is told by the step's end.
    void Announce(TSessionSignals&, int, bool) const override { }
};

// Valid only for 0 ≤ Index < SeriesCount; with no series, every index fails.
bool ValidSeries(const TDataInput& In, int Index)
{
    return Index >= 0 && Index < In.SeriesCount();
}

} // namespace

// ---------------------------------------------------------------------------
// TEditor

void WriteCoordinateSystem(TDataInput& In, const TCalibration& C)
{
    // Each setter checks the axes again; half-written systems must not raise
    // warnings, and the input must not stay quiet after a failing setter.
    TQuietScope Quiet(In);
    // Origin, axis points and scales are always written. The last three setters run only for
    // values that differ.
    In.SetOrigin(C.Origin);
    In.SetPointX(C.PointX);
    In.SetPointY(C.PointY);
    In.SetScaleX(C.ValueX);
    In.SetScaleY(C.ValueY);
    if (In.OriginValueX != C.OriginValueX || In.OriginValueY != C.OriginValueY)
        In.SetOriginValues(C.OriginValueX, C.OriginValueY);
    if (In.KindX != C.KindX || In.KindY != C.KindY)
        In.SetAxisKinds(C.KindX, C.KindY);
    if (In.Mapping != C.Mapping)
        In.SetMapping(C.Mapping);
}

// A QUndoStack undo limit of 0 keeps the whole history. Every change of the stack's clean state
// re-checks whether the document is modified.
TEditor::TEditor(TDocument& ADocument)
    : Doc(ADocument)
{
    UndoStack.setUndoLimit(0);
    QObject::connect(&UndoStack, &QUndoStack::cleanChanged, &UndoStack, [this](bool) { CheckModified(); });
}

// Background colours of the picture come from MarkBackgroundColors and are cached by the image's
// cacheKey, so they are recomputed only for a different image. Without a graphic, NewSeriesStyle
// gets an empty list. Curve, when given, is a recipe's colour for the new series.
TMarkStyle TEditor::StyleForNewSeries(int Index, std::optional<TColor> Curve) const
{
    std::vector<TColor> Colors;
    if (Doc.Picture.HasGraphic()) {
        const qint64 Key = Doc.Picture.Image().cacheKey();
        if (Key != PictureColorsKey || PictureColorsKey == 0) {
            PictureColors = MarkBackgroundColors(Doc.Picture.Image());
            PictureColorsKey = Key;
        }
        Colors = PictureColors;
    }
    return NewSeriesStyle(Colors, Input(), Index, Curve);
}

TEditor::~TEditor()
{
    // The commands refer to the document; none may outlive it or run again.
    OnHistoryStep = nullptr;
    OnModifiedChanged = nullptr;
    QObject::disconnect(&UndoStack, nullptr, &UndoStack, nullptr);
    // Nobody is told about a history that goes away with its document.
    UndoStack.blockSignals(true);
    // QUndoStack::clear deletes the commands, while the document they refer to still exists.
    UndoStack.clear();
}

TDataInput& TEditor::Input() const
{
    return *Doc.Input;
}

// QUndoStack::push calls the command's redo() at once, so the change is made before this returns,
// and the stack owns the command from then on. CheckModified returns early when nothing changed,
// so it may also run from cleanChanged without a second notice.
void TEditor::Push(TEditCommand* Command)
{
    UndoStack.push(Command);
    CheckModified();
}

// Current follows the series stored in the step. An index past the input's last series becomes -1,
// e.g. a SeriesAfter of 3 when only 3 series exist.
void TEditor::Stepped(const TEditCommand& C, bool Undone)
{
    Current = Undone ? C.SeriesBefore : C.SeriesAfter;
    if (Current >= Input().SeriesCount())
        Current = -1;
}

// The plot and series returned here are what EndStep compares against to decide which changes to
// report.
TEditor::TStepStart TEditor::BeginStep()
{
    InStep = true;
    Repaint.Begin();
    return { Doc.CurrentPlot(), Current };
}

void TEditor::EndStep(const TEditCommand& C, bool Undone, const TStepStart& Start, bool History)
{
    InStep = false;
    // What the step leaves shown, whatever those told of it do meanwhile.
    const int Series = Current;
    const int Plot = Doc.CurrentPlot();
    // A step changes the plot it was made on, which is PlotBefore both ways
    // (the plot commands change the list of plots, not one plot's content).
    Repaint.Announcing(Plot == Start.Plot && Plot == C.PlotBefore);
    C.Announce(Notices, C.PlotBefore, Undone);
    Repaint.End();
    // Changes of plot and series are emitted after Repaint.End, once the command's own signals are
    // out.
    if (Plot != Start.Plot)
        emit Notices.CurrentPlotChanged(Plot);
    if (Series != Start.Series)
        emit Notices.CurrentSeriesChanged(Series);
    // Handlers of the signals above may have changed Current; it is set back to what the step
    // left.
    Current = Series;
    // The first doing is followed by the handler that asked for it.
    if (History && OnHistoryStep)
        OnHistoryStep({ Series, Undone, Plot });
}

// Setting the same index emits nothing. Outside a step the change is emitted at once.
void TEditor::SetCurrentSeries(int Index)
{
    if (Index == Current)
        return;
    Current = Index;
    // Inside a step the step's end tells it, after what the step changed.
    if (!InStep)
        emit Notices.CurrentSeriesChanged(Current);
}

// Acts only on a change of Modified(). The callback runs before the signal.
void TEditor::CheckModified()
{
    const bool Now = Modified();
    if (Now == WasModified)
        return;
    WasModified = Now;
    if (OnModifiedChanged)
        OnModifiedChanged();
    emit Notices.ModifiedChanged(Now);
}

// setClean makes the present place in the history the saved one. ForcedModified is cleared first,
// so Modified() can become false.
void TEditor::MarkSaved()
{
    ForcedModified = false;
    UndoStack.setClean();
    CheckModified();
}

// Drops every step. AModified sets whether the document counts as modified with an empty history.
void TEditor::ResetHistory(bool AModified)
{
    UndoStack.clear();
    ForcedModified = AModified;
    CheckModified();
}

// Marks a change made outside the history; it lasts until MarkSaved or ResetHistory.
void TEditor::ForceModified()
{
    ForcedModified = true;
    CheckModified();
}

// ---- The coordinate system ----

void TEditor::SetOrigin(TPointF P)
{
    // The step is titled "Move origin" when an origin is already set, else "Define origin".
    const char* Name = Input().OriginSet ? EditText::MoveOrigin : EditText::DefineOrigin;
    Push(new TCalibrationCommand(*this, Name, [P](TDataInput& In) { In.SetOrigin(P); }));
}

void TEditor::SetXAxis(TPointF P, double Value)
{
    Push(new TCalibrationCommand(*this, EditText::DefineXAxis, [P, Value](TDataInput& In) {
        In.SetScaleX(Value);
        In.SetPointX(P);
    }));
}

void TEditor::SetYAxis(TPointF P, double Value)
{
    Push(new TCalibrationCommand(*this, EditText::DefineYAxis, [P, Value](TDataInput& In) {
        In.SetScaleY(Value);
        In.SetPointY(P);
    }));
}

void TEditor::SetCoordinateSystem(const TCalibration& C, const char* Name)
{
    // C is captured by value. As with every calibration step, the lambda runs once, inside Push.
    Push(new TCalibrationCommand(*this, Name, [C](TDataInput& In) { WriteCoordinateSystem(In, C); }));
}

// Lets callers push any change of the input as a calibration step. Apply runs once, during Push;
// redo restores the recorded state instead.
void TEditor::ChangeCalibration(const char* Name, std::function<void(TDataInput&)> Apply)
{
    Push(new TCalibrationCommand(*this, Name, std::move(Apply)));
}

void TEditor::SetXLabel(const std::string& Label)
{
    Push(new TLabelCommand(*this, true, Label));
}

void TEditor::SetYLabel(const std::string& Label)
{
    Push(new TLabelCommand(*this, false, Label));
}

// ---- Series ----

int TEditor::InsertSeries(const std::string& Name)
{
    // Push has already made the insert, so the new series is the last one.
    Push(new TInsertSeriesCommand(*this, Name));
    return Input().SeriesCount() - 1;
}

void TEditor::DeleteSeries(int Index)
{
    if (ValidSeries(Input(), Index))
        Push(new TDeleteSeriesCommand(*this, Index));
}

void TEditor::RenameSeries(int Index, const std::string& Name)
{
    if (ValidSeries(Input(), Index))
        Push(new TRenameSeriesCommand(*this, Index, Name));
}

void TEditor::SetSeriesStyle(int Index, const TMarkStyle& Style)
{
    if (ValidSeries(Input(), Index) && !(Input().GetSeries(Index)->Style == Style))
        Push(new TSeriesStyleCommand(*this, Index, Style));
}

// ---- Points ----

int TEditor::AddPoint(int Index, TPointF P)
{
    // With no series, any Index is taken as 0, and the command makes the first series. Otherwise
    // an invalid index adds nothing and returns -1.
    if (Input().SeriesCount() == 0)
        Index = 0;
    else if (!ValidSeries(Input(), Index))
        return -1;
    Push(new TAddPointsCommand(*this, EditText::AddPoint, Index, { P }));
    return Index;
}

void TEditor::AddPoints(int Index, const std::vector<TPointF>& Points, const char* Name)
{
    // An empty list pushes nothing. Name is the step's title in the history.
    if (Points.empty())
        return;
    if (Input().SeriesCount() == 0)
        Index = 0;
    else if (!ValidSeries(Input(), Index))
        return;
    Push(new TAddPointsCommand(*this, Name, Index, Points));
}

namespace {

// New series, each with its points and recipe, as one step.
class TAddSeriesSetCommand : public TEditCommand
{
public:
    // First is the index the first new series will get, and SeriesAfter selects it.
    TAddSeriesSetCommand(TEditor& E, std::vector<std::pair<std::vector<TPointF>, TRecipe>> ASet)
        : TEditCommand(E, EditText::ExtractAll)
        , Set(std::move(ASet))
        , First(Input.SeriesCount())
        , RecipesBefore(Doc.Recipes)
    {
        SeriesAfter = First;
    }

protected:
    void Do() override
    {
        // Each series is named from its recipe. The recipe is then updated to the name S ended
        // with before it is stored.
        for (auto& [Points, Recipe] : Set) {
            TDataSet* S = Input.AddSeries();
            S->SetName(Recipe.Series);
            S->Style = Editor.StyleForNewSeries(Input.SeriesCount() - 1, Recipe.Color);
            S->AddPoints(Points);
            Recipe.Series = S->Name;
            Doc.AddRecipe(Recipe);
        }
        RecipesAfter = Doc.Recipes;
    }
    void Redo() override
    {
        // Reinserting in ascending order puts each series back at First + i.
        for (size_t i = 0; i < Kept.size(); ++i)
            Input.InsertSeries(First + int(i), std::move(Kept[i]));
        Kept.clear();
        Doc.Recipes = RecipesAfter;
    }
    void Undo() override
    {
        Doc.Recipes = RecipesBefore;
        Kept.clear();
        Kept.resize(Set.size());
        // Taking from the last to the first keeps the indices of the series not yet taken valid:
        // with First 2 and three series, it takes 4, then 3, then 2.
        for (size_t i = Set.size(); i-- > 0;)
            Kept[i] = Input.TakeSeries(First + int(i));
    }
    void Announce(TSessionSignals& S, int Plot, bool Undone) const override
    {
        const int Last = First + int(Set.size()) - 1;
        if (Undone)
            emit S.SeriesRemoved(Plot, First, Last);
        else
            emit S.SeriesInserted(Plot, First, Last);
    }

private:
    std::vector<std::pair<std::vector<TPointF>, TRecipe>> Set;
    int First;
    std::vector<TRecipe> RecipesBefore;
    std::vector<TRecipe> RecipesAfter;
    std::vector<std::unique_ptr<TDataSet>> Kept;
};

} // namespace

// Returns the index of the first new series, read before Push, or -1 for an empty set.
int TEditor::AddExtractedSet(const std::vector<std::pair<std::vector<TPointF>, TRecipe>>& Set)
{
    if (Set.empty())
        return -1;
    const int First = Input().SeriesCount();
    Push(new TAddSeriesSetCommand(*this, Set));
    return First;
}

int TEditor::AddExtracted(int Index, const std::vector<TPointF>& Points, const TRecipe& Recipe)
{
    if (Points.empty())
        return -1;
    // With no series, or a negative Index, the points start a new series. The step's title follows
    // the recipe's mode.
    if (Input().SeriesCount() == 0 || Index < 0)
        Index = -1;
    else if (!ValidSeries(Input(), Index))
        return -1;
    const char* Name
        = Recipe.Mode == TRecipe::TMode::Markers ? EditText::ExtractMarkers : EditText::ExtractCurve;
    Push(new TAddPointsCommand(*this, Name, Index, Points, Recipe));
    // A new series was appended, so it is the last one.
    return Index < 0 ? Input().SeriesCount() - 1 : Index;
}

// Always makes a new series named Name; an empty list of points pushes nothing and returns -1.
int TEditor::AddSeries(const std::string& Name, const std::vector<TPointF>& Points, const TRecipe& Recipe)
{
    if (Points.empty())
        return -1;
    Push(new TAddPointsCommand(*this, EditText::InsertSeries, -1, Points, Recipe, Name));
    return Input().SeriesCount() - 1;
}

void TEditor::DeletePoints(int Index, int First, int Count)
{
    // Count may reach past the end of the series; the command clips it.
    if (!ValidSeries(Input(), Index) || First < 0 || Count <= 0 || First >= Input().GetSeries(Index)->Count())
        return;
    Push(new TDeletePointsCommand(*this, Index, First, Count));
}

void TEditor::MovePoint(int Index, int Point, TPointF To)
{
    if (!ValidSeries(Input(), Index) || Point < 0 || Point >= Input().GetSeries(Index)->Count())
        return;
    // A move to the present position pushes nothing.
    if (Input().GetSeries(Index)->GetPoint(Point) == To)
        return;
    Push(new TMovePointCommand(*this, Index, Point, To));
}

void TEditor::SortPointsByX(int Index)
{
    if (!ValidSeries(Input(), Index))
        return;
    const TDataInput& In = Input();
    std::vector<double> X;
    // X holds one plot x value per point, in the series' present order.
    X.reserve(In.GetSeries(Index)->Points.size());
    // By the plot's x value: on turned or skewed axes that is not the pixel's x.
    for (const TValuePoint& V : In.SeriesValues(*In.GetSeries(Index)))
        X.push_back(V.x);
    // The command is built to test Changes(). When nothing would move, the unique_ptr frees it and
    // nothing is pushed.
    auto C = std::make_unique<TReorderPointsCommand>(*this, EditText::SortByX, Index, OrderByValue(X));
    if (C->Changes())
        Push(C.release());
}

void TEditor::SortPointsAlongCurve(int Index)
{
    if (!ValidSeries(Input(), Index))
        return;
    auto C = std::make_unique<TReorderPointsCommand>(
        *this, EditText::SortAlongCurve, Index, OrderAlongCurve(Input().GetSeries(Index)->Points));
    if (C->Changes())
        Push(C.release());
}

void TEditor::SetErrorBounds(int Index, const std::vector<TErrorBound>& Bounds, const char* Name,
    const std::function<void(TRecipe&)>& Record)
{
    if (!ValidSeries(Input(), Index))
        return;
    // After is cut or padded to one bound per point; 2 bounds for a 4-point series gain 2 default
    // ones. If BoundCount finds none, it becomes empty, the form a series without bars has.
    std::vector<TErrorBound> After = Bounds;
    After.resize(Input().GetSeries(Index)->Points.size());
    if (BoundCount(After) == 0)
        After.clear();
    // The present bounds are padded the same way unless empty, so a shorter stored list with the
    // same content compares equal.
    std::vector<TErrorBound> Now = Input().GetSeries(Index)->Bounds;
    if (!Now.empty())
        Now.resize(Input().GetSeries(Index)->Points.size());
    const bool Same = After == Now;
    auto C = std::make_unique<TSetBoundsCommand>(*this, Name, Index, std::move(After), Record);
    // Nothing is pushed when neither the bounds nor the recipes would change.
    if (Same && !C->ChangesRecipes())
        return;
    Push(C.release());
}

void TEditor::SetErrorBound(int Index, int Point, const TErrorBound& Bound)
{
    if (!ValidSeries(Input(), Index) || Point < 0 || Point >= Input().GetSeries(Index)->Count())
        return;
    // The copy is padded to the point count, so Point can be written even when the series had no
    // bounds yet. SetErrorBounds then applies the usual emptying and no-change checks.
    std::vector<TErrorBound> All = Input().GetSeries(Index)->Bounds;
    All.resize(Input().GetSeries(Index)->Points.size());
    All[size_t(Point)] = Bound;
    SetErrorBounds(Index, All, EditText::AddErrorBar);
}

// ---- Picture ----

void TEditor::LoadPicture(const TPicture& Picture, const std::string& Name)
{
    // Always pushed, even for the picture already shown.
    Push(new TLoadPictureCommand(*this, Picture, Name));
}

// ---- Plots ----

int TEditor::AddPlot(const std::string& Name, const TInputState& State)
{
    Push(new TAddPlotCommand(*this, Name, State));
    // Push made the new plot current, so this is its index.
    return Doc.CurrentPlot();
}

bool TEditor::DeletePlot(int Index)
{
    // The last remaining plot can't be deleted. The result tells whether a step was pushed.
    if (Doc.PlotCount() <= 1 || Index < 0 || Index >= Doc.PlotCount())
        return false;
    Push(new TDeletePlotCommand(*this, Index));
    return true;
}

void TEditor::RenamePlot(int Index, const std::string& Name)
{
    // A bad index or an unchanged name pushes nothing.
    if (Index < 0 || Index >= Doc.PlotCount() || Doc.PlotName(Index) == Name)
        return;
    Push(new TRenamePlotCommand(*this, Index, Name));
}

void TEditor::SetCurrentPlot(int Index)
{
    // Choosing a plot is itself an undoable step. A bad index or the current plot pushes nothing.
    if (Index < 0 || Index >= Doc.PlotCount() || Index == Doc.CurrentPlot())
        return;
    Push(new TChoosePlotCommand(*this, Index));
}
