/*
 * A coordinate table whose selection is exchanged as a TGridRect: rows counted from 1, columns as
 * in the model, and column 0 never part of it. Keys, mouse releases (including those ending a
 * column resize on the header) and wheel turns are passed to optional callbacks around Qt's own
 * handling. A cell or header shows a tooltip only when its text is wider than its column. It also
 * gives the width of the widest number and the height needed to show a number of rows.
 */
#include "ui/models/coordgrid.h"

#include "core/numtext.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>

TCoordGrid::TCoordGrid(QWidget* Parent)
    : QTableView(Parent)
{
    // The header's viewport is filtered so that its tooltips and releases reach eventFilter.
    horizontalHeader()->viewport()->installEventFilter(this);
}

TGridRect TCoordGrid::Selection() const
{
    // The result is the bounding rectangle of all selected ranges. Ranges lying only in column 0
    // are dropped and the rest are cut to start at column 1. Example: model rows 2 to 4 across
    // columns 0 to 2 give {1, 3, 2, 5}.
    const QItemSelectionModel* Sel = selectionModel();
    if (!Sel || !model())
        return {};
    TGridRect R;
    bool Any = false;
    for (const QItemSelectionRange& Range : Sel->selection()) {
        if (!Range.isValid() || Range.right() < 1)
            continue;
        const int Left = std::max(Range.left(), 1);
        if (!Any) {
            R = { Left, Range.top() + 1, Range.right(), Range.bottom() + 1 };
            Any = true;
        } else {
            R.Left = std::min(R.Left, Left);
            R.Top = std::min(R.Top, Range.top() + 1);
            R.Right = std::max(R.Right, Range.right());
            R.Bottom = std::max(R.Bottom, Range.bottom() + 1);
        }
    }
    if (Any)
        return R;
    // With nothing usable selected, the current cell stands for the selection when it is outside
    // column 0; otherwise the result is an empty TGridRect.
    const QModelIndex Cur = currentIndex();
    if (Cur.isValid() && Cur.column() >= 1)
        return { Cur.column(), Cur.row() + 1, Cur.column(), Cur.row() + 1 };
    return {};
}

// This is the inverse of Selection: {1, 5, 2, 5} selects model row 4, columns 1 and 2. If either
// corner is off the model, the selection is cleared instead.
void TCoordGrid::SetSelection(const TGridRect& R)
{
    QAbstractItemModel* M = model();
    QItemSelectionModel* Sel = selectionModel();
    if (!M || !Sel)
        return;
    const QModelIndex TopLeft = M->index(R.Top - 1, R.Left);
    const QModelIndex BottomRight = M->index(R.Bottom - 1, R.Right);
    if (!TopLeft.isValid() || !BottomRight.isValid()) {
        Sel->clear();
        return;
    }
    // The current cell moves to the top-left corner first, without touching the selection, and the
    // selection is then replaced as a whole.
    Sel->setCurrentIndex(TopLeft, QItemSelectionModel::NoUpdate);
    Sel->select(QItemSelection(TopLeft, BottomRight), QItemSelectionModel::ClearAndSelect);
}

void TCoordGrid::keyPressEvent(QKeyEvent* Event)
{
    // OnKeyDown runs before Qt and consumes the key by returning true. OnKeyHandled runs only
    // after Qt has handled a key that was not consumed.
    if (OnKeyDown && OnKeyDown(Event))
        return;
    QTableView::keyPressEvent(Event);
    if (OnKeyHandled)
        OnKeyHandled();
}

void TCoordGrid::mouseReleaseEvent(QMouseEvent* Event)
{
    // The callback runs after Qt has handled the release, so it sees the updated selection.
    QTableView::mouseReleaseEvent(Event);
    if (OnMouseUp)
        OnMouseUp();
}

void TCoordGrid::wheelEvent(QWheelEvent* Event)
{
    // The callback runs after Qt has scrolled.
    QTableView::wheelEvent(Event);
    if (OnMouseWheel)
        OnMouseWheel();
}

