#pragma once
// The one way the document changes: every edit the user can make is a named,
// reversible command on Qt's undo stack. The window, the coordinate system
// editor and the wizard call this class and never the model's setters.
//
// A command does its work the first time exactly as the model's setters are
// called in the window's handlers (so the same reports, notifications and
// redraws follow, in the same order). Undo and redo put back a saved state in
// one step, quietly: the warnings about the axes were shown when the edit was
// made.
//
// Adding a command: derive from TEditCommand, implement Do() (the first
// time), Undo(), Announce() (the signals that say what it changed, the same
// after doing, undoing and redoing) and, when redoing differs from doing,
// Redo(); push it with Push(). A change of the coordinate system is best made through
// SetCoordinateSystem or a command like it: whatever TInputState holds (the
// whole TCalibration and the Set flags) is undone with it.

#include "core/datainput.h"
#include "core/recipe.h"
#include "core/types.h"
#include "document/picture.h"
#include "document/sessionsignals.h"
#include "document/steprepaint.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDocument;
class TEditor;

// The command names the user reads in "Undo ..." and "Redo ...".
namespace EditText {
extern const char* const DefineOrigin; // "Define origin"
extern const char* const MoveOrigin; // "Move origin"
extern const char* const DefineXAxis; // "Define X axis"
extern const char* const DefineYAxis; // "Define Y axis"
extern const char* const EditCoordinateSystem; // "Edit coordinate system"
extern const char* const SetXLabel; // "Set X label"
extern const char* const SetYLabel; // "Set Y label"
extern const char* const InsertSeries; // "Insert series"
extern const char* const DeleteSeries; // "Delete series"
extern const char* const RenameSeries; // "Rename series"
extern const char* const ChangeMarker; // "Change marker"
extern const char* const AddPoint; // "Add point"
extern const char* const AddPoints; // "Add points"
extern const char* const DeletePoints; // "Delete points"
extern const char* const DeletePoint; // "Delete point"
extern const char* const MovePoint; // "Move point"
extern const char* const SortByX; // "Sort by X"
extern const char* const SortAlongCurve; // "Sort along the curve"
extern const char* const LoadPicture; // "Load picture"
extern const char* const ExtractCurve; // "Extract curve"
extern const char* const ExtractMarkers; // "Extract markers"
extern const char* const ExtractAll; // "Extract all"
extern const char* const AddPlot; // "Add plot"
extern const char* const ReadVectorData; // "Read vector data": every plot and series a page's drawing gave
extern const char* const CalibrateAutomatically; // "Calibrate automatically": every panel's proposal
extern const char* const DeletePlot; // "Delete plot"
extern const char* const RenamePlot; // "Rename plot"
extern const char* const ChoosePlot; // "Choose plot"
extern const char* const AddErrorBar; // "Add error bar": one point's whisker ends
extern const char* const FindErrorBars; // "Find error bars": every point's, found on the picture
} // namespace EditText

// A step of the history. Series is the series the window shows when the
// step has been done (After) or undone (Before); -1 for none. Plot is the
// document's current plot likewise: a step is made on the current plot, and
// before it is undone or redone its plot becomes current again, so it acts
// on the plot it was made on whichever plot the user looks at meanwhile.
class TEditCommand : public QUndoCommand
{
public:
    TEditCommand(TEditor& AEditor, const char* Name);

    void redo() final;
    void undo() final;

protected:
    // The first time: the model's setters, in the order the window's
    // handlers call them.
    virtual void Do() = 0;
    // Every later time; by default Do() again with the input quiet.
    virtual void Redo();
    virtual void Undo() = 0;
    // Tells what the step changed on plot Plot, done (Undone false) or
    // undone: after every Do, Redo and Undo, once the model has its state.
    virtual void Announce(TSessionSignals& S, int Plot, bool Undone) const = 0;

    TEditor& Editor;
    TDocument& Doc;
    TDataInput& Input;
    int SeriesBefore = -1;
    int SeriesAfter = -1;
    int PlotBefore = 0;
    int PlotAfter = 0;

private:
    bool Done = false;
    friend class TEditor;
};

