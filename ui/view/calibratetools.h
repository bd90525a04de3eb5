#pragma once
// The tools that calibrate the current plot: Define Origin and Define Point
// on X or Y axis. A press asks for the value of the point pressed and sets
// it as one step; the next tool of the calibration follows. Bar and polar
// plots ask for their one value axis (and a polar plot for the ray of angle
// 0) instead.

#include "ui/view/picturetool.h"

#include "core/datainput.h"

#include <string>

// Asks for the value of a pressed point: a date on a date axis (Kind), a
// number otherwise. False when cancelled or unreadable (after the error
// box); Value is unchanged then.
bool QueryAxisValue(
    TToolHost& Host, const std::string& Caption, const std::string& Prompt, double& Value, TAxisKind Kind);
// Whether Value may be the value at the axis point of Axis ("X" or "Y") with
// the axis' kind and origin value in In; the reason is shown when not.
bool AcceptAxisValue(TToolHost& Host, const TDataInput& In, const std::string& Axis, double Value);

class TOriginTool : public TPictureTool
{
public:
    using TPictureTool::TPictureTool;
    TToolKind Kind() const override { return TToolKind::DefineOrigin; }
    void Press(const TToolEvent& E) override;

private:
    // Asks for both values of the origin and sets them with it; false when
    // cancelled or refused (nothing changed then).
    bool DefineOrigin(TPointF P);
    // A bar plot's baseline or a polar plot's centre.
    void DefineValueOrigin(TPointF P);
};

class TAxisTool : public TPictureTool
{
public:
    TAxisTool(TPictureView& AView, TToolHost& AHost, bool AOnX)
        : TPictureTool(AView, AHost)
        , OnX(AOnX)
    { }
    TToolKind Kind() const override { return OnX ? TToolKind::DefineXAxis : TToolKind::DefineYAxis; }
    void Press(const TToolEvent& E) override;

private:
    // The point of a bar or polar plot's value axis, or a polar plot's ray.
    void DefineValuePoint(TPointF P);
    bool OnX;
};
