// The window follows the edit layer's signals: a step that adds one point
// inserts one row of the grid, a renamed series renames one line of the list,
// the calibration's controls and note are looked at again only when the
// calibration changed. Each handler that makes an edit then only picks what
// is shown (the series line, the mode); what changed is already on screen.

#include "ui/mainwindow/mainwindow.h"

#include "document/sessionsignals.h"
#include "ui/models/plotlistmodel.h"
#include "ui/models/seriesgridmodel.h"

#include <QHeaderView>
#include <QListView>
#include <QListWidget>

void TMainForm::ConnectSessionSignals()
{
    const TSessionSignals& S = Editor->Signals();
    // Whatever a step leaves is shown by its signals; the window only
    // looks at its own plot's.
    const auto Mine = [this](int Plot) { return Document && Plot == Document->CurrentPlot(); };

    GridModel->Follow(S, [this] { return Document ? Document->CurrentPlot() : 0; });
    connect(GridModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { RememberGridSelection(); });
    connect(GridModel, &QAbstractItemModel::modelReset, this, [this] { GridRefilled(); });
    connect(GridModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { RememberGridSelection(); });
    connect(GridModel, &QAbstractItemModel::rowsRemoved, this, [this] { KeepGridSelection(); });

    connect(&S, &TSessionSignals::SeriesInserted, this, [this, Mine](int Plot, int First, int Last) {
        if (Mine(Plot))
            SeriesLinesInserted(First, Last);
    });
    connect(&S, &TSessionSignals::SeriesRemoved, this, [this, Mine](int Plot, int First, int Last) {
        if (Mine(Plot))
            SeriesLinesRemoved(First, Last);
    });
    connect(&S, &TSessionSignals::SeriesRenamed, this, [this, Mine](int Plot, int Series) {
        QListWidgetItem* Item = Mine(Plot) ? lbSeries->item(Series) : nullptr;
        if (Item && Series < Document->Input->SeriesCount())
            Item->setText(QString::fromStdString(Document->Input->GetSeries(Series)->Name));
    });
    // The delegate draws each line's mark in its series' colour.
    connect(&S, &TSessionSignals::SeriesRestyled, this, [this, Mine](int Plot, int Series) {
        if (QListWidgetItem* Item = Mine(Plot) ? lbSeries->item(Series) : nullptr)
            lbSeries->viewport()->update(lbSeries->visualItemRect(Item));
    });
    connect(&S, &TSessionSignals::CalibrationChanged, this, [this, Mine](int Plot) {
        if (!Mine(Plot))
            return;
        SyncCalibrationActions();
        ShowAxesNote();
        UpdateCaption();
    });

    connect(&S, &TSessionSignals::PlotsInserted, this, [this](int First, int Last) {
        TellPlotList([First, Last](TPlotListModel& M) {
            for (int i = First; i <= Last; ++i)
                M.PlotAdded(i);
        });
        UpdatePlotActions();
    });
    connect(&S, &TSessionSignals::PlotsRemoved, this, [this](int First, int Last) {
        TellPlotList([First, Last](TPlotListModel& M) {
            for (int i = Last; i >= First; --i)
                M.PlotRemoved(i);
        });
        UpdatePlotActions();
    });
    connect(&S, &TSessionSignals::PlotRenamed, this,
        [this](int Plot) { TellPlotList([Plot](TPlotListModel& M) { M.PlotRenamed(Plot); }); });
    // Another plot's series, calibration and labels: everything is shown anew.
    connect(&S, &TSessionSignals::CurrentPlotChanged, this, [this] {
        GridModel->Invalidate();
        ShowCurrentPlot();
    });
    connect(&S, &TSessionSignals::CurrentSeriesChanged, this, [this](int Series) {
        if (SelectedSeriesLine() == Series)
            return;
        SelectSeriesLine(Series);
        lbSeriesClick();
    });
    connect(&S, &TSessionSignals::ModifiedChanged, this, [this] { SyncModified(); });
}

void TMainForm::SeriesLinesInserted(int First, int Last)
{
    const TDataInput& In = *Document->Input;
    if (First < 0 || First > lbSeries->count() || Last >= In.SeriesCount()) {
        RefreshSeriesList();
        return;
    }
    const bool Was = ChangingListSelection;
    ChangingListSelection = true;
    for (int i = First; i <= Last; ++i)
        lbSeries->insertItem(i, QString::fromStdString(In.GetSeries(i)->Name));
    ChangingListSelection = Was;
}

void TMainForm::SeriesLinesRemoved(int First, int Last)
{
    if (First < 0 || Last >= lbSeries->count()) {
        RefreshSeriesList();
        return;
    }
    const int Selected = SelectedSeriesLine();
    const bool Was = ChangingListSelection;
    ChangingListSelection = true;
    for (int i = Last; i >= First; --i)
        delete lbSeries->takeItem(i);
    ChangingListSelection = Was;
    // The series shown went: no line is selected (the grid has emptied);
    // the step or the handler that made it picks what is shown next.
    if (Selected >= First && Selected <= Last)
        SelectSeriesLine(-1);
}

// ---- The grid's selection ----

void TMainForm::RememberGridSelection()
{
    GridShowedBefore = GridShowsSeries();
    GridSelectionBefore = GridSelection();
}

void TMainForm::GridRefilled()
{
    QHeaderView* Header = grCoords->horizontalHeader();
    if (!GridShowsSeries()) {
        Header->hide();
        grCoords->setColumnWidth(0, Header->defaultSectionSize());
        return;
    }
    Header->show();
    ApplyColWidths();
    KeepGridSelection();
}

void TMainForm::KeepGridSelection()
{
    if (!GridShowsSeries())
        return;
    // The selection stays where it was, kept inside the rows there are now;
    // a grid that was empty starts at the first value cell.
    const TGridRect Before = GridSelectionBefore;
    const int LastRow = GridRowCount() - 1;
    TGridRect Sel { 1, 1, 1, 1 };
    if (GridShowedBefore && Before.Top >= 1) {
        Sel.Left = std::clamp(Before.Left, 1, 2);
        Sel.Right = std::clamp(Before.Right, Sel.Left, 2);
        Sel.Top = std::min(Before.Top, LastRow);
        Sel.Bottom = std::clamp(Before.Bottom, Sel.Top, LastRow);
    }
    SetGridSelection(Sel);
}
