#pragma once
// The coordinate grid's view. It tells its owner about keys, mouse releases
// and wheel turns after it has handled them itself, so the owner sees the
// selection as the grid has just moved it.

#include <QTableView>

#include <functional>

// A selection of grid cells, inclusive, in grid coordinates (the header row
// is row 0, the point numbers are column 0).
struct TGridRect
{
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

class TCoordGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TCoordGrid(QWidget* Parent = nullptr);

    // Called before the grid handles a key; true when the key was handled.
    std::function<bool(QKeyEvent* Event)> OnKeyDown;
    // Called after the grid has handled a key it was given.
    std::function<void()> OnKeyHandled;
    // A mouse button released over the cells or over the header.
    std::function<void()> OnMouseUp;
    // The wheel turned either way over the grid.
    std::function<void()> OnMouseWheel;

    // The selected value cells' bounding rectangle in grid coordinates; the
    // current cell when nothing is selected; all -1 when there is neither.
    TGridRect Selection() const;
    // Selects the value cells of R (grid coordinates) and makes its top-left
    // cell the current one.
    void SetSelection(const TGridRect& R);

    // The whole text of a cell, or of a header section, when its column is
    // too narrow to show all of it; empty when it fits. The cell's tooltip
    // shows it: a value cut short could be read as another.
    QString CutOffText(const QModelIndex& Index) const;
    QString CutOffHeaderText(int Section) const;

    // The point numbers' column by default.
    static constexpr int IndexColumnWidth = 32;
    // The widest text of a value written with 15 significant digits in the
    // user's number format (sign, 15 digits, separator, a three-digit
    // negative exponent: "-1.23456789012345E-123"), in the grid's font.
    static QString WidestValueText();
    // A value column's default width: the widest value shows whole in it.
    int ValueColumnWidth() const;
    // The height at which the grid shows Rows rows below its row of names
    // and above a horizontal scroll bar (with the rows' default height).
    int HeightForRows(int Rows) const;

protected:
    bool viewportEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
