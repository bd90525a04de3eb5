// Error bars in the window: the Add Error Bar mode, where presses give a
// point of the current series its whisker ends, and Find Error Bars, which
// reads every point's whiskers off the picture in the colour picked for
// extraction. Every change is one step of the history.

#include "bm_plotharvest_mainform.h"

#include "colormatch.h"
#include "document.h"
#include "editor.h"
#include "errorbars.h"
#include "extraction.h"
#include "numtext.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char* const ErrorBarTitle = "Add error bar";

} // namespace

// Starting the mode starts over, with no point chosen and no whisker end kept, so the next press
// in ErrorBarPress only chooses a point.
void TMainForm::aModeAddErrorBarExecute()
{
    aModeAddErrorBar->setChecked(true);
    ErrorBarPoint = -1;
    ErrorBarHasEnd = false;
    DisplayHint(QStringLiteral("%1: press a point of the current series").arg(QLatin1String(ErrorBarTitle)));
}

// A press is one step of a cycle kept in ErrorBarPoint and ErrorBarHasEnd: choose a point, then
// set one whisker end with the other mirrored, then set the other end, then choose again.
void TMainForm::ErrorBarPress(TPointF At)
{
    const TDataInput& In = *Document->Input;
    const int Line = SelectedSeriesLine();
    if (Line < 0 || Line >= In.SeriesCount() || In.GetSeries(Line)->Count() == 0) {
        DisplayHint(QStringLiteral("%1: the current series has no points").arg(QLatin1String(ErrorBarTitle)));
        return;
    }
    const TDataSet& S = *In.GetSeries(Line);
    const std::string Sep = LocaleDecimalSeparator();
    const auto Value = [&](double V) { return QString::fromStdString(AxisValueText(In.KindY, V, 6, Sep)); };
    // A press on another point (or the first press) chooses the point.
    const int Hit = PointNear(At);
    // A point is chosen again when none is chosen, when the chosen index is past the series' end
    // (points were deleted), or when the press hits a different point. A press that hits nothing
    // while a point is chosen falls through and sets a whisker end.
    if (ErrorBarPoint < 0 || ErrorBarPoint >= S.Count() || (Hit >= 0 && Hit != ErrorBarPoint)) {
        // When PointNear found nothing, the loop takes the nearest point at any distance; the
        // loop's Nearest < 0 test skips it when PointNear found one. With points (10,10) and
        // (50,10), a press at (40,12) is about 30.1 and 10.2 away, so index 1 (shown as point 2)
        // is chosen.
        int Nearest = Hit;
        double Best = std::numeric_limits<double>::infinity();
        for (int i = 0; Nearest < 0 && i < S.Count(); ++i) {
            const TPointF P = S.GetPoint(i);
            const double D = std::hypot(P.x - At.x, P.y - At.y);
            if (D < Best) {
                Best = D;
                ErrorBarPoint = i;
            }
        }
        if (Nearest >= 0)
            ErrorBarPoint = Nearest;
        // A newly chosen point always waits for its first end, even if an end was kept for the
        // point before.
        ErrorBarHasEnd = false;
        DisplayHint(QStringLiteral("%1: point %2 chosen; press the end of one of its whiskers")
                        .arg(QLatin1String(ErrorBarTitle))
                        .arg(ErrorBarPoint + 1));
        return;
    }
    const TPointF P = S.GetPoint(ErrorBarPoint);
    // The whisker stands straight above or below its point.
    const TPointF End { P.x, At.y };
    const int Point = ErrorBarPoint;
    if (!ErrorBarHasEnd) {
        // After a single press the stored bound already has both ends, the other from MirroredEnd,
        // so a symmetric bar needs no second press.
        Editor->SetErrorBound(Line, Point, { true, End, MirroredEnd(In, P, End) });
        ErrorBarHasEnd = true;
        ErrorBarEnd = End;
    } else {
        // The second press keeps the first end and replaces the mirrored one. Clearing the choice
        // makes the next press choose a point again.
        Editor->SetErrorBound(Line, Point, { true, ErrorBarEnd, End });
        ErrorBarPoint = -1;
        ErrorBarHasEnd = false;
    }
    // The values come back from the bound the series stored, so the hint shows what the editor
    // kept.
    const TErrorValues B = BoundValues(In, In.GetSeries(Line)->GetBound(Point));
    if (ErrorBarHasEnd)
        DisplayHint(QStringLiteral("Point %1: error bar %2 .. %3, mirrored from one whisker; press its other end, "
                                   "or another point")
                        .arg(Point + 1)
                        .arg(Value(B.Low), Value(B.High)));
    else
        DisplayHint(QStringLiteral("Point %1: error bar %2 .. %3; press another point").arg(Point + 1).arg(Value(B.Low), Value(B.High)));
}

