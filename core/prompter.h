#pragma once
// The one way the program puts a question to the user. The window installs a
// Qt implementation, the batch tool its own, and tests a scripted one, so no
// code path ever depends on a real modal dialog being answered by a person.

#include "core/types.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

enum class TMsgKind
{
    Warning,
    Error,
    Information,
    Confirmation
};

enum TMsgButton : unsigned
{
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    // For a changed document that is about to go: buttons that say what they
    // do, so the same answer never means opposite things in two questions.
    mbSave = 1u << 7,
    mbDiscard = 1u << 8,
};
using TMsgButtons = unsigned;

enum class TModalResult
{
    None,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    Yes,
    No,
    Save,
    Discard
};

using TReportEvent = std::function<void(
    TObject* Sender, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons, TModalResult& Result)>;

// What a file dialog is asked to show and what it hands back.
struct TFileDialogRequest
{
    enum class TKind
    {
        Open,
        Save
    };
    TKind Kind = TKind::Open;
    std::string Title;
    std::string Filter; // Qt filter text: "Session (*.phs);;All files (*)"
    int FilterIndex = 1; // 1-based, in and out
    std::string InitialDir;
    std::string FileName; // in: proposed name; out: chosen path
    std::string DefaultExt; // without the dot
    bool OverwritePrompt = false;
    bool FileMustExist = false;
};

// What a page chooser is asked to show and what it hands back: the pages of
// a document (a PDF; a metafile is one page) with their thumbnails, and the
// resolution the chosen page is rendered at.
struct TPageRequest
{
    std::string Title;
    std::string FileName; // the document's file, for the prompt
    int PageCount = 1;
    // Page (from 1) drawn within MaxSide pixels either way; a null image when
    // it cannot be drawn. Asked for only as pages come into view, on a thread
    // other than the window's, one call at a time.
    std::function<QImage(int Page, int MaxSide)> Thumbnail;
    int Page = 1; // in: pre-selected; out: chosen
    int Dpi = 300; // in: proposed; out: chosen
    int MinDpi = 72;
    int MaxDpi = 1200;
    // Whether page Page's drawing holds plots whose data can be read exactly
    // (a PDF's vector data). Asked for the page chosen, on a thread other
    // than the window's, one call at a time; Stop is set when the answer is
    // no longer wanted. Empty: the chooser offers no "Read vector data".
    std::function<bool(int Page, const std::atomic<bool>& Stop)> HasVectorData;
    // Out: the chosen page's vector data is to be read once it is loaded.
    bool ReadVectors = false;
};

// A proposal shown over the picture for the user to take or leave: what an
// automatic reading found, drawn on a copy of the picture, and said in words.
// A value drawn on the review's picture that the user may change by
// clicking it (a tick label read off an axis).
struct TReviewValue
{
    double Left = 0, Top = 0, Right = 0, Bottom = 0; // on the picture, in its pixels
    std::string Name; // what it is, as the question names it ("x label 3 of Plot 1")
    std::string Text; // the value as shown
};

// A point drawn on the review's picture that the user may drag to where it
// belongs (a proposed calibration point, which keeps its value).
struct TReviewPoint
{
    double X = 0, Y = 0; // on the picture, in its pixels
    std::string Name; // what it is ("the x = 36 point of Plot 1")
};

// What the user changed: value Index now reads Text, or point Point was
// dragged to (X, Y) on the picture.
struct TReviewEdit
{
    size_t Index = size_t(-1);
    std::string Text;
    size_t Point = size_t(-1);
    double X = 0, Y = 0;
    bool Made() const { return Index != size_t(-1) || Point != size_t(-1); }
    bool Moved() const { return Point != size_t(-1); }
};

struct TReviewRequest
{
    std::string Caption;
    std::string Text; // what was found, one line per part
    QImage Picture; // the picture with the proposal drawn on it
    std::string AcceptText; // the button that takes it ("Take all")
    std::vector<TReviewValue> Values; // none: nothing to change
    std::vector<TReviewPoint> Points; // none: nothing to drag
    // Where a changed value or a dragged point goes. Review then returns false with *Edit made,
    // and the asker shows the proposal made again with it.
    TReviewEdit* Edit = nullptr;
};

class TPrompter
{
public:
    virtual ~TPrompter() = default;

    // A message box titled Caption; returns the button pressed.
    virtual TModalResult MessageBox(
        const std::string& Caption, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons)
        = 0;

    // A single-line input dialog; Value holds the default in and the answer out.
    // Returns false when the user cancelled (Value is then unchanged).
    virtual bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) = 0;

    // Two single-line fields in one dialog under Prompt, labelled LabelA and
    // LabelB; ValueA and ValueB hold the defaults in and the answers out.
    // Returns false when the user cancelled (both values are then unchanged).
    // Without an implementation of its own a prompter asks the two values one
    // after the other through InputQuery, cancelling both if either is.
    virtual bool InputPair(const std::string& Caption, const std::string& Prompt, const std::string& LabelA,
        std::string& ValueA, const std::string& LabelB, std::string& ValueB);

    // Two exclusive answers. FirstChosen pre-selects in and reports out;
    // returns false on cancel and then leaves FirstChosen as it was.
    virtual bool Choice(const std::string& Caption, const std::string& Prompt, const std::string& AnswerA,
        const std::string& AnswerB, bool& FirstChosen)
        = 0;

    // An open or save file dialog; false when cancelled.
    virtual bool FileDialog(TFileDialogRequest& Request) = 0;

    // A page and a resolution; false when cancelled (Request unchanged).
    // Prompters that never see a page-chooser question may leave it: this
    // one throws, as an uninstalled prompter does.
    virtual bool ChoosePage(TPageRequest& Request);

    // Shows a proposal; true when the user takes it. Without an
    // implementation of its own a prompter asks Text as a Yes/No question.
    virtual bool Review(const TReviewRequest& Request);
};

// The prompter in use. Until one is installed every question fails with an
// exception, so nothing can silently answer on the user's behalf.
TPrompter& Prompter();
// Installs P (not owned) and returns the previous one; nullptr restores the default.
TPrompter* SetPrompter(TPrompter* P);
