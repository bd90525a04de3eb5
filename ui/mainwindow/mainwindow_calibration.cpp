// The kind of each axis and the mapping: the Calibrate menu's log and
// mapping actions.

#include "ui/mainwindow/mainwindow.h"

#include "core/numtext.h"
#include "ui/uitext.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>

#include <cmath>
#include <numbers>

namespace {

// The values of the calibration as the input holds them and as they would
// become, for checking an axis' kind against them before anything changes.
struct TAxisValues
{
    TAxisKind Kind;
    double V0, V1;
};

TAxisValues AxisOf(const TDataInput& In, const std::string& Axis)
{
    return Axis == "X" ? TAxisValues { In.KindX, In.OriginValueX, In.ScaleX }
                       : TAxisValues { In.KindY, In.OriginValueY, In.ScaleY };
}

} // namespace

void TMainForm::SetAxisLogarithmic(const std::string& Axis, bool Log)
{
    const TDataInput& In = *Document->Input;
    const TAxisKind Kind = Log ? TAxisKind::Log10 : TAxisKind::Linear;
    const TAxisValues A = AxisOf(In, Axis);
    // Only a log axis turns linear here: a date axis stays one.
    if (Kind == A.Kind || (!Log && A.Kind != TAxisKind::Log10)) {
        SyncCalibrationActions();
        return;
    }
    const std::string Problem = Log && A.Kind == TAxisKind::Date ? LogAxisProblem(Axis, A.Kind)
                                                                 : AxisValuesProblem(Axis, Kind, A.V0, A.V1);
    if (!Problem.empty()) {
        // The action has already toggled itself: it goes back to the input's state.
        SyncCalibrationActions();
        ReportMessage(Problem, TMsgKind::Error, mbOK);
        return;
    }
    const char* Name = Log ? (Axis == "X" ? "Logarithmic X axis" : "Logarithmic Y axis")
                           : (Axis == "X" ? "Linear X axis" : "Linear Y axis");
    Editor->ChangeCalibration(Name, [Axis, Kind](TDataInput& Input) {
        if (Axis == "X")
            Input.SetAxisKinds(Kind, Input.KindY);
        else
            Input.SetAxisKinds(Input.KindX, Kind);
    });
}

void TMainForm::aLogXExecute()
{
    SetAxisLogarithmic("X", aLogX->isChecked());
}

void TMainForm::aLogYExecute()
{
    SetAxisLogarithmic("Y", aLogY->isChecked());
}

void TMainForm::aMappingExecute(TMapping Mapping)
{
    if (Document->Input->Mapping != Mapping)
        Editor->ChangeCalibration(
            "Change mapping", [Mapping](TDataInput& Input) { Input.SetMapping(Mapping); });
    SyncCalibrationActions();
}

void TMainForm::SyncCalibrationActions()
{
    if (!aLogX || !Document)
        return;
    const TDataInput& In = *Document->Input;
    for (auto [Action, On] : { std::pair { aLogX, In.KindX == TAxisKind::Log10 },
             { aLogY, In.KindY == TAxisKind::Log10 }, { aMappingTurned, In.Mapping == TMapping::Turned },
             { aMappingAffine, In.Mapping == TMapping::Affine } }) {
        const QSignalBlocker Block(Action);
        Action->setChecked(On);
    }
    SyncPlotKindActions();
}

QString TMainForm::AxesNoteText(const TDataInput& In)
{
    if (In.Condition() == TAxesCondition::None)
        return {};
    if (In.Condition() != TAxesCondition::Skewed)
        return QString::fromStdString(In.ConditionText());
    // The discrepancy is not wrapped; how far off a right angle the axes are is.
    const double Off
        = std::fabs(std::remainder(In.Discrepancy, 2 * std::numbers::pi)) * 180 / std::numbers::pi;
    return QString::fromStdString(
        FormatText("Axes %s\u00B0 off a right angle: Calibrate > Skewed axes maps exactly along both axes",
            { NumberText(Off, 2) }));
}

void TMainForm::ShowAxesNote()
{
    if (!lblAxesNote || !Document)
        return;
    const QString Note = AxesNoteText(*Document->Input);
    lblAxesNote->setText(Note);
    lblAxesNote->setToolTip(Note);
    lblAxesNote->setVisible(!Note.isEmpty());
}
