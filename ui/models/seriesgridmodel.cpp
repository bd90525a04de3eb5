/*
 * Serves the coordinate grid straight from the data input and copies no values: it keeps only the
 * series asked for (Wanted), the series shown (Series), the plot, the row count and whether bound
 * columns are shown. Every cell's text is built when the view asks for it. Fill resets the model
 * to one series. Follow connects the session's signals, so that point, series, calibration and
 * label changes become row inserts, removals, dataChanged or header updates. Any change that does
 * not fit the recorded Rows and Bounds falls back to Fill. Wanted stays set while Series is -1 for
 * an empty series, so the first points added to it still reach the grid.
 */
#include "ui/models/seriesgridmodel.h"

#include "core/numtext.h"
#include "document/sessionsignals.h"

#include <QApplication>

#include <QPalette>
#include <cmath>

TSeriesGridModel::TSeriesGridModel(const TDataInput* AInput, QObject* Parent)
    : QAbstractTableModel(Parent)
    , Input(AInput)
    , Separator(LocaleDecimalSeparator())
{ }

// Reads Series, so this is null while the grid shows its one empty cell even if Wanted is set.
const TDataSet* TSeriesGridModel::Current() const
{
    if (Series < 0 || Series >= Input->SeriesCount())
        return nullptr;
    return Input->GetSeries(Series);
}

void TSeriesGridModel::Follow(const TSessionSignals& Signals, std::function<int()> APlotNow)
{
    PlotNow = std::move(APlotNow);
    // Without PlotNow, Plot stays 0 and signals about plot 0 are the ones followed.
    Plot = PlotNow ? PlotNow() : 0;
    connect(&Signals, &TSessionSignals::PointsInserted, this, [this](int P, int S, int First, int Last) {
        if (Concerns(P, S))
            PointsInserted(First, Last);
    });
    connect(&Signals, &TSessionSignals::PointsRemoved, this, [this](int P, int S, int First, int Last) {
        if (Concerns(P, S))
            PointsRemoved(First, Last);
    });
    connect(&Signals, &TSessionSignals::PointsChanged, this, [this](int P, int S, int First, int Last) {
        if (Concerns(P, S))
            PointsChanged(First, Last);
    });
    // Series that come or go before the one shown move it.
    connect(&Signals, &TSessionSignals::SeriesInserted, this, [this](int P, int First, int Last) {
        // Example: showing series 2 when series 0 and 1 are inserted makes Wanted 4. Series
        // follows only while rows are shown; an empty grid keeps Series at -1.
        if (P == Plot && Wanted >= First) {
            Wanted += Last - First + 1;
            if (Series >= 0)
                Series = Wanted;
        }
    });
    connect(&Signals, &TSessionSignals::SeriesRemoved, this, [this](int P, int First, int Last) {
        if (P != Plot || Wanted < First)
            return;
        // The series shown was itself removed: the grid empties and Wanted becomes -1.
        if (Wanted <= Last)
            Fill(-1);
        else {
            Wanted -= Last - First + 1;
            if (Series >= 0)
                Series = Wanted;
        }
    });
    connect(&Signals, &TSessionSignals::CalibrationChanged, this, [this](int P) {
        if (P == Plot)
            ValuesChanged();
    });
    connect(&Signals, &TSessionSignals::AxisLabelsChanged, this, [this](int P) {
        if (P == Plot)
            HeadersChanged();
    });
}

// A signal counts only when it names the plot and the series asked for, even while that series
// shows empty.
bool TSeriesGridModel::Concerns(int P, int S) const
{
    return P == Plot && S == Wanted && Wanted >= 0;
}

void TSeriesGridModel::Fill(int Index)
{
    beginResetModel();
    // Clearing Stale and fetching the separator again here means a locale change shows at the next
    // refill.
    Stale = false;
    Separator = LocaleDecimalSeparator();
    if (PlotNow)
        Plot = PlotNow();
    if (Index < 0 || Index >= Input->SeriesCount()) {
        Wanted = -1;
        Series = -1;
        Rows = 0;
    } else if (Input->GetSeries(Index)->Count() == 0) {
        Wanted = Index;
        Series = -1;
        Rows = 0;
        Bounds = false;
    } else {
        Wanted = Series = Index;
        Rows = Input->GetSeries(Index)->Count();
        Bounds = Input->GetSeries(Index)->HasBounds();
    }
    endResetModel();
}

bool TSeriesGridModel::Shows(int Index) const
{
    // With Stale set or another plot in the input, the rows shown cannot be trusted. An index out
    // of range counts as shown only when nothing was asked for, and an empty series matches while
    // Rows is 0.
    if (Stale || (PlotNow && PlotNow() != Plot))
        return false;
    if (Index < 0 || Index >= Input->SeriesCount())
        return Wanted < 0;
    return Wanted == Index && Input->GetSeries(Index)->Count() == Rows;
}

// The series has changed already; the rows told of are those it has now
// (inserted) or had (removed).
void TSeriesGridModel::PointsInserted(int First, int Last)
{
    // Reads Wanted rather than Current, because the empty grid of an empty series has Series at
    // -1.
    const TDataSet* S = Wanted >= 0 && Wanted < Input->SeriesCount() ? Input->GetSeries(Wanted) : nullptr;
    if (!S)
        return;
    // An empty grid is one blank cell, not a series' columns: the first
    // points change its shape.
    if (!ShowsSeries() || First < 0 || First > Rows || Last < First || S->Count() != Rows + (Last - First + 1)
        || S->HasBounds() != Bounds) {
        // Example: with Rows 10, inserting rows 3..4 must leave 12 points; any other count, a bad
        // range or bound columns coming or going refills instead.
        Fill(Wanted);
        return;
    }
    beginInsertRows({}, First, Last);
    Rows = S->Count();
    endInsertRows();
}

