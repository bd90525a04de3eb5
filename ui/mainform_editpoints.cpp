// The edit-points mode: a press selects the nearest point of the current
// series, a drag moves it, the arrow keys nudge it by a pixel and Delete
// removes it. Every change is one step of the history.
//
// The selected point is the renderer's highlight of a single point of the
// series shown in the grid, so a row picked in the grid is selected too, and
// whatever replaces the highlight (another series, an undo) ends the
// selection without anything here having to notice.

#include "bm_plotharvest_mainform.h"

#include "numtext.h"
#include "paintboxwidget.h"
#include "seriesgridmodel.h"
#include "uitext.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>

#include <cmath>

void TMainForm::aModeEditPointsExecute()
{
    aModeEditPoints->setChecked(true);
}

int TMainForm::PointNear(TPointF At) const
{
    const TDataInput& In = *Document->Input;
    const int Line = SelectedSeriesLine();
    if (Line < 0 || Line >= In.SeriesCount())
        return -1;
    // The radius is on the screen: fewer picture pixels when zoomed in.
    const double Radius = PointHitRadius / Zoom();
    double Best = Radius * Radius;
    int Found = -1;
    const std::vector<TPointF>& Points = In.GetSeries(Line)->Points;
    for (size_t i = 0; i < Points.size(); ++i) {
        const double Dx = Points[i].x - At.x, Dy = Points[i].y - At.y;
        const double D = Dx * Dx + Dy * Dy;
        // The nearest; of points at the same distance, the first.
        if (D < Best || (D == Best && Found < 0)) {
            Best = D;
            Found = int(i);
        }
    }
    return Found;
}

int TMainForm::EditedPoint() const
{
    if (!Document || !aModeEditPoints->isChecked())
        return -1;
    const TDataDraw* Draw = Document->Draw.get();
    const int Line = SelectedSeriesLine();
    if (!Draw || Line < 0 || Line >= Document->Input->SeriesCount() || Draw->SelSeries != Line)
        return -1;
    if (Draw->SelFirst < 0 || Draw->SelFirst != Draw->SelLast
        || Draw->SelFirst >= Document->Input->GetSeries(Line)->Count())
        return -1;
    return Draw->SelFirst;
}

void TMainForm::SelectEditedPoint(int Index)
{
    if (!Document || !Document->Draw)
        return;
    const TDataInput& In = *Document->Input;
    const int Line = SelectedSeriesLine();
    if (Index < 0 || Line < 0 || Line >= In.SeriesCount() || Index >= In.GetSeries(Line)->Count()) {
        // Nothing highlighted stays so without a repaint.
        if (Document->Draw->SelSeries >= 0)
            Document->Draw->SetSelection(-1, -1, -1);
        LastSelection = { -1, -1, -1, -1 };
        return;
    }
    SetGridSelection({ 1, Index + 1, 2, Index + 1 });
    grCoords->scrollTo(GridModel->index(Index, 1));
    // Highlighted again even when the grid already had this row: a rebuilt
    // picture has lost its highlight.
    LastSelection = { -1, -1, -1, -1 };
    SyncSelection();
}

void TMainForm::EndDrag()
{
    Drag = {};
    if (pbDocument->DragMark())
        pbDocument->SetDragMark(std::nullopt, 0);
    // The point shows at its place again (a release redraws it elsewhere
    // right after).
    if (Document && Document->Draw)
        Document->Draw->HidePoint(-1, -1);
}

void TMainForm::EditPointsMouseDown(TPointF At)
{
    EndDrag();
    const int Hit = PointNear(At);
    SelectEditedPoint(Hit);
    if (Hit < 0)
        return;
    // The keys that nudge and delete go to the picture area.
    sbWorkspace->setFocus(Qt::MouseFocusReason);
    Drag.Armed = true;
    Drag.Point = Hit;
    Drag.PressedAt = At;
    Drag.To = Document->Input->GetSeries(SelectedSeriesLine())->GetPoint(Hit);
}

void TMainForm::EditPointsMouseMove(TPointF At)
{
    if (!Drag.Armed)
        return;
    const int Line = SelectedSeriesLine();
    if (!(pbDocument->HeldButtons() & Qt::LeftButton) || Line < 0
        || Drag.Point >= Document->Input->GetSeries(Line)->Count()) {
        // The release went elsewhere (a dialog took the mouse): the point
        // stays where it was.
        const int Point = Drag.Point;
        EndDrag();
        SelectEditedPoint(Point);
        return;
    }
    if (!Drag.Moving) {
        // A press that wanders a little only selects.
        const double Screen = std::hypot(At.x - Drag.PressedAt.x, At.y - Drag.PressedAt.y) * Zoom();
        if (Screen < QApplication::startDragDistance())
            return;
        Drag.Moving = true;
        // The highlight and the cross leave the old place once; from here on
        // only the dragged mark's squares are painted again.
        SelectEditedPoint(-1);
        Document->Draw->HidePoint(Line, Drag.Point);
    }
    Drag.To = At;
    pbDocument->SetDragMark(At, Document->Draw->SeriesDrawColor(*Document->Input, Line));
    const TValuePoint V = Document->Input->PositionToValue(At);
    const std::string Sep = LocaleDecimalSeparator();
    SetPanelText(5,
        QString::fromStdString(FormatText("Point %d: %s , %s",
            { std::to_string(Drag.Point + 1), AxisValueText(Document->Input->KindX, V.x, 15, Sep),
                AxisValueText(Document->Input->KindY, V.y, 15, Sep) })));
}

void TMainForm::EditPointsMouseUp(TPointF At)
{
    if (!Drag.Armed)
        return;
    const TPointDrag Done = Drag;
    EndDrag();
    if (!Done.Moving)
        return; // a click: the point is selected, nothing moves
    const int Line = SelectedSeriesLine();
    Editor->MovePoint(Line, Done.Point, At);
    SelectEditedPoint(Done.Point);
}

bool TMainForm::EditPointsKey(int Key)
{
    const int Point = EditedPoint();
    if (Key == Qt::Key_Escape) {
        if (Point < 0 && !Drag.Armed)
            return false;
        EndDrag();
        SelectEditedPoint(-1);
        return true;
    }
    if (Point < 0)
        return false;
    const int Line = SelectedSeriesLine();
    const TPointF P = Document->Input->GetSeries(Line)->GetPoint(Point);
    TPointF To = P;
    switch (Key) {
    case Qt::Key_Delete:
        EndDrag();
        Editor->DeletePoints(Line, Point, 1);
        // The grid loses the row; nothing is selected any more.
        lbSeriesClick();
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
    Editor->MovePoint(Line, Point, To);
    SelectEditedPoint(Point);
    return true;
}
