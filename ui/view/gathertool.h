#pragma once
// Gather Data: a press adds a point to the selected series as one step (the
// first point of a plot brings its series along). Shift+press snaps to the
// colour picked for extraction; on a bar plot a press near a bar's top takes
// that top.

#include "ui/view/picturetool.h"

#include <optional>

class TGatherTool : public TPictureTool
{
public:
    using TPictureTool::TPictureTool;
    TToolKind Kind() const override { return TToolKind::GatherData; }
    void Press(const TToolEvent& E) override;
    // Adds At to the selected series (the last one when none is selected).
    void AddDataPoint(TPointF At);

private:
    // The top of the bar nearest At, by the colours beside At along the
    // value axis; nullopt when none is within reach.
    std::optional<TPointF> BarTopNear(TPointF At) const;
};