void TMainForm::aFindErrorBarsExecute()
{
    const TDataInput& In = *Document->Input;
    const int Line = SelectedSeriesLine();
    if (Line < 0 || Line >= In.SeriesCount() || In.GetSeries(Line)->Count() == 0) {
        ReportMessage("Find Error Bars works on the points of the current series: choose a series with points.",
            TMsgKind::Information, mbOK);
        return;
    }
    if (!Document->Picture.HasGraphic()) {
        ReportMessage("There is no picture to find error bars on.", TMsgKind::Information, mbOK);
        return;
    }
    // The colour and region picked for extraction; without a colour, asked.
    if (!Extraction)
        Extraction = std::make_unique<TExtraction>(*Editor);
    const TExtractSettings& Picked = Extraction->Settings();
    TColor Color = 0;
    if (Picked.Color) {
        Color = *Picked.Color;
    } else {
        // Offered as the starting text. Cancel ends the command without a message.
        std::string Text = "#000000";
        if (!Prompter().InputQuery("Find error bars", "Colour of the whiskers (#RRGGBB):", Text))
            return;
        if (!Extract::ParseColor(QString::fromStdString(Text), Color)) {
            ReportMessage("Unknown colour \"" + Text + "\": give it as #RRGGBB.", TMsgKind::Error, mbOK);
            return;
        }
    }
    Extract::TErrorBarOptions O;
    O.Color = Color;
    O.Tolerance = Picked.Tolerance;
    // Without a picked region, an empty rectangle is passed on. The recipe below then keeps zeros
    // for it.
    O.Region = Picked.Region.value_or(TRect {});
    Extract::TErrorBarCount Count;
    const std::vector<TErrorBound> Bounds
        = Extract::FindSeriesErrorBars(Document->Picture.Image(), In, *In.GetSeries(Line), O, Count);
    // The series' recipe (when it was extracted) remembers how, so that
    // apply finds them again; the region as fractions of the picture.
    const QImage& Pic = Document->Picture.Image();
    // At least 1, so an empty image gives no division by zero.
    const double W = std::max(1, Pic.width()), H = std::max(1, Pic.height());
    Editor->SetErrorBounds(Line, Bounds, EditText::FindErrorBars, [&](TRecipe& R) {
        R.ErrorBars = true;
        R.ErrorColor = Color;
        R.ErrorTolerance = O.Tolerance;
        R.ErrorLeft = R.ErrorTop = R.ErrorRight = R.ErrorBottom = 0.0;
        // The region is kept as fractions of the picture: Left 150 on a 600-pixel-wide picture
        // gives 0.25. The clamp keeps a region reaching past the picture inside 0..1.
        if (O.Region.Width() > 0 && O.Region.Height() > 0) {
            R.ErrorLeft = std::clamp(O.Region.Left / W, 0.0, 1.0);
            R.ErrorTop = std::clamp(O.Region.Top / H, 0.0, 1.0);
            R.ErrorRight = std::clamp(O.Region.Right / W, 0.0, 1.0);
            R.ErrorBottom = std::clamp(O.Region.Bottom / H, 0.0, 1.0);
        }
    });
    // Count is filled in by FindSeriesErrorBars and summed up in the hint.
    DisplayHint(QStringLiteral("Find error bars: %1").arg(QString::fromStdString(Extract::ErrorBarCountText(Count))));
}
