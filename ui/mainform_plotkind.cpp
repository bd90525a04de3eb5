// Bar and polar plots in the window: Calibrate > Plot Kind, the presses that
// calibrate them, a press that takes a bar's top, and Data > Extract Bars.
// An x-y plot's presses never come here.

#include "bm_plotharvest_mainform.h"

#include "barextract.h"
#include "colormatch.h"
#include "extraction.h"
#include "numtext.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalBlocker>

#include <cmath>

namespace {

// How far from a bar's top a press still takes that bar, in picture pixels.
constexpr double BarReach = 8.0;
// How far from the press its colour is looked for, along the value axis.
constexpr int ColourReach = 6;

// Gives lowercase "#rrggbb": red 255, green 128 and blue 0 give "#ff8000". The 8 chars hold the
// '#', six hex digits and the terminator.
std::string ColourText(TColor C)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "#%02x%02x%02x", ColorRed(C), ColorGreen(C), ColorBlue(C));
    return Text;
}

} // namespace

void TMainForm::CreatePlotKindMenu()
{
    KindGroup = new QActionGroup(alActions);
    KindGroup->setObjectName(QStringLiteral("KindGroup"));
    KindGroup->setExclusive(true);
    // In the exclusive group the four kinds act as radio items. The two polar options stay outside
    // it, so each toggles on its own.
    for (QAction* A : { aKindXY, aKindBars, aKindLyingBars, aKindPolar }) {
        A->setCheckable(true);
        KindGroup->addAction(A);
    }
    aKindXY->setChecked(true);
    aPolarClockwise->setCheckable(true);
    aPolarRadians->setCheckable(true);
    hmPlotKind = new QMenu(QStringLiteral("Plot &Kind"), this);
    hmPlotKind->setObjectName(QStringLiteral("hmPlotKind"));
    hmPlotKind->addActions({ aKindXY, aKindBars, aKindLyingBars, aKindPolar });
    hmPlotKind->addSeparator();
    hmPlotKind->addActions({ aPolarClockwise, aPolarRadians });
    // Before the calibration modes, whose presses it decides the meaning of.
    hmSystem->insertMenu(aModeDefineOrigo, hmPlotKind);
    // Inserted before the same action, so the separator falls between the new submenu and the
    // calibration modes.
    hmSystem->insertSeparator(aModeDefineOrigo);

    // The kind lambda copies the current shape and changes only the kind and the lying flag.
    // SetPlotShape then clears whichever options don't belong to the new kind.
    const auto Kind = [this](TPlotKind K, bool Lying) {
        TPlotShape S = Document->Input->Shape;
        S.Kind = K;
        S.Horizontal = Lying;
        SetPlotShape(S);
    };
    BindAction(aKindXY, [Kind] { Kind(TPlotKind::XY, false); });
    BindAction(aKindBars, [Kind] { Kind(TPlotKind::Bars, false); });
    BindAction(aKindLyingBars, [Kind] { Kind(TPlotKind::Bars, true); });
    BindAction(aKindPolar, [Kind] { Kind(TPlotKind::Polar, false); });
    BindAction(aPolarClockwise, [this] {
        TPlotShape S = Document->Input->Shape;
        // The option is taken from the action's checked state at the moment it runs.
        S.Clockwise = aPolarClockwise->isChecked();
        SetPlotShape(S);
    });
    BindAction(aPolarRadians, [this] {
        TPlotShape S = Document->Input->Shape;
        S.Radians = aPolarRadians->isChecked();
        SetPlotShape(S);
    });
    BindAction(aExtractBars, [this] { aExtractBarsExecute(); });
}

// Mirrors the document's shape onto the actions. It returns early when the actions or the document
// don't exist yet.
void TMainForm::SyncPlotKindActions()
{
    if (!aKindXY || !Document)
        return;
    const TPlotShape& S = Document->Input->Shape;
    for (auto [Action, On] : { std::pair { aKindXY, S.Kind == TPlotKind::XY },
             { aKindBars, S.IsBars() && !S.Horizontal }, { aKindLyingBars, S.IsBars() && S.Horizontal },
             { aKindPolar, S.IsPolar() }, { aPolarClockwise, S.Clockwise }, { aPolarRadians, S.Radians } }) {
        // Blocked signals keep handlers connected to the action's signals from running while its
        // state is only mirrored.
        const QSignalBlocker Block(Action);
        Action->setChecked(On);
    }
    // The polar options mean something only for polar plots, and Extract Bars only for bar plots.
    aPolarClockwise->setEnabled(S.IsPolar());
    aPolarRadians->setEnabled(S.IsPolar());
    aExtractBars->setEnabled(S.IsBars());
}

