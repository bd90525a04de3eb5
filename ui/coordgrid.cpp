/*
 * TCoordGrid is a table view whose column 0 never takes part in a selection. Selection and
 * SetSelection convert between the view's zero-based rows and a TGridRect whose rows start at 1,
 * while columns keep the view's index. Key, mouse-up and wheel events go to optional callbacks;
 * OnKeyDown runs before the table's own handling, the rest run after. A filter on the header
 * viewport also reports column-resize releases through OnMouseUp.
 */
#include "coordgrid.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

TCoordGrid::TCoordGrid(QWidget* Parent)
    : QTableView(Parent)
{
    horizontalHeader()->viewport()->installEventFilter(this);
}

TGridRect TCoordGrid::Selection() const
{
    const QItemSelectionModel* Sel = selectionModel();
    if (!Sel || !model())
        return {};
    TGridRect R;
    bool Any = false;
    for (const QItemSelectionRange& Range : Sel->selection()) {
        // Ranges lying wholly in column 0 are skipped, and a range that starts there is clipped to
        // column 1.
        if (!Range.isValid() || Range.right() < 1)
            continue;
        const int Left = std::max(Range.left(), 1);
        if (!Any) {
            // Example: rows 2 to 4 and columns 0 to 3 become {1, 3, 3, 5}.
            R = { Left, Range.top() + 1, Range.right(), Range.bottom() + 1 };
            Any = true;
        } else {
            // Several ranges merge into their bounding box, which can include cells that were not
            // selected.
            R.Left = std::min(R.Left, Left);
            R.Top = std::min(R.Top, Range.top() + 1);
            R.Right = std::max(R.Right, Range.right());
            R.Bottom = std::max(R.Bottom, Range.bottom() + 1);
        }
    }
    if (Any)
        return R;
    // With no selection, the current cell alone is returned; if that cell is in column 0, an empty
    // rectangle is returned.
    const QModelIndex Cur = currentIndex();
    if (Cur.isValid() && Cur.column() >= 1)
        return { Cur.column(), Cur.row() + 1, Cur.column(), Cur.row() + 1 };
    return {};
}

void TCoordGrid::SetSelection(const TGridRect& R)
{
    QAbstractItemModel* M = model();
    QItemSelectionModel* Sel = selectionModel();
    if (!M || !Sel)
        return;
    // Rows are converted back to zero-based; a corner outside the model yields an invalid index,
    // and the selection is then cleared.
    const QModelIndex TopLeft = M->index(R.Top - 1, R.Left);
    const QModelIndex BottomRight = M->index(R.Bottom - 1, R.Right);
    if (!TopLeft.isValid() || !BottomRight.isValid()) {
        Sel->clear();
        return;
    }
    // NoUpdate moves the current cell without touching the selection that follows.
    Sel->setCurrentIndex(TopLeft, QItemSelectionModel::NoUpdate);
    Sel->select(QItemSelection(TopLeft, BottomRight), QItemSelectionModel::ClearAndSelect);
}

void TCoordGrid::keyPressEvent(QKeyEvent* Event)
{
    // A true result from OnKeyDown consumes the key, so the table never sees it.
    if (OnKeyDown && OnKeyDown(Event))
        return;
    QTableView::keyPressEvent(Event);
    // Runs after the table has moved its current cell or selection.
    if (OnKeyHandled)
        OnKeyHandled();
}

void TCoordGrid::mouseReleaseEvent(QMouseEvent* Event)
{
    QTableView::mouseReleaseEvent(Event);
    if (OnMouseUp)
        OnMouseUp();
}

void TCoordGrid::wheelEvent(QWheelEvent* Event)
{
    QTableView::wheelEvent(Event);
    if (OnMouseWheel)
        OnMouseWheel();
}

bool TCoordGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    // Column borders are dragged on the header, which resizes the column
    // while the mouse moves: at the release the new width is final.
    if (Watched == horizontalHeader()->viewport() && Event->type() == QEvent::MouseButtonRelease && OnMouseUp)
        OnMouseUp();
    return QTableView::eventFilter(Watched, Event);
}
