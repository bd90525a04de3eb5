/*
 * Holds back the renderer's full rebuilds for one history step and settles them when the step's
 * signals arrive. Begin defers rebuilds, Announcing allows a partial redraw only when the plot
 * stayed the same, the first point signal tries that partial redraw, and any other signal or End
 * makes the rebuild still owed. MayPatch and the renderer's Deferred flag are the state these
 * share.
 */
#include "document/steprepaint.h"

#include "document/document.h"
#include "document/sessionsignals.h"

TStepRepaint::TStepRepaint(TDocument& ADoc, TSessionSignals& Signals)
    : Doc(ADoc)
{
    using C = TDataDraw::TPointChange;
    connect(
        &Signals, &TSessionSignals::PointsInserted, this, [this](int Plot, int Series, int First, int Last) {
            Points(Plot, Series, First, Last, C::Inserted);
        });
    connect(&Signals, &TSessionSignals::PointsRemoved, this,
        [this](int Plot, int Series, int First, int Last) { Points(Plot, Series, First, Last, C::Removed); });
    connect(&Signals, &TSessionSignals::PointsChanged, this,
        [this](int Plot, int Series, int First, int Last) { Points(Plot, Series, First, Last, C::Changed); });
    // Any other change is drawn whole, before its signal reaches others.
    const auto Whole = [this] { Flush(); };
    connect(&Signals, &TSessionSignals::SeriesInserted, this, Whole);
    connect(&Signals, &TSessionSignals::SeriesRemoved, this, Whole);
    connect(&Signals, &TSessionSignals::SeriesRenamed, this, Whole);
    connect(&Signals, &TSessionSignals::SeriesRestyled, this, Whole);
    connect(&Signals, &TSessionSignals::CalibrationChanged, this, Whole);
    connect(&Signals, &TSessionSignals::AxisLabelsChanged, this, Whole);
    connect(&Signals, &TSessionSignals::PictureChanged, this, Whole);
    connect(&Signals, &TSessionSignals::PlotsInserted, this, Whole);
    connect(&Signals, &TSessionSignals::PlotsRemoved, this, Whole);
    connect(&Signals, &TSessionSignals::PlotRenamed, this, Whole);
    connect(&Signals, &TSessionSignals::CurrentPlotChanged, this, Whole);
    connect(&Signals, &TSessionSignals::CurrentSeriesChanged, this, Whole);
    connect(&Signals, &TSessionSignals::ModifiedChanged, this, Whole);
}

void TStepRepaint::Begin()
{
    // Cleared until Announcing, so point signals that arrive earlier always get the full rebuild.
    MayPatch = false;
    if (Doc.Draw)
        Doc.Draw->Deferred = true;
}

void TStepRepaint::Announcing(bool SamePlot)
{
    MayPatch = SamePlot;
}

void TStepRepaint::End()
{
    Flush();
}

void TStepRepaint::Points(int Plot, int Series, int First, int Last, TDataDraw::TPointChange Change)
{
    TDataDraw* Draw = Doc.Draw.get();
    // A patch needs the current plot and a rebuild still owed; when RedrawPoints returns false,
    // the full rebuild is made instead.
    if (Draw && Draw->Deferred && MayPatch && Plot == Doc.CurrentPlot() && Draw->RedrawPending
        && Draw->RedrawPoints(Series, First, Last, Change)) {
        // Drawn: whatever the step still asks for is drawn at once again.
        MayPatch = false;
        // With Deferred cleared, every later Flush in this step returns at once, so one patch
        // settles the whole step.
        Draw->Deferred = false;
        return;
    }
    Flush();
}

void TStepRepaint::Flush()
{
    MayPatch = false;
    TDataDraw* Draw = Doc.Draw.get();
    // No renderer, or nothing held back: no rebuild is owed.
    if (!Draw || !Draw->Deferred)
        return;
    Draw->Deferred = false;
    if (Draw->RedrawPending)
        Draw->Redraw();
}