void TMainForm::SetPlotShape(const TPlotShape& Shape)
{
    TPlotShape S = Shape;
    // Only the kind's own choices are kept with it.
    if (!S.IsBars())
        S.Horizontal = false;
    if (!S.IsPolar())
        S.Clockwise = S.Radians = false;
    const TDataInput& In = *Document->Input;
    // An unchanged shape edits nothing. The actions are still synced, because a click may already
    // have flipped one out of step with the document.
    if (S == In.Shape) {
        SyncPlotKindActions();
        return;
    }
    // Worked out from the shape before the change and captured by value together with S, for use
    // in the lambda.
    const bool ToPolar = S.IsPolar() && !In.Shape.IsPolar();
    // The history text tells an option change (same kind) from a change of kind.
    Editor->ChangeCalibration(S.Kind == In.Shape.Kind ? "Change plot kind options" : "Change plot kind",
        [S, ToPolar](TDataInput& Input) {
            TInputState State = Input.State();
            State.Calibration.Shape = S;
            // An x-y plot's Y axis point is no ray of angle 0: the ray runs
            // to the right until one is pressed.
            if (ToPolar) {
                State.PointYSet = false;
                State.Calibration.PointY = State.Calibration.Origin;
            }
            Input.SetState(State);
        });
    SyncPlotKindActions();
    DisplayHint(S.IsPolar() ? QStringLiteral("Polar plot: Define Origin is its centre, Define Point on X axis a known "
                                             "radius, Define Point on Y axis the ray of angle 0")
            : S.IsBars()    ? QStringLiteral("Bar plot: Define Origin on the baseline, then a point of the value axis")
                            : QStringLiteral("X-Y plot"));
    GatherWhenComplete();
}

// Returns true when the press was handled here. False sends it on to pbDocumentMouseDown's x-y
// handling, which in gather mode adds the point where the press was.
bool TMainForm::PlotKindPress(TPointF At)
{
    const TDataInput& In = *Document->Input;
    const TPlotShape& Shape = In.Shape;
    if (Shape.Kind == TPlotKind::XY)
        return false;
    // The one value axis: X for polar plots (their radius) and lying bars.
    const bool OnX = Shape.IsPolar() || Shape.Horizontal;
    const std::string Axis = OnX ? "X" : "Y";
    const TAxisKind Kind = OnX ? In.KindX : In.KindY;
    if (aModeDefineOrigo->isChecked()) {
        // The value axis's current origin value is offered as the answer.
        double V = OnX ? In.OriginValueX : In.OriginValueY;
        const bool Asked = Shape.IsPolar()
            ? QueryValue("Define centre", "Radius at the centre:", V, Kind)
            : QueryValue("Define origin", "Value of the bars' baseline you clicked:", V, Kind);
        if (!Asked)
            return true;
        const double V1 = OnX ? In.ScaleX : In.ScaleY;
        // The check against the axis point's value is made only once that point is set, so a first
        // origin is not compared with an unset scale value.
        if (const std::string Problem = AxisValuesProblem(Axis, Kind, V, V1);
            !Problem.empty() && (OnX ? In.ScaleXSet : In.ScaleYSet)) {
            ReportMessage(Problem, TMsgKind::Error, mbOK);
            return true;
        }
        const bool X = OnX;
        Editor->ChangeCalibration(In.OriginSet ? EditText::MoveOrigin : EditText::DefineOrigin,
            [V, X, At](TDataInput& Input) {
                // Only the value axis's origin value changes; the other axis keeps its own.
                Input.SetOriginValues(X ? V : Input.OriginValueX, X ? Input.OriginValueY : V);
                Input.SetOrigin(At);
            });
        if (OnX)
            aModeDefineXAxisExecute();
        else
            aModeDefineYAxisExecute();
        return true;
    }
    const bool AxisMode = aModeDefineXAxis->isChecked() || aModeDefineYAxis->isChecked();
    // A polar plot's ray of angle 0: no value to ask, angle 0 is its value.
    if (Shape.IsPolar() && aModeDefineYAxis->isChecked()) {
        Editor->ChangeCalibration("Define the ray of angle 0", [At](TDataInput& Input) { Input.SetPointY(At); });
        GatherWhenComplete();
        return true;
    }
    if (AxisMode) {
        double V = OnX ? In.ScaleX : In.ScaleY;
        const bool Asked = Shape.IsPolar() ? QueryValue("Define radius", "Radius of the point you clicked:", V, Kind)
                                           : QueryValue(OnX ? "Define X axis" : "Define Y axis",
                                               "Value of the point you clicked:", V, Kind);
        // A cancelled or refused value still uses up the press: nothing changes and the mode
        // stays.
        if (!Asked || !AcceptAxisValue(Axis, V))
            return true;
        if (OnX)
            Editor->SetXAxis(At, V);
        else
            Editor->SetYAxis(At, V);
        // A polar plot goes on to its ray of angle 0, which may be left as it is.
        if (Shape.IsPolar())
            aModeDefineYAxisExecute();
        else
            GatherWhenComplete();
        return true;
    }
    // Any bar-plot case other than gathering on a picture goes back to the caller.
    if (!Shape.IsBars() || !aModeGatherData->isChecked() || !Document->Picture.HasGraphic())
        return false;

    // Gathering on bars: the bar whose top is nearest the press, by the
    // colours found beside the press along the value axis.
    const QImage Picture = Extract::PreparePicture(Document->Picture.Image());
    // The paper colour is taken from the whole picture; pixels close to it are not tried as bar
    // colours.
    const QRgb Paper = Extract::BackgroundColor(Picture, { 0, 0, Picture.width(), Picture.height() });
    Extract::TBarSettings Settings;
    Settings.Horizontal = Shape.Horizontal;
    // With lying bars the baseline is an x position, otherwise a y position.
    if (In.OriginSet)
        Settings.Baseline = Shape.Horizontal ? In.Origin.x : In.Origin.y;
    // A band across the press wide enough for any bar, so a large picture is not searched whole.
    const int Band = 200;
    const int Cx = int(std::lround(At.x)), Cy = int(std::lround(At.y));
    // A press at (300,400) on standing bars searches x 100..500 over the picture's full height.
    const TRect Region = Shape.Horizontal ? TRect { 0, Cy - Band, Picture.width(), Cy + Band }
                                          : TRect { Cx - Band, 0, Cx + Band, Picture.height() };
    std::vector<TColor> Tried;
    Extract::TBar Found;
    bool Any = false;
    // Best starts as the reach handed to BarNear and shrinks to each bar's distance, so a later
    // colour must give a closer top. std::max keeps it above zero when a top lies exactly at the
    // press.
    double Best = BarReach;
    // Thirteen pixels, from 6 before to 6 after the press along the value axis.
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
            // The first bar found is taken; after that, only a closer one replaces it.
            if (!Any || D < Best) {
                Found = Bar;
                Best = std::max(D, 1e-9);
                Any = true;
            }
        }
    }
    if (!Any) {
        DisplayHint(QStringLiteral("No bar's top within reach: the point is where you pressed"));
        // Returning false lets the caller add the point at the press itself, as the hint says.
        return false;
    }
    AddDataPoint(Found.Top);
    DisplayHint(QStringLiteral("Took the bar's top"));
    return true;
}

