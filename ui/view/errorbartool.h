#pragma once
// Add Error Bar: a press chooses a point of the selected series, the next
// one sets the end of one whisker (mirrored to the other side), a third the
// other end; each end is one step.

#include "ui/view/picturetool.h"

class TErrorBarTool : public TPictureTool
{
public:
    using TPictureTool::TPictureTool;
    TToolKind Kind() const override { return TToolKind::AddErrorBar; }
    // Starts with no point chosen, saying so in the status bar.
    void Activate() override;
    void Press(const TToolEvent& E) override;
    // The point chosen, -1 for none.
    int ChosenPoint() const { return Point; }

private:
    int Point = -1;
    bool HasEnd = false; // its first whisker end was pressed
    TPointF End;
};
