#pragma once
// The values of the current series as the coordinate grid shows them. Nothing
// is copied: every cell is read from the series and converted when the view
// asks for it, so refilling costs the same for 10 points as for 100 000.
//
// Grid coordinates (column, row) count the header row as row 0 and the point
// numbers as column 0; model row r is grid row r + 1 and stands for point r.

#include "core/datainput.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>

class TSessionSignals;

class TSeriesGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TSeriesGridModel(const TDataInput* AInput, QObject* Parent = nullptr);

    // Follows the steps of the edit layer: points that come, go or move in
    // the series shown become rows inserted, removed or changed, a new
    // calibration changes every value, new axis names the headers; nothing
    // else is read again. PlotNow says which plot the input holds now: a
    // change of another plot is not shown here.
    void Follow(const TSessionSignals& Signals, std::function<int()> PlotNow);

    // Shows series Index, or nothing (one empty cell) when Index is out of
    // range or the series has no points.
    void Fill(int Index);
    // Whether it shows series Index as it is now (the same rows), so that
    // showing it again would change nothing.
    bool Shows(int Index) const;
    // The input changed in a way no signal told (a session opened): the
    // next Fill reads everything again, whatever Shows said before.
    void Invalidate() { Stale = true; }
    // After a change of the data: values and labels are read again. False
    // when the rows no longer match the series (points added or deleted, the
    // series gone): the grid then needs a refill.
    bool Revalidate();
    // After a change of a label.
    void HeadersChanged();

    // "One fixed row": the grid shows a series.
    bool ShowsSeries() const { return Series >= 0; }
    int SeriesIndex() const { return Series; }
    // Grid dimensions as a string grid counts them (1 x 1 when empty).
    // A series with error bars has two columns more: y_low and y_high.
    int GridColCount() const { return ShowsSeries() ? (Bounds ? 5 : 3) : 1; }
    int GridRowCount() const { return ShowsSeries() ? Rows + 1 : 1; }
    // The text of grid cell (Col, Row), the header row included.
    std::string CellText(int Col, int Row) const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    // The series shown (as Fill was given it) had points inserted, removed
    // or changed in rows First..Last, counted from 0.
    void PointsInserted(int First, int Last);
    void PointsRemoved(int First, int Last);
    void PointsChanged(int First, int Last);
    // Every value changes: a new calibration.
    void ValuesChanged();

private:
    const TDataSet* Current() const;
    // A signal about Plot and Series concerns the rows shown.
    bool Concerns(int Plot, int ASeries) const;
    std::string ValueText(int Col, int PointIndex) const;

    const TDataInput* Input;
    std::function<int()> PlotNow;
    int Plot = 0; // the plot whose series is shown
    int Wanted = -1; // the series asked for, shown or empty
    bool Stale = false;
    int Series = -1;
    int Rows = 0;
    bool Bounds = false; // the series shown has error bars
    std::string Separator; // the locale's decimal separator, fetched at every refill
};
