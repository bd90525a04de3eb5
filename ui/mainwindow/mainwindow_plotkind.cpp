// Bar and polar plots in the window: Calibrate > Plot Kind and Data > Extract
// Bars. Their presses are the picture view's tools'.

#include "ui/mainwindow/mainwindow.h"

#include "core/numtext.h"
#include "document/extraction.h"
#include "extract/barextract.h"
#include "extract/colormatch.h"
#include "ui/view/pictureview.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Formats a colour as lowercase "#rrggbb". For example, red 255, green 128 and blue 0 give
// "#ff8000". Eight chars hold the seven characters plus the terminator.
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
    // Exclusive, so checking one kind unchecks the others. Clockwise and radians stay outside the
    // group as separate toggles.
    KindGroup->setExclusive(true);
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
    hmSystem->insertSeparator(aModeDefineOrigo);

    // Copies the current shape and changes only the kind and lying flag. SetPlotShape then drops
    // any polar options the new kind does not keep.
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
        // The action's checked state is taken as the new option value.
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

void TMainForm::SyncPlotKindActions()
{
    // Does nothing while aKindXY is null or no document is open.
    if (!aKindXY || !Document)
        return;
    const TPlotShape& S = Document->Input->Shape;
    for (auto [Action, On] : { std::pair { aKindXY, S.Kind == TPlotKind::XY },
             { aKindBars, S.IsBars() && !S.Horizontal }, { aKindLyingBars, S.IsBars() && S.Horizontal },
             { aKindPolar, S.IsPolar() }, { aPolarClockwise, S.Clockwise }, { aPolarRadians, S.Radians } }) {
        // Blocks the action's signals while its check is set, so showing the shape fires no
        // toggled handlers.
        const QSignalBlocker Block(Action);
        Action->setChecked(On);
    }
    // The polar options are usable only on a polar plot and Extract Bars only on a bar plot.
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
    // For example, leaving a clockwise polar plot for bars clears both Clockwise and Radians. This
    // lets the equality test below compare only what the kind keeps.
    if (!S.IsPolar())
        S.Clockwise = S.Radians = false;
    const TDataInput& In = *Document->Input;
    // An unchanged shape makes no edit and only puts the menu's checks back, as when a kind
    // already in use is chosen again.
    if (S == In.Shape) {
        SyncPlotKindActions();
        return;
    }
    // Worked out from the old shape before the edit and captured by value, since the lambda runs
    // after Input's shape changes.
    const bool ToPolar = S.IsPolar() && !In.Shape.IsPolar();
    // The step's name tells a change of kind from a change of the kind's options alone.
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
    DisplayHint(S.IsPolar()
            ? QStringLiteral("Polar plot: Define Origin is its centre, Define Point on X axis a known "
                             "radius, Define Point on Y axis the ray of angle 0")
            : S.IsBars()
            ? QStringLiteral("Bar plot: Define Origin on the baseline, then a point of the value axis")
            : QStringLiteral("X-Y plot"));
    // Asks the view to gather again once the calibration is complete, since the kind changes how
    // the presses are read.
    View->GatherWhenComplete();
}

void TMainForm::aExtractBarsExecute()
{
    const TDataInput& In = *Document->Input;
    // Both conditions are needed: a bar kind and a complete calibration, which gives the region
    // and settings below.
    if (!In.Shape.IsBars() || !In.IsComplete()) {
        ReportMessage(
            "Extract Bars works on a calibrated bar plot: make the plot one with Calibrate > Plot Kind "
            "and define its origin and value axis point",
            TMsgKind::Error, mbOK);
        return;
    }
    if (!Document->Picture.HasGraphic()) {
        ReportMessage("There is no picture to find bars on: load one first", TMsgKind::Error, mbOK);
        return;
    }
    // Prefilled with the last extraction's colour when it has one, else just "#".
    std::string Text
        = Extraction && Extraction->Settings().Color ? ColourText(*Extraction->Settings().Color) : "#";
    if (!Prompter().InputQuery("Extract bars", "Colour of the bars (#RRGGBB):", Text))
        return;
    TColor Colour = 0;
    // The trimmed text is parsed, while an error shows the text as typed.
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
    // The recipe built from the same settings and region goes with the new series, which is named
    // after the colour.
    TRecipe Recipe = RecipeFor(Settings, Region);
    Recipe.Series = "Bars " + ColourText(Colour);
    const int Index = Editor->AddSeries(Recipe.Series, Points, Recipe);
    // The list is rebuilt before the new line is selected and clicked, so that Index names an
    // existing line.
    RefreshSeriesList();
    SelectSeriesLine(Index);
    lbSeriesClick();
    DisplayHint(QStringLiteral("%1 bars found").arg(Points.size()));
}
