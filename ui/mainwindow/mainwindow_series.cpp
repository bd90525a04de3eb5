// The series list, the value grid and their commands.

#include "ui/mainwindow/mainwindow.h"

#include "ui/view/pictureview.h"

#include "ui/models/seriesgridmodel.h"
#include "ui/uitext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>

// ---- Series list ----

int TMainForm::SelectedSeriesLine() const
{
    // With no row selected the answer is -1, which every caller here takes as no series; with
    // several rows selected only the first one counts.
    const QModelIndexList Rows = lbSeries->selectionModel()->selectedRows();
    return Rows.isEmpty() ? -1 : Rows.first().row();
}

void TMainForm::SelectSeriesLine(int Index)
{
    // The guard is saved and restored rather than cleared, so a call made inside another guarded
    // change, such as RefreshSeriesList, leaves the outer guard on.
    const bool Was = ChangingListSelection;
    ChangingListSelection = true;
    // Any index outside the list, -1 included, clears both the selection and the current row.
    if (Index >= 0 && Index < lbSeries->count()) {
        lbSeries->setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
    } else {
        lbSeries->clearSelection();
        lbSeries->setCurrentRow(-1);
    }
    ChangingListSelection = Was;
}

void TMainForm::RefreshSeriesList()
{
    const int Selected = SelectedSeriesLine();
    const bool Was = ChangingListSelection;
    ChangingListSelection = true;
    lbSeries->setUpdatesEnabled(false);
    try {
        lbSeries->clear();
        const TDataInput& In = *Document->Input;
        for (int i = 0; i < In.SeriesCount(); ++i)
            lbSeries->addItem(QString::fromStdString(In.GetSeries(i)->Name));
    } catch (...) {
        // On a throw, updates and the guard are put back first, so the list is neither left frozen
        // nor left ignoring the user's clicks.
        lbSeries->setUpdatesEnabled(true);
        ChangingListSelection = Was;
        throw;
    }
    lbSeries->setUpdatesEnabled(true);
    ChangingListSelection = Was;
    if (Selected < 0)
        SelectSeriesLine(-1);
    else
        SelectSeriesLine(std::min(Selected, lbSeries->count() - 1));
}

void TMainForm::lbSeriesClick()
{
    // The editor learns the current series first; the grid is refilled only when it shows another
    // line.
    Editor->SetCurrentSeries(SelectedSeriesLine());
    // A grid that shows the series as it is keeps its rows: the steps'
    // signals brought every change to it.
    if (!GridModel->Shows(SelectedSeriesLine()))
        FillGrid(SelectedSeriesLine());
    // Clears the picture's highlight of selected points.
    Document->Draw->SetSelection(-1, -1, -1);
    // A point being dragged belonged to what was shown.
    View->CancelDrags();
    // The highlight is gone: the next synchronisation shows it again even
    // when the grid's selection has not moved.
    LastSelection = { -1, -1, -1, -1 };
}

bool TMainForm::lbSeriesKeyDown(int Key)
{
    // Only Delete is taken here; any other key returns false and goes on to the list's own
    // handling.
    if (Key != Qt::Key_Delete)
        return false;
    aDeleteSeriesExecute();
    return true;
}

void TMainForm::aInsertSeriesExecute()
{
    const TDataInput& In = *Document->Input;
    // The default name counts the series there are: with 2 series it is "Data Series 2".
    std::string Name = FormatText("Data Series %d", { std::to_string(In.SeriesCount()) });
    if (!Prompter().InputQuery("Start new data series", "Name:", Name))
        return;
    // Its line comes with the step, selected.
    Editor->InsertSeries(Name);
    // Picking the last line and handling it as a click makes the new series the editor's current
    // one and the grid's before gathering starts.
    SelectSeriesLine(lbSeries->count() - 1);
    lbSeriesClick();
    aModeGatherDataExecute();
}

void TMainForm::aDeleteSeriesExecute()
{
    const int Line = SelectedSeriesLine();
    if (Line < 0)
        return;
    // Its line goes with the step.
    Editor->DeleteSeries(Line);
    SelectSeriesLine(-1);
    // No line is selected any more: the grid empties at once rather than
    // keep showing a series that is gone.
    lbSeriesClick();
}

void TMainForm::aRenameSerieExecute()
{
    const int Line = SelectedSeriesLine();
    const TDataInput& In = *Document->Input;
    if (Line < 0 || Line >= In.SeriesCount())
        return;
    std::string Name = In.GetSeries(Line)->Name;
    if (!Prompter().InputQuery("Series Properties", "Series Name:", Name))
        return;
    // The same name again changes nothing and is no step.
    if (Name != In.GetSeries(Line)->Name)
        Editor->RenameSeries(Line, Name);
    // The list's line takes the accepted name directly, even when it is unchanged.
    if (QListWidgetItem* Item = lbSeries->item(Line))
        Item->setText(QString::fromStdString(Name));
}

void TMainForm::aLabelXExecute()
{
    std::string Label = Document->Input->XLabel;
    if (!Prompter().InputQuery("Set up coordinate system", "Enter X axis label:", Label))
        return;
    if (Label != Document->Input->XLabel)
        Editor->SetXLabel(Label);
    // The headers are redrawn after any accepted query, whether or not the label changed.
    GridModel->HeadersChanged();
}

