/*
 * Gathers the colours a new series' marks must stand apart from (the picture's, the source curve's
 * and every other series') and passes them with its index to StyleAvoiding.
 */
#include "document/newseriesstyle.h"

#include "core/datainput.h"
#include "core/palette.h"
#include "extract/dominantcolors.h"

#include <QImage>

std::vector<TColor> MarkBackgroundColors(const QImage& Picture)
{
    if (Picture.isNull())
        return {};
    return Extract::DominantColors(Picture, 8);
}

TMarkStyle NewSeriesStyle(
    const std::vector<TColor>& PictureColors, const TDataInput& Plot, int Index, std::optional<TColor> Curve)
{
    std::vector<TColor> Avoid = PictureColors;
    if (Curve)
        Avoid.push_back(*Curve);
    for (int i = 0; i < Plot.SeriesCount(); ++i) {
        // Skipped so that a series being restyled does not avoid its own colour.
        if (i == Index)
            continue;
        const TMarkStyle& S = Plot.GetSeries(i)->Style;
        Avoid.push_back(S.HasColor ? S.Color : SeriesColor(i));
    }
    return StyleAvoiding(Avoid, Index);
}
