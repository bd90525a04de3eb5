#pragma once
// Reaches the main window as a user or a black-box test does: its widgets,
// menus and actions by object name, the session through the window's
// read-only view, and what the grid, the lists and the status bar show.
// Nothing here reaches the window's own members.

#include "document/document.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/models/coordgrid.h"
#include "ui/models/seriesgridmodel.h"
#include "ui/view/paintboxwidget.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

// The window's child named Name, of type T. A missing or mistyped child is a
// fault of the test or a renamed widget: it throws, naming the child, so the
// test fails there instead of crashing on a null pointer.
template <class T = QWidget> T* W(const QObject& Form, const QString& Name)
{
    for (QObject* O : Form.findChildren<QObject*>(Name))
        if (T* Found = dynamic_cast<T*>(O))
            return Found;
    throw std::runtime_error(
        "The window has no " + std::string(typeid(T).name()) + " named " + Name.toStdString());
}

inline QAction* Act(const QObject& Form, const QString& Name)
{
    return W<QAction>(Form, Name);
}

inline QMenu* Menu(const QObject& Form, const QString& Name)
{
    return W<QMenu>(Form, Name);
}

// Runs the action as its menu item or key does.
inline void Trigger(const QObject& Form, const QString& Name)
{
    Act(Form, Name)->trigger();
}

// ---- The session, read only ----

inline const TDocument& Doc(const TMainForm& Form)
{
    return Form.Session();
}

inline const TDataInput& In(const TMainForm& Form)
{
    return *Form.Session().Input;
}

inline const QUndoStack& History(const TMainForm& Form)
{
    return Form.History();
}

// Whether the caption marks the session as changed since it was opened or
// saved ("[name]* - ...").
inline bool Modified(const TMainForm& Form)
{
    const QString Title = Form.windowTitle();
    const qsizetype Close = Title.indexOf(QLatin1Char(']'));
    return Close >= 0 && Close + 1 < Title.size() && Title[Close + 1] == QLatin1Char('*');
}

// ---- The status bar: panels 0 to 5 ----

inline QLabel* Panel(const QObject& Form, int Index)
{
    return W<QLabel>(Form, QStringLiteral("sbStatePanel%1").arg(Index));
}

inline QString PanelText(const QObject& Form, int Index)
{
    return Panel(Form, Index)->text();
}

// ---- The value grid, counted as a string grid: the header row is row 0 ----

inline TCoordGrid* GridView(const QObject& Form)
{
    return W<TCoordGrid>(Form, QStringLiteral("grCoords"));
}

inline const TSeriesGridModel& GridModel(const QObject& Form)
{
    const auto* M = dynamic_cast<const TSeriesGridModel*>(GridView(Form)->model());
    if (!M)
        throw std::runtime_error("The value grid shows no series model");
    return *M;
}

inline bool GridShowsSeries(const QObject& Form)
{
    return GridModel(Form).ShowsSeries();
}
inline int GridRowCount(const QObject& Form)
{
    return GridModel(Form).GridRowCount();
}
inline int GridColCount(const QObject& Form)
{
    return GridModel(Form).GridColCount();
}
inline std::string GridCell(const QObject& Form, int Col, int Row)
{
    return GridModel(Form).CellText(Col, Row);
}
// The selected cells; all zero while the grid shows no series.
inline TGridRect GridSelection(const QObject& Form)
{
    if (!GridShowsSeries(Form))
        return { 0, 0, 0, 0 };
    return GridView(Form)->Selection();
}
// Selects cells as a drag over them does.
inline void SetGridSelection(const QObject& Form, const TGridRect& R)
{
    GridView(Form)->SetSelection(R);
}

// ---- The series and plot lists ----

inline QListWidget* SeriesList(const QObject& Form)
{
    return W<QListWidget>(Form, QStringLiteral("lbSeries"));
}

inline int SelectedSeriesLine(const QObject& Form)
{
    const QModelIndexList Rows = SeriesList(Form)->selectionModel()->selectedRows();
    return Rows.isEmpty() ? -1 : Rows.first().row();
}

