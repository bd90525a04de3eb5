#pragma once
// The tools of the picture view: each mode of the picture area is an object
// that receives the presses, moves, releases and keys over the picture, at
// exact picture positions, and turns them into steps of the edit layer. The
// view holds which tool is active; the window's mode actions only follow it.
//
// A tool reaches the window's lists, status bar and messages through
// TToolHost, so a test can drive a tool over a document without a window.

#include "core/types.h"

#include <QString>
#include <Qt>

#include <string>

class TDocument;
class TEditor;
class TPictureView;

// The modes, in the order of the Calibrate and Data menus.
enum class TToolKind
{
    DefineOrigin,
    DefineXAxis,
    DefineYAxis,
    GatherData,
    EditPoints,
    AddErrorBar,
};

// One mouse event over the picture.
struct TToolEvent
{
    Qt::MouseButton Button = Qt::NoButton; // the one pressed or released
    Qt::MouseButtons Held; // the buttons held after the event
    Qt::KeyboardModifiers Modifiers;
    TPointF At; // the exact picture position
};

// What a tool needs of the window around the view.
class TToolHost
{
public:
    virtual ~TToolHost() = default;
    virtual TDocument& Doc() = 0;
    virtual TEditor& Edit() = 0;
    // The series selected in the series list; -1 for none.
    virtual int SelectedSeries() const = 0;
    // Selects a line of the series list (not yet showing it).
    virtual void SelectSeries(int Line) = 0;
    // Shows the selected series: the grid and the picture follow it, as a
    // click on its line does.
    virtual void ShowSelectedSeries() = 0;
    // Point Index of the selected series highlighted in the grid and on the
    // picture; -1 clears the highlight.
    virtual void HighlightPoint(int Index) = 0;
    // An error box titled as the window's messages are.
    virtual void Report(const std::string& Text) = 0;
    // The long part of a hint in the status bar.
    virtual void Hint(const QString& Text) = 0;
    // Status panel 5 as it is.
    virtual void Status(const QString& Text) = 0;
    // A Shift+press while gathering: the centre of the nearest line or
    // marker of the colour picked for extraction, or At itself.
    virtual TPointF Snap(TPointF At) = 0;
};

class TPictureTool
{
public:
    TPictureTool(TPictureView& AView, TToolHost& AHost)
        : View(AView)
        , Host(AHost)
    { }
    virtual ~TPictureTool() = default;
    TPictureTool(const TPictureTool&) = delete;
    TPictureTool& operator=(const TPictureTool&) = delete;

    virtual TToolKind Kind() const = 0;
    // Chosen (also again while active) and left for another tool.
    virtual void Activate() { }
    virtual void Deactivate() { }
    virtual void Press(const TToolEvent&) { }
    virtual void Move(const TToolEvent&) { }
    virtual void Release(const TToolEvent&) { }
    // A key over the picture, without Ctrl, Alt or Meta; true when taken.
    virtual bool Key(int) { return false; }
    // Lets go of anything the mouse is dragging; what was shown changed.
    virtual void Cancel() { }
    virtual Qt::CursorShape Cursor() const { return Qt::CrossCursor; }

protected:
    TPictureView& View;
    TToolHost& Host;
};
