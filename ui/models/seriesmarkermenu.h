#pragma once
// The "Marker" menu of the series: shape, size, line width and colour of the
// current series' marks, each a group of checkable choices that shows the
// series' style when the menu opens. It changes nothing itself: a choice is
// applied to the current series' style and handed on as the whole new
// style, for the edit layer.

#include "core/markstyle.h"

#include <QMenu>

#include <functional>
#include <optional>

class QActionGroup;

class TSeriesMarkerMenu : public QMenu
{
    Q_OBJECT

public:
    // Current gives the style of the series a choice applies to, or nothing
    // when there is no series (the choices are then greyed).
    TSeriesMarkerMenu(std::function<std::optional<TMarkStyle>()> Current, QWidget* Parent);

    // Checks the current series' choices; done whenever a part opens.
    void ShowCurrent();

signals:
    void StyleChosen(const TMarkStyle& Style);

private:
    std::function<std::optional<TMarkStyle>()> Current;
    QMenu* ShapeMenu = nullptr;
    QMenu* SizeMenu = nullptr;
    QMenu* WidthMenu = nullptr;
    QMenu* ColorMenu = nullptr;

    void AddChoices(QMenu* M, const char* Name, const std::vector<std::pair<QString, int>>& Choices,
        const std::function<void(TMarkStyle&, int)>& Apply);
};
