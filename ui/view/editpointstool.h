#pragma once
// Edit Points: a press selects the nearest point of the selected series, a
// drag moves it, the arrow keys nudge it by a pixel and Delete removes it.
// Every change is one step of the history.
//
// The selected point is the renderer's highlight of a single point of the
// series shown in the grid, so a row picked in the grid is selected too, and
// whatever replaces the highlight (another series, an undo) ends the
// selection without anything here having to notice.

#include "ui/view/picturetool.h"

class TEditPointsTool : public TPictureTool
{
public:
    using TPictureTool::TPictureTool;
    TToolKind Kind() const override { return TToolKind::EditPoints; }

    // A press takes the nearest point of the selected series within this
    // many screen pixels, whatever the zoom.
    static constexpr double PointHitRadius = 6.0;
    // The point of the selected series nearest to At within the hit radius;
    // -1 for none. Of points at the same distance, the first.
    int PointNear(TPointF At) const;
    // The selected point (its row in the grid, the highlight on the
    // picture) while this tool is active; -1 for none.
    int EditedPoint() const;

    void Deactivate() override;
    void Press(const TToolEvent& E) override;
    void Move(const TToolEvent& E) override;
    void Release(const TToolEvent& E) override;
    bool Key(int Key) override;
    void Cancel() override { EndDrag(); }

private:
    // A press on a point: it follows the mouse once the mouse has moved
    // past the drag distance, and is moved for good, as one step, when the
    // button is released.
    struct TPointDrag
    {
        bool Armed = false;
        bool Moving = false;
        int Point = -1;
        TPointF PressedAt; // where the press was, in the picture
        TPointF To;
    };
    TPointDrag Drag;
    void EndDrag();
};
