#include "ui/view/editpointstool.h"

#include "ui/view/pictureview.h"

#include "core/numtext.h"
#include "document/document.h"
#include "document/editor.h"
#include "ui/uitext.h"
#include "ui/view/paintboxwidget.h"

#include <QApplication>

#include <cmath>

int TEditPointsTool::PointNear(TPointF At) const
{
    const TDataInput& In = *Host.Doc().Input;
    const int Line = Host.SelectedSeries();
    if (Line < 0 || Line >= In.SeriesCount())
        return -1;
    // The radius is on the screen: fewer picture pixels when zoomed in.
    const double Radius = PointHitRadius / View.Zoom();
    double Best = Radius * Radius;
    int Found = -1;
    const std::vector<TPointF>& Points = In.GetSeries(Line)->Points;
    for (size_t i = 0; i < Points.size(); ++i) {
        const double Dx = Points[i].x - At.x, Dy = Points[i].y - At.y;
        const double D = Dx * Dx + Dy * Dy;
        if (D < Best || (D == Best && Found < 0)) {
            Best = D;
            Found = int(i);
        }
    }
    return Found;
}

int TEditPointsTool::EditedPoint() const
{
    if (View.ToolKind() != TToolKind::EditPoints)
        return -1;
    const TDocument& Doc = Host.Doc();
    const TDataDraw* Draw = Doc.Draw.get();
    const int Line = Host.SelectedSeries();
    if (!Draw || Line < 0 || Line >= Doc.Input->SeriesCount() || Draw->SelSeries != Line)
        return -1;
    if (Draw->SelFirst < 0 || Draw->SelFirst != Draw->SelLast
        || Draw->SelFirst >= Doc.Input->GetSeries(Line)->Count())
        return -1;
    return Draw->SelFirst;
}

void TEditPointsTool::Deactivate()
{
    // Leaving the tool lets go of its point.
    EndDrag();
    Host.HighlightPoint(-1);
}

void TEditPointsTool::EndDrag()
{
    Drag = {};
    if (View.Box()->DragMark())
        View.Box()->SetDragMark(std::nullopt, 0);
    // The point shows at its place again (a release redraws it elsewhere
    // right after).
    if (TDataDraw* Draw = Host.Doc().Draw.get())
        Draw->HidePoint(-1, -1);
}

void TEditPointsTool::Press(const TToolEvent& E)
{
    EndDrag();
    const int Hit = PointNear(E.At);
    Host.HighlightPoint(Hit);
    if (Hit < 0)
        return;
    // The keys that nudge and delete go to the picture area.
    View.FocusPicture();
    Drag.Armed = true;
    Drag.Point = Hit;
    Drag.PressedAt = E.At;
    Drag.To = Host.Doc().Input->GetSeries(Host.SelectedSeries())->GetPoint(Hit);
}

void TEditPointsTool::Move(const TToolEvent& E)
{
    if (!Drag.Armed)
        return;
    const TDocument& Doc = Host.Doc();
    const int Line = Host.SelectedSeries();
    if (!(E.Held & Qt::LeftButton) || Line < 0 || Line >= Doc.Input->SeriesCount()
        || Drag.Point >= Doc.Input->GetSeries(Line)->Count()) {
        // The release went elsewhere (a dialog took the mouse): the point
        // stays where it was.
        const int Point = Drag.Point;
        EndDrag();
        Host.HighlightPoint(Point);
        return;
    }
    if (!Drag.Moving) {
        // A press that wanders a little only selects.
        const double Screen = std::hypot(E.At.x - Drag.PressedAt.x, E.At.y - Drag.PressedAt.y) * View.Zoom();
        if (Screen < QApplication::startDragDistance())
            return;
        Drag.Moving = true;
        // The highlight and the cross leave the old place once; from here on
        // only the dragged mark's squares are painted again.
        Host.HighlightPoint(-1);
        Doc.Draw->HidePoint(Line, Drag.Point);
    }
    Drag.To = E.At;
    View.Box()->SetDragMark(E.At, Doc.Draw->SeriesDrawColor(*Doc.Input, Line));
    const TValuePoint V = Doc.Input->PositionToValue(E.At);
    const std::string Sep = LocaleDecimalSeparator();
    Host.Status(QString::fromStdString(FormatText("Point %d: %s , %s",
        { std::to_string(Drag.Point + 1), AxisValueText(Doc.Input->KindX, V.x, 15, Sep),
            AxisValueText(Doc.Input->KindY, V.y, 15, Sep) })));
}

void TEditPointsTool::Release(const TToolEvent& E)
{
    if (E.Button != Qt::LeftButton || !Drag.Armed)
        return;
    const TPointDrag Done = Drag;
    EndDrag();
    if (!Done.Moving)
        return; // a click: the point is selected, nothing moves
    Host.Edit().MovePoint(Host.SelectedSeries(), Done.Point, E.At);
    Host.HighlightPoint(Done.Point);
}

bool TEditPointsTool::Key(int Key)
{
    const int Point = EditedPoint();
    if (Key == Qt::Key_Escape) {
        if (Point < 0 && !Drag.Armed)
            return false;
        EndDrag();
        Host.HighlightPoint(-1);
        return true;
    }
    if (Point < 0)
        return false;
    const int Line = Host.SelectedSeries();
    const TPointF P = Host.Doc().Input->GetSeries(Line)->GetPoint(Point);
    TPointF To = P;
    switch (Key) {
    case Qt::Key_Delete:
        EndDrag();
        Host.Edit().DeletePoints(Line, Point, 1);
        // The grid loses the row; nothing is selected any more.
        Host.ShowSelectedSeries();
        return true;
    case Qt::Key_Left:
        To.x -= 1;
        break;
    case Qt::Key_Right:
        To.x += 1;
        break;
    case Qt::Key_Up:
        To.y -= 1;
        break;
    case Qt::Key_Down:
        To.y += 1;
        break;
    default:
        return false;
    }
    EndDrag();
    Host.Edit().MovePoint(Line, Point, To);
    Host.HighlightPoint(Point);
    return true;
}
