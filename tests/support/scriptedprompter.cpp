/*
 * Answers the program's questions from a script during a test. The constructor installs the object
 * with SetPrompter and the destructor puts the previous prompter back, then fails the test if any
 * scripted answers are left over. The Answer methods queue answers of each kind in Answers. Each
 * prompting method records its question in Asked, then takes the front answer through Next, which
 * fails the test and yields nothing when the queue is empty or the front answer is of another
 * kind. Answers must therefore be queued in the order in which the code under test asks.
 */
#include "scriptedprompter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

TScriptedPrompter::TScriptedPrompter()
{
    // Previous is kept for the destructor, so prompters nest as long as they are destroyed in the
    // reverse order of their creation.
    Previous = SetPrompter(this);
}

TScriptedPrompter::~TScriptedPrompter()
{
    SetPrompter(Previous);
    // The check runs after the previous prompter is back, so a failure here leaves no scripted
    // prompter installed.
    EXPECT_TRUE(Answers.empty()) << Answers.size() << " scripted answer(s) were never asked for";
}

void TScriptedPrompter::AnswerMessage(TModalResult R)
{
    Answers.push_back(TMsgAnswer { R });
}
void TScriptedPrompter::AnswerInput(std::optional<std::string> V)
{
    Answers.push_back(TInputAnswer { V });
}
void TScriptedPrompter::AnswerPair(std::optional<std::pair<std::string, std::string>> V)
{
    Answers.push_back(TPairAnswer { V });
}
void TScriptedPrompter::AnswerChoice(std::optional<bool> F)
{
    Answers.push_back(TChoiceAnswer { F });
}
void TScriptedPrompter::AnswerPage(std::optional<std::pair<int, int>> P, bool ReadVectors)
{
    Answers.push_back(TPageAnswer { P, ReadVectors });
}
void TScriptedPrompter::AnswerReview(bool Take)
{
    Answers.push_back(TReviewAnswer { Take });
}
void TScriptedPrompter::AnswerReviewEdit(size_t Index, std::string Text)
{
    // A review answer that does not take the values but changes value Index to Text; Review hands
    // the edit back through Request.Edit.
    Answers.push_back(TReviewAnswer { false, TReviewEdit { Index, std::move(Text) } });
}
void TScriptedPrompter::AnswerReviewMove(size_t Point, double X, double Y)
{
    // A drag of point Point to (X, Y); like a value change, it does not take the review.
    TReviewEdit Edit;
    Edit.Point = Point;
    Edit.X = X;
    Edit.Y = Y;
    Answers.push_back(TReviewAnswer { false, Edit });
}
void TScriptedPrompter::AnswerFile(std::optional<std::string> N, int I)
{
    Answers.push_back(TFileAnswer { N, I });
}

std::vector<std::string> TScriptedPrompter::Messages() const
{
    // Only message texts, in the order they were shown; other kinds of question are skipped.
    std::vector<std::string> R;
    for (const auto& A : Asked)
        if (A.What == TAsked::TWhat::Message)
            R.push_back(A.Text);
    return R;
}

template <class T> std::optional<T> TScriptedPrompter::Next(const std::string& Question)
{
    // Failures are added rather than thrown, so the code under test keeps running and sees a
    // cancelled question.
    if (Answers.empty()) {
        ADD_FAILURE() << "Unexpected question: " << Question;
        return std::nullopt;
    }
    // On a kind mismatch the front answer stays queued, so the destructor reports it as unused as
    // well.
    if (!std::holds_alternative<T>(Answers.front())) {
        ADD_FAILURE() << "Question of another kind than scripted: " << Question;
        return std::nullopt;
    }
    T A = std::get<T>(Answers.front());
    Answers.pop_front();
    return A;
}

TModalResult TScriptedPrompter::MessageBox(
    const std::string& Caption, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons)
{
    // The fields of Asked are filled by position; the ones a message has no use for stay empty.
    TAsked Q { TAsked::TWhat::Message, Caption, Text, Kind, Buttons, {}, {}, {}, {}, {}, {} };
    Asked.push_back(Q);
    auto A = Next<TMsgAnswer>(Text);
    // Without a usable answer, a message box counts as cancelled.
    return A ? A->R : TModalResult::Cancel;
}

bool TScriptedPrompter::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value)
{
    // Value's text before the question is recorded, so a test can check what the prompt offered.
    TAsked Q { TAsked::TWhat::Input, Caption, Prompt, TMsgKind::Information, 0, Value, {}, {}, {}, {}, {} };
    Asked.push_back(Q);
    auto A = Next<TInputAnswer>(Prompt);
    // A scripted nullopt means the user cancelled: the result is false and Value keeps its text.
    if (!A || !A->V)
        return false;
    Value = *A->V;
    return true;
}