void TSeriesGridModel::PointsRemoved(int First, int Last)
{
    const TDataSet* S = Current();
    // Example: with Rows 10, removing rows 2..4 must leave 7 points and Last must be below 10;
    // otherwise the grid refills.
    if (!S || First < 0 || Last < First || Last >= Rows || S->Count() != Rows - (Last - First + 1)
        || S->HasBounds() != Bounds) {
        Fill(Wanted);
        return;
    }
    // The last point gone: the grid goes back to its one blank cell.
    if (S->Count() == 0) {
        Fill(Wanted);
        return;
    }
    beginRemoveRows({}, First, Last);
    Rows = S->Count();
    endRemoveRows();
}

void TSeriesGridModel::PointsChanged(int First, int Last)
{
    if (!ShowsSeries())
        return;
    // Error bars that come or go add or take the bound columns.
    const TDataSet* S = Current();
    if (S && S->HasBounds() != Bounds) {
        Fill(Wanted);
        return;
    }
    // The range is clipped to the rows shown, and all columns repaint, the point numbers included.
    First = std::max(First, 0);
    Last = std::min(Last, Rows - 1);
    if (First <= Last)
        emit dataChanged(index(First, 0), index(Last, GridColCount() - 1), { Qt::DisplayRole });
}

void TSeriesGridModel::ValuesChanged()
{
    // Only columns 1 and 2, the x and y values, are repainted.
    if (ShowsSeries() && Rows > 0)
        emit dataChanged(index(0, 1), index(Rows - 1, 2), { Qt::DisplayRole });
}

bool TSeriesGridModel::Revalidate()
{
    // Nothing shown means nothing to read again, so true. False asks the caller to refill.
    if (!ShowsSeries())
        return true;
    const TDataSet* S = Current();
    if (!S || S->Count() != Rows || S->HasBounds() != Bounds)
        return false;
    emit dataChanged(index(0, 1), index(Rows - 1, GridColCount() - 1), { Qt::DisplayRole });
    HeadersChanged();
    return true;
}

void TSeriesGridModel::HeadersChanged()
{
    if (ShowsSeries())
        emit headerDataChanged(Qt::Horizontal, 1, GridColCount() - 1);
}

std::string TSeriesGridModel::ValueText(int Col, int PointIndex) const
{
    const TDataSet* S = Current();
    if (!S || PointIndex < 0 || PointIndex >= S->Count())
        return {};
    // Column 3 is the low bound and 4 the high one; a NaN bound shows as an empty cell. 15
    // significant digits is the width the grid's value columns allow for.
    if (Col >= 3) {
        // A point without an error bar has empty bounds.
        const TErrorValues B = BoundValues(*Input, S->GetBound(PointIndex));
        const double V = Col == 3 ? B.Low : B.High;
        return std::isnan(V) ? std::string() : AxisValueText(Input->KindY, V, 15, Separator);
    }
    const TValuePoint V = Input->SeriesValue(*S, PointIndex);
    return Col == 1 ? AxisValueText(Input->KindX, V.x, 15, Separator)
                    : AxisValueText(Input->KindY, V.y, 15, Separator);
}

std::string TSeriesGridModel::CellText(int Col, int Row) const
{
    // Row may equal Rows, since grid row Rows is point Rows - 1.
    if (!ShowsSeries() || Col < 0 || Col >= GridColCount() || Row < 0 || Row > Rows)
        return {};
    // Row 0 holds the headers; column 2 falls through to the y label.
    if (Row == 0) {
        switch (Col) {
        case 0:
            return "#";
        case 1:
            return Input->XLabel;
        case 3:
            return "y_low";
        case 4:
            return "y_high";
        default:
            return Input->YLabel;
        }
    }
    // Point numbers count from 1: grid row 1 is point 0.
    if (Col == 0)
        return std::to_string(Row);
    return ValueText(Col, Row - 1);
}

int TSeriesGridModel::rowCount(const QModelIndex& Parent) const
{
    if (Parent.isValid())
        return 0;
    return ShowsSeries() ? Rows : 1;
}

int TSeriesGridModel::columnCount(const QModelIndex& Parent) const
{
    if (Parent.isValid())
        return 0;
    return GridColCount();
}

QVariant TSeriesGridModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || !ShowsSeries())
        return {};
    const bool Fixed = Index.column() == 0;
    switch (Role) {
    case Qt::DisplayRole:
        // Model row r is grid row r + 1, so the text comes from CellText with the header row
        // skipped.
        return QString::fromStdString(CellText(Index.column(), Index.row() + 1));
    case Qt::BackgroundRole:
        if (Fixed)
            return QApplication::palette().button();
        return {};
    case Qt::ForegroundRole:
        if (Fixed)
            return QApplication::palette().buttonText();
        return {};
    default:
        return {};
    }
}

QVariant TSeriesGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return {};
    // Vertical headers count from 1, the same as the point numbers in column 0.
    if (Orientation == Qt::Vertical)
        return Section + 1;
    if (!ShowsSeries())
        return {};
    // The horizontal headers take the texts of grid row 0.
    return QString::fromStdString(CellText(Section, 0));
}

Qt::ItemFlags TSeriesGridModel::flags(const QModelIndex& Index) const
{
    // The point numbers and the empty grid's one cell can be neither selected
    // nor reached with the keys, like the fixed cells of a string grid.
    if (!Index.isValid() || !ShowsSeries() || Index.column() == 0)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
