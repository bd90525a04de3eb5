// The marks of the series: the "Marker" menu and the style of new series.

#include "ui/mainwindow/mainwindow.h"

#include "document/editor.h"
#include "ui/models/seriesmarkermenu.h"

// The lambda gives the menu the selected series' style, or nullopt when no document is open or the
// selected line is outside the series (such as -1 with nothing selected).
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
        // The chosen style goes to whichever series line is selected when the choice is made, run
        // as a command.
        RunCommand([this, Style] { Editor->SetSeriesStyle(SelectedSeriesLine(), Style); });
    });
    hmSeries->addSeparator();
    // The same menu object is added to both menus, so they share one state.
    hmSeries->addMenu(MarkerMenu);
    pmSeries->addSeparator();
    pmSeries->addMenu(MarkerMenu);
}
