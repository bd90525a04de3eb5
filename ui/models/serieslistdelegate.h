#pragma once
// The lines of the series list: a colour swatch in the series' colour, then
// the series' name.

#include "core/types.h"

#include <QStyledItemDelegate>

#include <functional>

class TSeriesListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int SwatchLeft = 2;
    static constexpr int SwatchWidth = 32;
    static constexpr int TextLeft = 40;

    // Color gives the colour of line Index.
    TSeriesListDelegate(std::function<TColor(int Index)> AColor, int AItemHeight, QObject* Parent = nullptr);

    int ItemHeight() const { return Height; }
    // The swatch of a line in the rectangle R: 32 wide, two thirds of the
    // line high, centred vertically, 2 pixels in.
    static QRect SwatchRect(const QRect& R, int ItemHeight);

    void paint(
        QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    std::function<TColor(int)> Color;
    int Height;
};
