/*
 * Presents one series of the data input as a read-only table: column 0 numbers the points, columns
 * 1 and 2 give x and y, and columns 3 and 4 give the low and high bounds. Fill picks the series
 * and resets the model. Revalidate refreshes the shown text in place while the series keeps its
 * rows and bounds, and returns false when a fresh Fill is needed. CellText treats the header as
 * row 0 and the points as rows 1 to Rows, and data and headerData offset Qt's indices to match.
 */
#include "seriesgridmodel.h"

#include "numtext.h"

#include <QApplication>

#include <cmath>
#include <QPalette>

TSeriesGridModel::TSeriesGridModel(const TDataInput* AInput, QObject* Parent)
    : QAbstractTableModel(Parent)
    , Input(AInput)
    , Separator(LocaleDecimalSeparator())
{ }

const TDataSet* TSeriesGridModel::Current() const
{
    if (Series < 0 || Series >= Input->SeriesCount())
        return nullptr;
    return Input->GetSeries(Series);
}

void TSeriesGridModel::Fill(int Index)
{
    beginResetModel();
    Separator = LocaleDecimalSeparator();
    // A series with no points is shown as if there were no series.
    if (Index < 0 || Index >= Input->SeriesCount() || Input->GetSeries(Index)->Count() == 0) {
        Series = -1;
        Rows = 0;
        Bounds = false;
    } else {
        Series = Index;
        Rows = Input->GetSeries(Index)->Count();
        Bounds = Input->GetSeries(Index)->HasBounds();
    }
    endResetModel();
}

bool TSeriesGridModel::Revalidate()
{
    if (!ShowsSeries())
        return true;
    const TDataSet* S = Current();
    // A changed point count, or a gained or lost error bar, changes the table's shape, which only
    // a reset can show.
    if (!S || S->Count() != Rows || S->HasBounds() != Bounds)
        return false;
    // Column 0 holds row numbers that never change, so only columns 1 onward are marked.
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
    if (Col >= 3) {
        // A point without an error bar has empty bounds.
        const TErrorValues B = BoundValues(*Input, S->GetBound(PointIndex));
        // Column 3 gives the low bound and later columns the high one; a NaN bound shows as an
        // empty cell.
        const double V = Col == 3 ? B.Low : B.High;
        return std::isnan(V) ? std::string() : AxisValueText(Input->KindY, V, 15, Separator);
    }
    const TValuePoint V = Input->SeriesValue(*S, PointIndex);
    return Col == 1 ? AxisValueText(Input->KindX, V.x, 15, Separator) : AxisValueText(Input->KindY, V.y, 15, Separator);
}

std::string TSeriesGridModel::CellText(int Col, int Row) const
{
    // Row may equal Rows because row 0 is the header: 5 points give rows 1 to 5.
    if (!ShowsSeries() || Col < 0 || Col >= GridColCount() || Row < 0 || Row > Rows)
        return {};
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
        // Qt's row 0 is the first point, which is CellText's row 1.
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
    if (Orientation == Qt::Vertical)
        return Section + 1;
    if (!ShowsSeries())
        return {};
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