// What the window shows after an undo or redo.
struct THistoryStep
{
    int Series = -1; // the series to show, -1 for none
    bool Undone = false;
    int Plot = 0; // the document's current plot
};

class TEditor
{
public:
    // The document must outlive the editor.
    explicit TEditor(TDocument& ADocument);
    ~TEditor();
    TEditor(const TEditor&) = delete;
    TEditor& operator=(const TEditor&) = delete;

    TDocument& Document() const { return Doc; }
    TDataInput& Input() const;
    // Qt's undo stack: the window binds its actions to it. No limit: the
    // history lives as long as the document.
    QUndoStack& Stack() { return UndoStack; }

    // The series the window shows, kept by the window; commands remember it
    // to show it again when they are undone. A change is signalled.
    int CurrentSeries() const { return Current; }
    void SetCurrentSeries(int Index);

    // What every step changed, as typed signals (sessionsignals.h).
    TSessionSignals& Signals() { return Notices; }
    // True while a step changes the model, until it announces what it
    // changed: the model's own notifications meanwhile are part of the step.
    bool Stepping() const { return InStep; }

    // Called after every undo and redo, once the model has its state and
    // the step's signals are out.
    std::function<void(const THistoryStep&)> OnHistoryStep;
    // Called when Modified() may have changed.
    std::function<void()> OnModifiedChanged;

    // ---- The coordinate system ----
    // The origin, a click in the define-origin mode.
    void SetOrigin(TPointF P);
    // An axis point and its value: SetScaleX(V), then SetPointX(P).
    void SetXAxis(TPointF P, double Value);
    void SetYAxis(TPointF P, double Value);
    // The defining values at once, in the editor's order: SetOrigin,
    // SetPointX, SetPointY, SetScaleX (ValueX), SetScaleY (ValueY), then the
    // origin values, axis kinds and mapping where they differ; the input is
    // quiet meanwhile.
    void SetCoordinateSystem(const TCalibration& C, const char* Name = EditText::EditCoordinateSystem);
    // Any change of the calibration as one step: Apply makes it with the
    // model's setters, undo and redo put the whole state back.
    void ChangeCalibration(const char* Name, std::function<void(TDataInput&)> Apply);
    void SetXLabel(const std::string& Label);
    void SetYLabel(const std::string& Label);

    // ---- Series ----
    // Appends a series named Name; returns its index.
    int InsertSeries(const std::string& Name);
    void DeleteSeries(int Index);
    void RenameSeries(int Index, const std::string& Name);
    // Shape, size, line width or colour of the series' marks; one step.
    void SetSeriesStyle(int Index, const TMarkStyle& Style);
    // What a new series at place Index is marked with: NewSeriesStyle on
    // the document's picture; Curve is the colour it was extracted from.
    TMarkStyle StyleForNewSeries(int Index, std::optional<TColor> Curve = std::nullopt) const;

    // ---- Points ----
    // Adds P to series Index; with no series at all, first adds one with the
    // model's default name (one step either way). Returns the series index.
    int AddPoint(int Index, TPointF P);
    // Many points in one step and one redraw.
    void AddPoints(int Index, const std::vector<TPointF>& Points, const char* Name = EditText::AddPoints);
    // Points found by an extraction, with the recipe that found them, in one
    // step named after the recipe's mode: into series Index, or a new series
    // at the end when Index < 0 or there is none. Returns the series index,
    // -1 when nothing was done.
    int AddExtracted(int Index, const std::vector<TPointF>& Points, const TRecipe& Recipe);
    // A new series named Name holding Points, with the recipe that found
    // them, in one step. Returns its index, -1 when there are no points.
    int AddSeries(const std::string& Name, const std::vector<TPointF>& Points, const TRecipe& Recipe);
    // Several extracted series at once, each new at the end with its name
    // (the recipe's Series) and recipe, in one step; nothing for an empty
    // set. Returns the index of the first.
    int AddExtractedSet(const std::vector<std::pair<std::vector<TPointF>, TRecipe>>& Set);
    void DeletePoints(int Index, int First, int Count);
    void MovePoint(int Index, int Point, TPointF To);
    // Puts the points of series Index in order by their x value, or along
    // the curve they draw (pointorder.h): one step; none when the order
    // stays as it is.
    void SortPointsByX(int Index);
    void SortPointsAlongCurve(int Index);
    // The error bars of series Index: one for every point (Bounds cut or
    // filled to its count), one step named Name; none when they stay.
    // Record, when given, notes in the series' recipe (if it has one) how
    // they were found, in the same step.
    void SetErrorBounds(int Index, const std::vector<TErrorBound>& Bounds,
        const char* Name = EditText::FindErrorBars, const std::function<void(TRecipe&)>& Record = {});
    // One point's error bar as one "Add error bar" step.
    void SetErrorBound(int Index, int Point, const TErrorBound& Bound);

