/*
 * Calibration tools of the picture view. Each press asks through Prompter for values in the
 * locale's form, and TryAxisValueText parses them. AxisValuesProblem then checks each against the
 * axis' other calibration value. Only then does the editor apply them as one change and the view
 * switch to the next tool. XY plots go origin, X axis, Y axis, then gathering; bar plots set only
 * their value axis, and polar plots a centre, a radius and a ray of angle 0. Any refusal is
 * reported through the host and leaves the document as it was.
 */
#include "ui/view/calibratetools.h"

#include "ui/view/pictureview.h"

#include "core/numtext.h"
#include "core/prompter.h"
#include "document/document.h"
#include "document/editor.h"
#include "ui/uitext.h"

#include <QLocale>

#include <tuple>

bool QueryAxisValue(
    TToolHost& Host, const std::string& Caption, const std::string& Prompt, double& Value, TAxisKind Kind)
{
    const std::string Sep = LocaleDecimalSeparator();
    // The current value is the dialog's starting text, so confirming it unchanged keeps Value.
    std::string Text = AxisValueText(Kind, Value, 15, Sep);
    if (!Prompter().InputQuery(Caption, Prompt, Text))
        return false;
    double Parsed = 0.0;
    std::string Problem;
    const QLocale Locale;
    if (TryAxisValueText(Kind, Text, Parsed, Sep, Problem, &Locale)) {
        Value = Parsed;
        return true;
    }
    // TryAxisValueText has filled Problem with the reason the text was turned down.
    Host.Report(Problem);
    return false;
}

bool AcceptAxisValue(TToolHost& Host, const TDataInput& In, const std::string& Axis, double Value)
{
    // Any Axis other than "X" is taken as the Y axis.
    const bool X = Axis == "X";
    const std::string Problem
        = AxisValuesProblem(Axis, X ? In.KindX : In.KindY, X ? In.OriginValueX : In.OriginValueY, Value);
    if (Problem.empty())
        return true;
    Host.Report(Problem);
    return false;
}

// ---- Define Origin ----

void TOriginTool::Press(const TToolEvent& E)
{
    // Bar and polar plots take a single origin value; XY plots take a pair.
    if (Host.Doc().Input->Shape.Kind != TPlotKind::XY) {
        DefineValueOrigin(E.At);
        return;
    }
    if (DefineOrigin(E.At))
        View.SetTool(TToolKind::DefineXAxis);
}

bool TOriginTool::DefineOrigin(TPointF P)
{
    const TDataInput& In = *Host.Doc().Input;
    const std::string Sep = LocaleDecimalSeparator();
    std::string X = AxisValueText(In.KindX, In.OriginValueX, 15, Sep),
                Y = AxisValueText(In.KindY, In.OriginValueY, 15, Sep);
    if (!Prompter().InputPair("Define origin", "Values of the point you clicked:", "x:", X, "y:", Y))
        return false;
    double VX = 0.0, VY = 0.0;
    const QLocale Locale;
    // Each text is parsed into its own value by reference. The first that fails is reported and
    // ends the press with nothing changed.
    for (const auto& [Text, V, Kind] :
        { std::tuple<const std::string&, double&, TAxisKind> { X, VX, In.KindX }, { Y, VY, In.KindY } }) {
        std::string Problem;
        if (!TryAxisValueText(Kind, Text, V, Sep, Problem, &Locale)) {
            Host.Report(Problem);
            return false;
        }
    }
    // Each new origin value is checked against its axis' current scale value before anything is
    // changed.
    for (const auto& [Axis, Kind, V0, V1] :
        { std::tuple { "X", In.KindX, VX, In.ScaleX }, std::tuple { "Y", In.KindY, VY, In.ScaleY } }) {
        const std::string Problem = AxisValuesProblem(Axis, Kind, V0, V1);
        if (!Problem.empty()) {
            Host.Report(Problem);
            return false;
        }
    }
    // Values and position go in one change, so a single undo restores both. The step's name
    // depends on whether an origin was set before.
    Host.Edit().ChangeCalibration(
        In.OriginSet ? EditText::MoveOrigin : EditText::DefineOrigin, [VX, VY, P](TDataInput& Input) {
            Input.SetOriginValues(VX, VY);
            Input.SetOrigin(P);
        });
    return true;
}