void TMainForm::aExtractBarsExecute()
{
    const TDataInput& In = *Document->Input;
    if (!In.Shape.IsBars() || !In.IsComplete()) {
        ReportMessage("Extract Bars works on a calibrated bar plot: make the plot one with Calibrate > Plot Kind "
                      "and define its origin and value axis point",
            TMsgKind::Error, mbOK);
        return;
    }
    if (!Document->Picture.HasGraphic()) {
        ReportMessage("There is no picture to find bars on: load one first", TMsgKind::Error, mbOK);
        return;
    }
    // The colour picked for extraction is offered; without one, only "#" is offered.
    std::string Text = Extraction && Extraction->Settings().Color ? ColourText(*Extraction->Settings().Color) : "#";
    if (!Prompter().InputQuery("Extract bars", "Colour of the bars (#RRGGBB):", Text))
        return;
    TColor Colour = 0;
    // trimmed() lets spaces typed around the colour pass.
    if (!Extract::ParseColor(QString::fromStdString(Text).trimmed(), Colour)) {
        ReportMessage(Text + " is no colour: give it as #RRGGBB", TMsgKind::Error, mbOK);
        return;
    }
    const QImage& Picture = Document->Picture.Image();
    const TRect Region = CalibrationRegion(In, Picture.width(), Picture.height());
    const TExtractSettings Settings = BarSettingsFor(In, Colour, 20.0);
    const std::vector<TPointF> Points = RunExtraction(Picture, Settings, Region);
    if (Points.empty()) {
        DisplayHint(QString::fromStdString("No bars of " + ColourText(Colour) + " found"));
        return;
    }
    TRecipe Recipe = RecipeFor(Settings, Region);
    Recipe.Series = "Bars " + ColourText(Colour);
    // The new series is added, the list refreshed and the series selected; lbSeriesClick then
    // shows its points.
    const int Index = Editor->AddSeries(Recipe.Series, Points, Recipe);
    RefreshSeriesList();
    SelectSeriesLine(Index);
    lbSeriesClick();
    DisplayHint(QStringLiteral("%1 bars found").arg(Points.size()));
}
