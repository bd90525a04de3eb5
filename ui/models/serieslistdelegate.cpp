/*
 * Paints each line of the series list by hand. The background and text colours come from the
 * palette and depend on whether the line is selected and its window is active. The name is drawn
 * at TextLeft, and a swatch from the Color callback is framed in the text colour. The line height
 * is fixed by the constructor, and sizeHint reports it for every line.
 */
#include "ui/models/serieslistdelegate.h"

#include <QPainter>

TSeriesListDelegate::TSeriesListDelegate(
    std::function<TColor(int Index)> AColor, int AItemHeight, QObject* Parent)
    : QStyledItemDelegate(Parent)
    , Color(std::move(AColor))
    , Height(AItemHeight)
{ }

QRect TSeriesListDelegate::SwatchRect(const QRect& R, int ItemHeight)
{
    // Example: ItemHeight 18 and a line from y 0 to 17 give H 12 and Middle 9, so the swatch
    // covers y 3 to 14.
    const int H = 2 * ItemHeight / 3;
    const int Middle = (R.top() + R.top() + R.height()) / 2;
    return QRect(R.left() + SwatchLeft, Middle - H / 2, SwatchWidth, H);
}

void TSeriesListDelegate::paint(
    QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const QRect R = Option.rect;
    const bool Selected = Option.state & QStyle::State_Selected;
    const QPalette::ColorGroup Group
        = Option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor Back = Option.palette.color(Group, Selected ? QPalette::Highlight : QPalette::Base);
    const QColor Fore = Option.palette.color(Group, Selected ? QPalette::HighlightedText : QPalette::Text);

    Painter->save();
    Painter->fillRect(R, Back);

    const QString Text = Index.data(Qt::DisplayRole).toString();
    const QFontMetrics Fm(Option.font);
    const int Middle = (R.top() + R.top() + R.height()) / 2;
    const int TextTop = Middle - Fm.height() / 2;
    Painter->setFont(Option.font);
    Painter->setPen(Fore);
    Painter->drawText(QPoint(R.left() + TextLeft, TextTop + Fm.ascent()), Text);

    const QRect Swatch = SwatchRect(R, Height);
    // Without a Color callback the swatch takes colour 0.
    const TColor C = Color ? Color(Index.row()) : TColor(0);
    Painter->fillRect(Swatch, QColor(ColorRed(C), ColorGreen(C), ColorBlue(C)));
    // Outline on the swatch's own border pixels, as a 1-pixel pen rectangle.
    Painter->setPen(QPen(Fore, 1));
    Painter->setBrush(Qt::NoBrush);
    // A 1-pixel pen rectangle covers one pixel more than its size each way, so shrinking by one
    // keeps the outline on the swatch's own border pixels.
    Painter->drawRect(Swatch.adjusted(0, 0, -1, -1));
    Painter->restore();
}

QSize TSeriesListDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const QSize Natural = QStyledItemDelegate::sizeHint(Option, Index);
    // TextLeft is added so a name of natural width still fits after the swatch; the height ignores
    // the font and is always the fixed item height.
    return QSize(Natural.width() + TextLeft, Height);
}