namespace {

// Whether Text in Font needs more than Width pixels less Margin on both sides.
bool TooWide(const QFont& Font, const QString& Text, int Width, int Margin)
{
    // Example: Width 100 and Margin 4 leave 92 pixels, so any text wider than 92 pixels counts as
    // cut off.
    return QFontMetrics(Font).horizontalAdvance(Text) > Width - 2 * Margin;
}

void ShowTip(QHelpEvent* Help, QWidget* Over, const QString& Text)
{
    // Empty text hides any tip still showing, so moving onto a cell that fits removes the old tip.
    if (Text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(Help->globalPos(), Text, Over);
}

} // namespace

// Returns the full text only when it does not fit its column, and an empty string otherwise, which
// hides the tip.
QString TCoordGrid::CutOffText(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return {};
    const QString Text = Index.data(Qt::DisplayRole).toString();
    // The style keeps this margin on both sides of an item's text.
    const int Margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return TooWide(font(), Text, columnWidth(Index.column()), Margin) ? Text : QString();
}

QString TCoordGrid::CutOffHeaderText(int Section) const
{
    // logicalIndexAt gives -1 off the sections, and this check turns that into an empty text.
    if (!model() || Section < 0 || Section >= model()->columnCount())
        return {};
    const QHeaderView* Header = horizontalHeader();
    const QString Text = model()->headerData(Section, Qt::Horizontal, Qt::DisplayRole).toString();
    const int Margin = Header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Header);
    return TooWide(Header->font(), Text, columnWidth(Section), Margin) ? Text : QString();
}

QString TCoordGrid::WidestValueText()
{
    // A negative number with 15 significant digits and a three-digit negative exponent, written
    // with the locale's decimal separator.
    return QStringLiteral("-1%1%2E-123")
        .arg(QString::fromStdString(LocaleDecimalSeparator()), QStringLiteral("23456789012345"));
}

int TCoordGrid::ValueColumnWidth() const
{
    // Digits may differ in width: every one of them put in the widest
    // shape's places, and the longest fixed-notation shape as well
    // ("-0.000" and 15 digits).
    const QFontMetrics Metrics(font());
    const QString Separator = QString::fromStdString(LocaleDecimalSeparator());
    int Widest = Metrics.horizontalAdvance(WidestValueText());
    for (QChar Digit = u'0'; Digit <= u'9'; Digit = QChar(Digit.unicode() + 1)) {
        const QString D(Digit);
        const QString Scientific
            = QStringLiteral("-") + D + Separator + D.repeated(14) + QStringLiteral("E-") + D.repeated(3);
        const QString Fixed = QStringLiteral("-0") + Separator + QStringLiteral("000") + D.repeated(15);
        Widest
            = std::max({ Widest, Metrics.horizontalAdvance(Scientific), Metrics.horizontalAdvance(Fixed) });
    }
    // The style's margin on both sides of an item's text, the grid line and
    // a pixel to spare for fractional advances.
    const int Margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Example: widest text 150 pixels and Margin 3 give 150 + 6 + 2 = 158.
    return Widest + 2 * Margin + 2;
}

// Frame on both sides, the header row, Rows times the default row height, and the extent of a
// horizontal scroll bar, so that the rows stay visible when a scroll bar appears.
int TCoordGrid::HeightForRows(int Rows) const
{
    // The row of names as the header lays out a one-line section, whether
    // or not it has its sections yet.
    const QHeaderView* Header = horizontalHeader();
    QStyleOptionHeader Names;
    Names.initFrom(Header);
    // One character is enough to measure a one-line section, even before the model has given the
    // header any names.
    Names.text = QStringLiteral("X");
    const int NamesHeight = std::max(Header->sizeHint().height(),
        Header->style()->sizeFromContents(QStyle::CT_HeaderSection, &Names, QSize(), Header).height());
    const int Bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return 2 * frameWidth() + NamesHeight + Rows * verticalHeader()->defaultSectionSize() + Bar;
}

bool TCoordGrid::viewportEvent(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto* Help = static_cast<QHelpEvent*>(Event);
        ShowTip(Help, viewport(), CutOffText(indexAt(Help->pos())));
        // The event counts as handled whether a tip was shown or hidden, so Qt's own cell tooltip
        // never appears.
        return true;
    }
    return QTableView::viewportEvent(Event);
}

bool TCoordGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == horizontalHeader()->viewport() && Event->type() == QEvent::ToolTip) {
        auto* Help = static_cast<QHelpEvent*>(Event);
        ShowTip(Help, horizontalHeader()->viewport(),
            CutOffHeaderText(horizontalHeader()->logicalIndexAt(Help->pos())));
        // Header tooltips work the same way, so only cut-off column names get a tip.
        return true;
    }
    // Column borders are dragged on the header, which resizes the column
    // while the mouse moves: at the release the new width is final.
    if (Watched == horizontalHeader()->viewport() && Event->type() == QEvent::MouseButtonRelease && OnMouseUp)
        OnMouseUp();
    return QTableView::eventFilter(Watched, Event);
}