void TOriginTool::DefineValueOrigin(TPointF At)
{
    const TDataInput& In = *Host.Doc().Input;
    const TPlotShape& Shape = In.Shape;
    // The one value axis: X for polar plots (their radius) and lying bars.
    const bool OnX = Shape.IsPolar() || Shape.Horizontal;
    const std::string Axis = OnX ? "X" : "Y";
    const TAxisKind Kind = OnX ? In.KindX : In.KindY;
    double V = OnX ? In.OriginValueX : In.OriginValueY;
    const bool Asked = Shape.IsPolar()
        ? QueryAxisValue(Host, "Define centre", "Radius at the centre:", V, Kind)
        : QueryAxisValue(Host, "Define origin", "Value of the bars' baseline you clicked:", V, Kind);
    if (!Asked)
        return;
    const double V1 = OnX ? In.ScaleX : In.ScaleY;
    // A clash with the scale value only refuses when that axis point has been set; before that,
    // any value is taken.
    if (const std::string Problem = AxisValuesProblem(Axis, Kind, V, V1);
        !Problem.empty() && (OnX ? In.ScaleXSet : In.ScaleYSet)) {
        Host.Report(Problem);
        return;
    }
    Host.Edit().ChangeCalibration(
        In.OriginSet ? EditText::MoveOrigin : EditText::DefineOrigin, [V, OnX, At](TDataInput& Input) {
            // Only the value axis changes; the other keeps its stored origin value.
            Input.SetOriginValues(OnX ? V : Input.OriginValueX, OnX ? Input.OriginValueY : V);
            Input.SetOrigin(At);
        });
    View.SetTool(OnX ? TToolKind::DefineXAxis : TToolKind::DefineYAxis);
}

// ---- Define Point on X or Y axis ----

void TAxisTool::Press(const TToolEvent& E)
{
    const TDataInput& In = *Host.Doc().Input;
    if (In.Shape.Kind != TPlotKind::XY) {
        DefineValuePoint(E.At);
        return;
    }
    // The dialog starts from the axis' current scale value.
    double Value = OnX ? In.ScaleX : In.ScaleY;
    if (!QueryAxisValue(Host, OnX ? "Define X axis" : "Define Y axis",
            "Value of the point you clicked:", Value, OnX ? In.KindX : In.KindY)
        || !AcceptAxisValue(Host, In, OnX ? "X" : "Y", Value))
        return;
    if (OnX) {
        // X then Y: after the Y axis the view turns to gathering data.
        Host.Edit().SetXAxis(E.At, Value);
        View.SetTool(TToolKind::DefineYAxis);
    } else {
        Host.Edit().SetYAxis(E.At, Value);
        View.SetTool(TToolKind::GatherData);
    }
}

void TAxisTool::DefineValuePoint(TPointF At)
{
    const TDataInput& In = *Host.Doc().Input;
    const TPlotShape& Shape = In.Shape;
    // A polar plot's ray of angle 0: no value to ask, angle 0 is its value.
    if (Shape.IsPolar() && !OnX) {
        Host.Edit().ChangeCalibration(
            "Define the ray of angle 0", [At](TDataInput& Input) { Input.SetPointY(At); });
        View.GatherWhenComplete();
        return;
    }
    // Either axis tool sets the one value axis.
    const bool ValueOnX = Shape.IsPolar() || Shape.Horizontal;
    const TAxisKind Kind = ValueOnX ? In.KindX : In.KindY;
    double V = ValueOnX ? In.ScaleX : In.ScaleY;
    const bool Asked = Shape.IsPolar()
        ? QueryAxisValue(Host, "Define radius", "Radius of the point you clicked:", V, Kind)
        : QueryAxisValue(
            Host, ValueOnX ? "Define X axis" : "Define Y axis", "Value of the point you clicked:", V, Kind);
    // The value is checked against the axis' origin value before anything is changed.
    if (!Asked || !AcceptAxisValue(Host, In, ValueOnX ? "X" : "Y", V))
        return;
    if (ValueOnX)
        Host.Edit().SetXAxis(At, V);
    else
        Host.Edit().SetYAxis(At, V);
    // A polar plot goes on to its ray of angle 0, which may be left as it is.
    if (Shape.IsPolar())
        View.SetTool(TToolKind::DefineYAxis);
    else
        View.GatherWhenComplete();
}
