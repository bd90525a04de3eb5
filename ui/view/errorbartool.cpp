/*
 * Adds error bars to points of the selected series, press by press. The first press, or one on a
 * different point, only chooses a point. The next sets a whisker at the press's height with a
 * mirrored end, and the press after that replaces the mirrored end with a second whisker and
 * starts over. Point, HasEnd and End carry this state between presses, and Activate resets it.
 * Each whisker press goes through the editor's SetErrorBound, and the stored bounds are shown in
 * the hint.
 */
#include "ui/view/errorbartool.h"

#include "ui/view/editpointstool.h"
#include "ui/view/pictureview.h"

#include "core/numtext.h"
#include "document/document.h"
#include "document/editor.h"
#include "extract/errorbars.h"

#include <cmath>
#include <limits>

namespace {

const char* const ErrorBarTitle = "Add error bar";

} // namespace

void TErrorBarTool::Activate()
{
    Point = -1;
    HasEnd = false;
    Host.Hint(QStringLiteral("%1: press a point of the current series").arg(QLatin1String(ErrorBarTitle)));
}

void TErrorBarTool::Press(const TToolEvent& E)
{
    const TDataInput& In = *Host.Doc().Input;
    const TPointF At = E.At;
    const int Line = Host.SelectedSeries();
    if (Line < 0 || Line >= In.SeriesCount() || In.GetSeries(Line)->Count() == 0) {
        Host.Hint(QStringLiteral("%1: the current series has no points").arg(QLatin1String(ErrorBarTitle)));
        return;
    }
    const TDataSet& S = *In.GetSeries(Line);
    const std::string Sep = LocaleDecimalSeparator();
    const auto Value = [&](double V) { return QString::fromStdString(AxisValueText(In.KindY, V, 6, Sep)); };
    // A press on another point (or the first press) chooses the point: the
    // one under the press, else the nearest.
    const int Hit = View.EditPoints().PointNear(At);
    // A new point is chosen when none is chosen, when it no longer exists in the series, or when
    // the press hits another point. A press on the chosen point or on empty picture sets a whisker
    // instead.
    if (Point < 0 || Point >= S.Count() || (Hit >= 0 && Hit != Point)) {
        if (Hit >= 0) {
            Point = Hit;
        } else {
            // A press out of the hit radius still chooses a point: the nearest at any distance,
            // the first one on a tie.
            double Best = std::numeric_limits<double>::infinity();
            for (int i = 0; i < S.Count(); ++i) {
                const TPointF P = S.GetPoint(i);
                const double D = std::hypot(P.x - At.x, P.y - At.y);
                if (D < Best) {
                    Best = D;
                    Point = i;
                }
            }
        }
        HasEnd = false;
        Host.Hint(QStringLiteral("%1: point %2 chosen; press the end of one of its whiskers")
                      .arg(QLatin1String(ErrorBarTitle))
                      .arg(Point + 1));
        return;
    }
    const TPointF P = S.GetPoint(Point);
    // The whisker stands straight above or below its point.
    const TPointF Whisker { P.x, At.y };
    // Kept for the hint, since the second whisker clears Point.
    const int Pressed = Point;
    if (!HasEnd) {
        // MirroredEnd supplies the other end, so a single press already gives a whole bar.
        Host.Edit().SetErrorBound(Line, Pressed, { true, Whisker, MirroredEnd(In, P, Whisker) });
        HasEnd = true;
        End = Whisker;
    } else {
        Host.Edit().SetErrorBound(Line, Pressed, { true, End, Whisker });
        Point = -1;
        HasEnd = false;
    }
    // The bounds are read back from the series after the edit, so the hint shows what was stored.
    const TErrorValues B = BoundValues(In, In.GetSeries(Line)->GetBound(Pressed));
    if (HasEnd)
        Host.Hint(
            QStringLiteral("Point %1: error bar %2 .. %3, mirrored from one whisker; press its other end, "
                           "or another point")
                .arg(Pressed + 1)
                .arg(Value(B.Low), Value(B.High)));
    else
        Host.Hint(QStringLiteral("Point %1: error bar %2 .. %3; press another point")
                      .arg(Pressed + 1)
                      .arg(Value(B.Low), Value(B.High)));
}
