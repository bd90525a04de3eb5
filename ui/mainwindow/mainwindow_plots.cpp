// The plot list and the plot commands: adding, renaming, deleting and
// picking the plot that calibrating, gathering, extracting and editing act on.
// Every change is a step of the history; the list follows undo and redo.

#include "ui/mainwindow/mainwindow.h"

#include "ui/models/plotlistmodel.h"
#include "ui/models/seriesgridmodel.h"
#include "ui/uitext.h"

#include <QItemSelectionModel>
#include <QListView>

// ---- The list ----

int TMainForm::SelectedPlotLine() const
{
    const QModelIndexList Rows = lvPlots->selectionModel()->selectedRows();
    return Rows.isEmpty() ? -1 : Rows.first().row();
}

void TMainForm::TellPlotList(const std::function<void(TPlotListModel&)>& Change)
{
    // Rows that come and go move the view's selection: that is not the
    // user's pick.
    const bool Was = ChangingPlotSelection;
    ChangingPlotSelection = true;
    try {
        Change(*PlotsModel);
    } catch (...) {
        ChangingPlotSelection = Was;
        throw;
    }
    ChangingPlotSelection = Was;
}

void TMainForm::SyncPlotList()
{
    if (!PlotsModel)
        return;
    TellPlotList([](TPlotListModel& M) { M.Sync(); });
    const bool Was = ChangingPlotSelection;
    ChangingPlotSelection = true;
    lvPlots->selectionModel()->setCurrentIndex(
        PlotsModel->index(Document->CurrentPlot()), QItemSelectionModel::ClearAndSelect);
    ChangingPlotSelection = Was;
    UpdatePlotActions();
}

void TMainForm::UpdatePlotActions()
{
    const int Count = Document->PlotCount();
    const int Current = Document->CurrentPlot();
    aDeletePlot->setEnabled(Count > 1);
    aNextPlot->setEnabled(Current + 1 < Count);
    aPreviousPlot->setEnabled(Current > 0);
}

void TMainForm::ShowCurrentPlot()
{
    SyncPlotList();
    // The series the edit layer keeps for this plot, or none.
    RefreshSeriesList();
    SelectSeriesLine(Editor->CurrentSeries());
    lbSeriesClick();
    GridModel->HeadersChanged();
    SyncCalibrationActions();
    ShowAxesNote();
    UpdateCaption();
}

// ---- The commands ----

void TMainForm::ChoosePlot(int Index)
{
    if (Index < 0 || Index >= Document->PlotCount() || Index == Document->CurrentPlot()) {
        // A click beside the lines leaves the current plot selected.
        SyncPlotList();
        return;
    }
    // The plot is shown by the step's signal.
    Editor->SetCurrentPlot(Index);
}

void TMainForm::aNextPlotExecute()
{
    if (Document->CurrentPlot() + 1 < Document->PlotCount())
        ChoosePlot(Document->CurrentPlot() + 1);
}

void TMainForm::aPreviousPlotExecute()
{
    if (Document->CurrentPlot() > 0)
        ChoosePlot(Document->CurrentPlot() - 1);
}

void TMainForm::aAddPlotExecute()
{
    // "Plot N" counts the plots there are; a name already given is skipped.
    const auto Taken = [this](const std::string& Name) {
        for (int i = 0; i < Document->PlotCount(); ++i)
            if (Document->PlotName(i) == Name)
                return true;
        return false;
    };
    int Number = Document->PlotCount();
    while (Taken(DefaultPlotName(Number)))
        ++Number;
    // Calibrated from scratch, as the first plot of a new document is.
    TInputState State;
    State.Calibration.Mapping = NewCalibrationMapping;
    // Its line and the plot shown come with the step.
    Editor->AddPlot(DefaultPlotName(Number), State);
    // It has no coordinate system yet: the next presses define one.
    aModeDefineOrigoExecute();
}

void TMainForm::aRenamePlotExecute()
{
    const QModelIndex At = PlotsModel->index(Document->CurrentPlot());
    lvPlots->setFocus();
    lvPlots->scrollTo(At);
    lvPlots->edit(At);
}

void TMainForm::RenamePlot(int Index, const std::string& Name)
{
    if (Index < 0 || Index >= Document->PlotCount() || Document->PlotName(Index) == Name)
        return;
    Editor->RenamePlot(Index, Name);
}

void TMainForm::aDeletePlotExecute()
{
    const int Index = Document->CurrentPlot();
    const std::string Name = Document->PlotName(Index);
    if (Document->PlotCount() <= 1) {
        ReportMessage(FormatText("The picture keeps at least one plot: \"%s\" is its only one and cannot be "
                                 "deleted.",
                          { Name }),
            TMsgKind::Information, mbOK);
        return;
    }
    const TDataInput& In = Document->PlotInput(Index);
    int Points = 0;
    for (int i = 0; i < In.SeriesCount(); ++i)
        Points += In.GetSeries(i)->Count();
    // An empty plot goes at once; undo brings either back.
    if (Points > 0) {
        const TModalResult Answer
            = ReportMessage(FormatText("Delete plot \"%s\" with its %d series and %d points?",
                                { Name, std::to_string(In.SeriesCount()), std::to_string(Points) }),
                TMsgKind::Confirmation, mbYes | mbNo);
        if (Answer != TModalResult::Yes)
            return;
    }
    // Its line goes, and the plot that takes its place is shown, with the
    // step.
    Editor->DeletePlot(Index);
}