bool TScriptedPrompter::InputPair(const std::string& Caption, const std::string& Prompt,
    const std::string& LabelA, std::string& ValueA, const std::string& LabelB, std::string& ValueB)
{
    TAsked Q { TAsked::TWhat::Pair, Caption, Prompt, TMsgKind::Information, 0, ValueA, LabelA, LabelB, {},
        ValueB, {} };
    Asked.push_back(Q);
    auto A = Next<TPairAnswer>(Prompt);
    if (!A || !A->V)
        return false;
    ValueA = A->V->first;
    ValueB = A->V->second;
    return true;
}

bool TScriptedPrompter::Choice(const std::string& Caption, const std::string& Prompt,
    const std::string& AnswerA, const std::string& AnswerB, bool& FirstChosen)
{
    // The preselected answer is recorded as "A" or "B".
    TAsked Q { TAsked::TWhat::Choice, Caption, Prompt, TMsgKind::Confirmation, 0, FirstChosen ? "A" : "B",
        AnswerA, AnswerB, {}, {}, {} };
    Asked.push_back(Q);
    auto A = Next<TChoiceAnswer>(Prompt);
    // On a cancel, FirstChosen keeps the preselection it came with.
    if (!A || !A->First)
        return false;
    FirstChosen = *A->First;
    return true;
}

bool TScriptedPrompter::FileDialog(TFileDialogRequest& Request)
{
    TAsked Q { TAsked::TWhat::File, Request.Title, Request.Title, TMsgKind::Information, 0, {}, {}, {},
        Request, {}, {} };
    Asked.push_back(Q);
    auto A = Next<TFileAnswer>(Request.Title);
    if (!A || !A->Name)
        return false;
    Request.FileName = *A->Name;
    if (A->FilterIndex > 0)
        Request.FilterIndex = A->FilterIndex;
    return true;
}

bool TScriptedPrompter::ChoosePage(TPageRequest& Request)
{
    TAsked Q { TAsked::TWhat::Page, Request.Title, Request.FileName, TMsgKind::Information, 0, {}, {}, {}, {},
        {}, Request };
    Asked.push_back(Q);
    // A chooser shows every page; a small document's thumbnails are all drawn.
    Thumbnails.clear();
    // Thumbnails are drawn for pages 1 up to at most 4, with the argument 96: a ten-page document
    // gives four images and a two-page one gives two. A request without a Thumbnail function gets
    // null images.
    for (int i = 1; i <= std::min(Request.PageCount, 4); ++i)
        Thumbnails.push_back(Request.Thumbnail ? Request.Thumbnail(i, 96) : QImage());
    auto A = Next<TPageAnswer>(Request.Title);
    if (!A || !A->PageAndDpi)
        return false;
    Request.Page = A->PageAndDpi->first;
    Request.Dpi = A->PageAndDpi->second;
    // A box the chooser would not show cannot be checked.
    Request.ReadVectors = A->ReadVectors && Request.HasVectorData;
    return true;
}

bool TScriptedPrompter::Review(const TReviewRequest& Request)
{
    TAsked Q { TAsked::TWhat::Review, Request.Caption, Request.Text, TMsgKind::Confirmation, 0, {},
        Request.AcceptText, {}, {}, {}, {} };
    Asked.push_back(Q);
    // Picture, values and points are kept per review, in the same order as the review entries in
    // Asked.
    ReviewPictures.push_back(Request.Picture);
    ReviewValues.push_back(Request.Values);
    ReviewPoints.push_back(Request.Points);
    auto A = Next<TReviewAnswer>(Request.Caption);
    // A drag is checked before a value change. An out-of-range index, or a review that offers no
    // Edit, throws logic_error, so a wrong script fails loudly instead of writing past the points.
    // A drag returns false: the values are not taken, and the edit goes back through Request.Edit.
    if (A && A->Edit.Moved()) {
        if (!Request.Edit || A->Edit.Point >= Request.Points.size())
            throw std::logic_error("the script drags point " + std::to_string(A->Edit.Point)
                + " of a review of " + std::to_string(Request.Points.size()) + " points"
                + (Request.Edit ? "" : " that takes no change"));
        *Request.Edit = A->Edit;
        return false;
    }
    // A value change follows the same rule against Values, for example index 6 of a review of 6
    // values throws.
    if (A && A->Edit.Made()) {
        if (!Request.Edit || A->Edit.Index >= Request.Values.size())
            throw std::logic_error("the script changes value " + std::to_string(A->Edit.Index)
                + " of a review of " + std::to_string(Request.Values.size()) + " values"
                + (Request.Edit ? "" : " that takes no change"));
        *Request.Edit = A->Edit;
        return false;
    }
    // With no usable answer, the review counts as not taken.
    return A && A->Take;
}