void TMainForm::aLabelYExecute()
{
    std::string Label = Document->Input->YLabel;
    if (!Prompter().InputQuery("Set up coordinate system", "Enter Y axis label:", Label))
        return;
    if (Label != Document->Input->YLabel)
        Editor->SetYLabel(Label);
    GridModel->HeadersChanged();
}

// ---- Value grid ----

bool TMainForm::GridShowsSeries() const
{
    return GridModel->ShowsSeries();
}
int TMainForm::GridRowCount() const
{
    return GridModel->GridRowCount();
}
int TMainForm::GridColCount() const
{
    return GridModel->GridColCount();
}
std::string TMainForm::GridCell(int Col, int Row) const
{
    return GridModel->CellText(Col, Row);
}
TGridRect TMainForm::GridSelection() const
{
    // With no series shown the selection is all zeros, which the grid commands reject because Top
    // is below 1.
    if (!GridShowsSeries())
        return { 0, 0, 0, 0 };
    return grCoords->Selection();
}
void TMainForm::SetGridSelection(const TGridRect& R)
{
    grCoords->SetSelection(R);
}

void TMainForm::FillGrid(int Index)
{
    // The header, the column widths and the selection follow the model's
    // reset (GridRefilled), however the refill came.
    GridModel->Fill(Index);
}

void TMainForm::ApplyColWidths()
{
    if (!GridShowsSeries())
        return;
    // Only the first three columns have saved widths.
    for (int i = 0; i < std::min(GridColCount(), 3); ++i)
        grCoords->setColumnWidth(i, SavedColWidths[size_t(i)]);
}

void TMainForm::StoreColWidths()
{
    if (!GridShowsSeries())
        return;
    for (int i = 0; i < std::min(GridColCount(), 3); ++i)
        SavedColWidths[size_t(i)] = grCoords->columnWidth(i);
}

void TMainForm::SyncSelection()
{
    const TGridRect Sel = GridSelection();
    // An unchanged selection is not sent again; lbSeriesClick resets LastSelection so the next
    // call always goes through.
    if (Sel == LastSelection)
        return;
    LastSelection = Sel;
    // Grid row 0 is the header, so rows are one more than point indices: rows 3 to 5 highlight
    // points 2 to 4.
    Document->Draw->SetSelection(SelectedSeriesLine(), Sel.Top - 1, Sel.Bottom - 1);
}

void TMainForm::grCoordsMouseUp()
{
    // The widths are saved at each mouse-up, so a resized column keeps its width at the next
    // refill.
    StoreColWidths();
    SyncSelection();
}

bool TMainForm::grCoordsKeyDown(int Key)
{
    if (Key != Qt::Key_Delete)
        return false;
    aDeleteSelectionExecute();
    return true;
}

void TMainForm::grCoordsMouseWheelDown()
{
    SyncSelection();
}

// The grid commands act only on a shown series that is selected in the list.
bool TMainForm::GridCommandApplies() const
{
    const int Line = SelectedSeriesLine();
    return Line >= 0 && Line < Document->Input->SeriesCount() && GridShowsSeries();
}

void TMainForm::aSelectAllExecute()
{
    if (!GridCommandApplies())
        return;
    // Everything below the header row and right of column 0: columns 1 to ColCount - 1, rows 1 to
    // RowCount - 1.
    SetGridSelection({ 1, 1, GridColCount() - 1, GridRowCount() - 1 });
    SyncSelection();
}

void TMainForm::aCopySelectionExecute()
{
    if (!GridCommandApplies())
        return;
    const TGridRect Sel = GridSelection();
    // A selection that touches the header row or column 0 copies nothing.
    if (Sel.Top < 1 || Sel.Left < 1)
        return;
    std::string Text;
    auto Line = [&Text](const std::string& A, const std::string* B) {
        Text += A;
        if (B) {
            Text += '\t';
            Text += *B;
        }
        Text += "\r\n";
    };
    // A single column is copied alone with its header; any wider selection copies columns 1 and 2
    // as x and y, tab-separated, one CRLF line per row, e.g. rows 1 to 2 give three lines:
    // headers, then two value pairs.
    if (Sel.Left == Sel.Right) {
        Line(GridCell(Sel.Left, 0), nullptr);
        for (int r = Sel.Top; r <= Sel.Bottom; ++r)
            Line(GridCell(Sel.Left, r), nullptr);
    } else {
        const std::string Y = GridCell(2, 0);
        Line(GridCell(1, 0), &Y);
        for (int r = Sel.Top; r <= Sel.Bottom; ++r) {
            const std::string V = GridCell(2, r);
            Line(GridCell(1, r), &V);
        }
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(Text));
}

void TMainForm::aDeleteSelectionExecute()
{
    if (!GridCommandApplies())
        return;
    const TGridRect Sel = GridSelection();
    // N counts the selected rows: rows 2 to 4 give N = 3, deleting points from index 1.
    const int N = Sel.Bottom - Sel.Top + 1;
    if (Sel.Top < 1 || N <= 0)
        return;
    const int Line = SelectedSeriesLine();
    const std::string Name = lbSeries->item(Line)->text().toStdString();
    const TModalResult Answer
        = ReportMessage(FormatText("Delete %d data points from series %s?", { std::to_string(N), Name }),
            TMsgKind::Confirmation, mbYes | mbNo | mbCancel);
    // No and Cancel both keep the points.
    if (Answer != TModalResult::Yes)
        return;
    Editor->DeletePoints(Line, Sel.Top - 1, N);
    // Clears the picture's highlight and refills the grid if it no longer shows the series as it
    // is.
    lbSeriesClick();
}
