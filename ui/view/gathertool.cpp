#include "ui/view/gathertool.h"

#include "document/document.h"
#include "document/editor.h"
#include "extract/barextract.h"
#include "extract/colormatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How far from a bar's top a press still takes that bar, in picture pixels.
constexpr double BarReach = 8.0;
// How far from the press its colour is looked for, along the value axis.
constexpr int ColourReach = 6;

} // namespace

void TGatherTool::Press(const TToolEvent& E)
{
    const TDocument& Doc = Host.Doc();
    if (Doc.Input->Shape.IsBars() && Doc.Picture.HasGraphic()) {
        if (const std::optional<TPointF> Top = BarTopNear(E.At)) {
            AddDataPoint(*Top);
            Host.Hint(QStringLiteral("Took the bar's top"));
            return;
        }
        Host.Hint(QStringLiteral("No bar's top within reach: the point is where you pressed"));
    }
    // Shift+press: onto the nearest line or marker of the picked colour.
    AddDataPoint(E.Modifiers & Qt::ShiftModifier ? Host.Snap(E.At) : E.At);
}

void TGatherTool::AddDataPoint(TPointF At)
{
    const TDataInput& In = *Host.Doc().Input;
    const bool HadSeries = In.SeriesCount() > 0;
    int Line = Host.SelectedSeries();
    if (HadSeries && (Line < 0 || Line >= In.SeriesCount())) {
        Line = In.SeriesCount() - 1;
        Host.SelectSeries(Line);
    }
    // The first point of a document brings its series along, in one step.
    // The list and the grid take the new series or the one new row from
    // the step's signals.
    Line = Host.Edit().AddPoint(Line, At);
    if (!HadSeries)
        Host.SelectSeries(Line);
    Host.ShowSelectedSeries();
}

std::optional<TPointF> TGatherTool::BarTopNear(TPointF At) const
{
    const TDocument& Doc = Host.Doc();
    const TDataInput& In = *Doc.Input;
    const TPlotShape& Shape = In.Shape;
    const QImage Picture = Extract::PreparePicture(Doc.Picture.Image());
    const QRgb Paper = Extract::BackgroundColor(Picture, { 0, 0, Picture.width(), Picture.height() });
    Extract::TBarSettings Settings;
    Settings.Horizontal = Shape.Horizontal;
    if (In.OriginSet)
        Settings.Baseline = Shape.Horizontal ? In.Origin.x : In.Origin.y;
    // A band across the press wide enough for any bar, so a large picture is not searched whole.
    const int Band = 200;
    const int Cx = int(std::lround(At.x)), Cy = int(std::lround(At.y));
    const TRect Region = Shape.Horizontal ? TRect { 0, Cy - Band, Picture.width(), Cy + Band }
                                          : TRect { Cx - Band, 0, Cx + Band, Picture.height() };
    std::vector<TColor> Tried;
    Extract::TBar Found;
    bool Any = false;
    double Best = BarReach;
    for (int d = -ColourReach; d <= ColourReach; ++d) {
        const int x = Shape.Horizontal ? Cx + d : Cx, y = Shape.Horizontal ? Cy : Cy + d;
        if (x < 0 || y < 0 || x >= Picture.width() || y >= Picture.height())
            continue;
        const QRgb P = Picture.pixel(x, y);
        if (Extract::LabDistance(P, Paper) < 20.0)
            continue;
        const TColor Colour = TColor(P & 0xffffffu);
        bool Seen = false;
        for (TColor T : Tried)
            Seen = Seen || Extract::LabDistance(QRgb(T | 0xff000000u), P) < 10.0;
        if (Seen)
            continue;
        Tried.push_back(Colour);
        Settings.Color = Colour;
        Extract::TBar Bar;
        if (Extract::BarNear(Picture, Settings, At, Best, Bar, Region)) {
            const double D = std::hypot(Bar.Top.x - At.x, Bar.Top.y - At.y);
            if (!Any || D < Best) {
                Found = Bar;
                Best = std::max(D, 1e-9);
                Any = true;
            }
        }
    }
    if (!Any)
        return std::nullopt;
    return Found.Top;
}