// Line Index of the series list chosen as the user chooses it: another line
// by moving the selection (as a click or an arrow key does), the selected
// line by a click on it, which applies it again. -1 leaves no line selected.
inline void ChooseSeries(const QObject& Form, int Index)
{
    QListWidget* List = SeriesList(Form);
    if (Index < 0 || Index >= List->count()) {
        List->clearSelection();
        List->setCurrentRow(-1);
        return;
    }
    if (SelectedSeriesLine(Form) != Index) {
        // Another line: the selection moves, as a click or an arrow key moves it.
        List->setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
        return;
    }
    // The line already selected: a click on it applies it again.
    List->scrollToItem(List->item(Index));
    const QPointF P(List->visualItemRect(List->item(Index)).center());
    QWidget* V = List->viewport();
    QMouseEvent Press(
        QEvent::MouseButtonPress, P, V->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(V, &Press);
    QMouseEvent Release(
        QEvent::MouseButtonRelease, P, V->mapToGlobal(P), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(V, &Release);
}

inline QListView* PlotList(const QObject& Form)
{
    return W<QListView>(Form, QStringLiteral("lvPlots"));
}

inline int SelectedPlotLine(const QObject& Form)
{
    const QModelIndexList Rows = PlotList(Form)->selectionModel()->selectedRows();
    return Rows.isEmpty() ? -1 : Rows.first().row();
}

// ---- The zoom lens ----

// The lens's 33 x 33 pixels as it shows them, stretched without smoothing
// onto the square in its corner: each read from the middle of its square.
inline QImage LensImage(const QObject& Form)
{
    QWidget* Lens = W<QWidget>(Form, QStringLiteral("pbZoom"));
    const QImage Shown = Lens->grab().toImage();
    const int Side = std::min(Shown.width(), Shown.height());
    constexpr int Size = 33;
    if (Side < Size)
        throw std::runtime_error("The zoom lens is too small to show its pixels");
    QImage Pixels(Size, Size, QImage::Format_RGB32);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            Pixels.setPixel(x, y, Shown.pixel(int((x + 0.5) * Side / Size), int((y + 0.5) * Side / Size)));
    return Pixels;
}

// The end of a drag on the grid's column borders (a release over its
// header), after which the window keeps the columns' widths.
inline void ReleaseOnGridHeader(const QObject& Form)
{
    QWidget* Header = GridView(Form)->horizontalHeader()->viewport();
    const QPointF At(1, 1);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Header->mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(Header, &Release);
}

// The point picked in the edit-points mode (its row in the series), as the
// picture and the grid highlight it; -1 for none.
inline int EditedPoint(const TMainForm& Form)
{
    if (!Act(Form, QStringLiteral("aModeEditPoints"))->isChecked() || !Doc(Form).Draw)
        return -1;
    const TDataDraw& Draw = *Doc(Form).Draw;
    const int Line = SelectedSeriesLine(Form);
    if (Line < 0 || Line >= In(Form).SeriesCount() || Draw.SelSeries != Line)
        return -1;
    if (Draw.SelFirst < 0 || Draw.SelFirst != Draw.SelLast
        || Draw.SelFirst >= In(Form).GetSeries(Line)->Count())
        return -1;
    return Draw.SelFirst;
}

// The lines of Help > Keyboard Shortcuts (menu or place, command, key), read
// from the window it opens.
inline QList<QStringList> ShortcutRows(const QObject& Form)
{
    Trigger(Form, QStringLiteral("aShortcuts"));
    const auto* Table = W<QTableWidget>(Form, QStringLiteral("grShortcuts"));
    QList<QStringList> Rows;
    for (int r = 0; r < Table->rowCount(); ++r) {
        QStringList Row;
        for (int c = 0; c < Table->columnCount(); ++c)
            Row.push_back(Table->item(r, c) ? Table->item(r, c)->text() : QString());
        Rows.push_back(Row);
    }
    return Rows;
}

// ---- Zoom ----

inline double Zoom(const QObject& Form)
{
    return W<TPaintBoxWidget>(Form, QStringLiteral("pbDocument"))->Zoom();
}

// Zoom Z, one of the zoom steps, reached from 100 % with View > Zoom In or
// Zoom Out as the user reaches it; false when Z is no step.
inline bool ZoomByStepsTo(const QObject& Form, double Z)
{
    Trigger(Form, QStringLiteral("aActualSize"));
    for (int i = 0; i < 40 && Zoom(Form) < Z * (1 - 1e-9); ++i)
        Trigger(Form, QStringLiteral("aZoomIn"));
    for (int i = 0; i < 40 && Zoom(Form) > Z * (1 + 1e-9); ++i)
        Trigger(Form, QStringLiteral("aZoomOut"));
    return std::fabs(Zoom(Form) - Z) <= Z * 1e-12;
}
