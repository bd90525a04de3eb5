// The marks of the series: the "Marker" menu and the style of new series.

#include "bm_plotharvest_mainform.h"

#include "editor.h"
#include "extraction.h"
#include "seriesmarkermenu.h"

void TMainForm::CreateMarkerMenu()
{
    MarkerMenu = new TSeriesMarkerMenu(
        [this]() -> std::optional<TMarkStyle> {
            const int Line = SelectedSeriesLine();
            if (!Document || Line < 0 || Line >= Document->Input->SeriesCount())
                return std::nullopt;
            return Document->Input->GetSeries(Line)->Style;
        },
        this);
    connect(MarkerMenu, &TSeriesMarkerMenu::StyleChosen, this, [this](const TMarkStyle& Style) {
        RunCommand([this, Style] { Editor->SetSeriesStyle(SelectedSeriesLine(), Style); });
    });
    hmSeries->addSeparator();
    hmSeries->addMenu(MarkerMenu);
    pmSeries->addSeparator();
    pmSeries->addMenu(MarkerMenu);
    // A new series is marked in a colour the picture is not drawn in.
    Editor->SetNewSeriesStyle([this](int Index) { return StyleAvoiding(PictureColors(), Index); });
}

std::vector<TColor> TMainForm::PictureColors()
{
    if (!Document || !Document->Picture.HasGraphic())
        return {};
    if (!Extraction)
        Extraction = std::make_unique<TExtraction>(*Editor);
    // Found once per picture: a 600-dpi scan takes a moment.
    const qint64 Key = Document->Picture.Image().cacheKey();
    if (Key != PictureColorsKey || PictureColorsKey == 0) {
        PictureColorsCache = Extraction->DominantColors();
        PictureColorsKey = Key;
    }
    return PictureColorsCache;
}
