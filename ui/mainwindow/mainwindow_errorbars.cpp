// Find Error Bars, which reads every point's whiskers off the picture in the
// colour picked for extraction, as one step of the history. The Add Error
// Bar mode is a tool of the picture view.

#include "ui/mainwindow/mainwindow.h"

#include "core/numtext.h"
#include "document/document.h"
#include "document/editor.h"
#include "document/extraction.h"
#include "extract/colormatch.h"
#include "extract/errorbars.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

void TMainForm::aFindErrorBarsExecute()
{
    const TDataInput& In = *Document->Input;
    const int Line = SelectedSeriesLine();
    if (Line < 0 || Line >= In.SeriesCount() || In.GetSeries(Line)->Count() == 0) {
        ReportMessage(
            "Find Error Bars works on the points of the current series: choose a series with points.",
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
    O.Region = Picked.Region.value_or(TRect {});
    Extract::TErrorBarCount Count;
    const std::vector<TErrorBound> Bounds
        = Extract::FindSeriesErrorBars(Document->Picture.Image(), In, *In.GetSeries(Line), O, Count);
    // The series' recipe (when it was extracted) remembers how, so that
    // apply finds them again; the region as fractions of the picture.
    const QImage& Pic = Document->Picture.Image();
    const double W = std::max(1, Pic.width()), H = std::max(1, Pic.height());
    Editor->SetErrorBounds(Line, Bounds, EditText::FindErrorBars, [&](TRecipe& R) {
        R.ErrorBars = true;
        R.ErrorColor = Color;
        R.ErrorTolerance = O.Tolerance;
        R.ErrorLeft = R.ErrorTop = R.ErrorRight = R.ErrorBottom = 0.0;
        if (O.Region.Width() > 0 && O.Region.Height() > 0) {
            R.ErrorLeft = std::clamp(O.Region.Left / W, 0.0, 1.0);
            R.ErrorTop = std::clamp(O.Region.Top / H, 0.0, 1.0);
            R.ErrorRight = std::clamp(O.Region.Right / W, 0.0, 1.0);
            R.ErrorBottom = std::clamp(O.Region.Bottom / H, 0.0, 1.0);
        }
    });
    DisplayHint(
        QStringLiteral("Find error bars: %1").arg(QString::fromStdString(Extract::ErrorBarCountText(Count))));
}