    // ---- Picture ----
    // Takes a copy of Picture; the paint box takes its size.
    void LoadPicture(const TPicture& Picture, const std::string& Name);

    // ---- Plots ----
    // Appends a plot named Name (the default name when empty) with the
    // calibration State, and makes it current; returns its index.
    int AddPlot(const std::string& Name, const TInputState& State = {});
    // Deletes plot Index with its series and recipes; the last plot is
    // never deleted (false).
    bool DeletePlot(int Index);
    void RenamePlot(int Index, const std::string& Name);
    // Makes plot Index current; the series shown becomes its first, if any.
    void SetCurrentPlot(int Index);

    // ---- History and the modified flag ----
    void Push(TEditCommand* Command);
    void Undo() { UndoStack.undo(); }
    void Redo() { UndoStack.redo(); }
    // Changed since the last save or open: by the history's clean state, or
    // by a change no step of it can take back (a failed open).
    bool Modified() const { return ForcedModified || !UndoStack.isClean(); }
    // The document is what was saved or opened: this point of the history
    // reads as unmodified.
    void MarkSaved();
    // A new history (New, Open); Modified as given.
    void ResetHistory(bool AModified = false);
    // Marks the document modified beyond what the history can say.
    void ForceModified();

private:
    friend class TEditCommand;
    // Before a step changes the model: what was current then.
    struct TStepStart
    {
        int Plot = 0;
        int Series = -1;
    };
    TStepStart BeginStep();
    struct TStepGuard;
    // After it: the step's signals, then the current plot's and series',
    // then, for an undo or redo (History), OnHistoryStep.
    void EndStep(const TEditCommand& C, bool Undone, const TStepStart& Start, bool History);
    void Stepped(const TEditCommand& C, bool Undone);

    TDocument& Doc;
    TSessionSignals Notices;
    // Connected first of all to Notices: the renderer draws what a step
    // changed before anyone else hears of it.
    TStepRepaint Repaint { Doc, Notices };
    bool InStep = false;
    QUndoStack UndoStack;
    int Current = -1;
    bool ForcedModified = false;
    bool WasModified = false;
    // The picture's colours, found once per picture: a 600-dpi scan takes a moment.
    mutable qint64 PictureColorsKey = 0;
    mutable std::vector<TColor> PictureColors;
    void CheckModified();
};

// The defining values of C written with the model's setters in the editor's
// order (SetOrigin, SetPointX, SetPointY, SetScaleX, SetScaleY, then the
// origin values, axis kinds and mapping where they differ), the input quiet
// meanwhile. What SetCoordinateSystem does the first time; the coordinate
// system editor without a document uses it directly.
void WriteCoordinateSystem(TDataInput& In, const TCalibration& C);

// Sets the input quiet for one scope and puts back what it was.
class TQuietScope
{
public:
    explicit TQuietScope(TDataInput& AInput)
        : Input(AInput)
        , Was(AInput.Quiet)
    {
        Input.Quiet = true;
    }
    ~TQuietScope() { Input.Quiet = Was; }
    TQuietScope(const TQuietScope&) = delete;
    TQuietScope& operator=(const TQuietScope&) = delete;

private:
    TDataInput& Input;
    bool Was;
};
