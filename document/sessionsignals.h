#pragma once
// What a step of the history changed, said as precisely as the step knows
// it, so that whoever shows the session redoes only that: a grid inserts the
// rows of the points that came, a list renames one line, the calibration is
// checked again only when it changed. Every command of the edit layer emits
// these after its first doing, its undo and its redo; a step that changes
// many points at once emits one signal for all of them.
//
// Plots and series are counted from 0; a range is first..last, both
// included. Plot is the plot the step changed, which is current when the
// signal comes (a step is undone and redone on the plot it was made on);
// CurrentPlotChanged follows when the step leaves another plot current.
// The model has already changed when a signal comes.

#include <QObject>

class TSessionSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Points of series Series of plot Plot.
    void PointsInserted(int Plot, int Series, int First, int Last);
    void PointsRemoved(int Plot, int Series, int First, int Last);
    // Moved or put in another order: the rows stay, their values change.
    void PointsChanged(int Plot, int Series, int First, int Last);

    void SeriesInserted(int Plot, int First, int Last);
    void SeriesRemoved(int Plot, int First, int Last);
    void SeriesRenamed(int Plot, int Series);
    // Shape, size, line width or colour of its marks.
    void SeriesRestyled(int Plot, int Series);

    // Origin, axis points, values, axis kinds or mapping: every value read
    // through the plot's coordinate system may have changed.
    void CalibrationChanged(int Plot);
    // The names of the axes (the grid's headers).
    void AxisLabelsChanged(int Plot);

    void PictureChanged();

    void PlotsInserted(int First, int Last);
    void PlotsRemoved(int First, int Last);
    void PlotRenamed(int Plot);

    void CurrentPlotChanged(int Plot);
    // The series the window shows: -1 for none.
    void CurrentSeriesChanged(int Series);
    // Changed since the last save or open, as the history's clean state (or
    // a change it cannot take back) says.
    void ModifiedChanged(bool Modified);
};
