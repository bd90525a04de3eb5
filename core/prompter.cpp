/*
 * Holds the program-wide current prompter. It starts as a fallback whose every question throws
 * std::logic_error naming the question's text. The base class supplies default answers for
 * choosing a page, reviewing a proposal and asking two values.
 */
#include "core/prompter.h"

#include <stdexcept>

namespace {

class TNoPrompter final : public TPrompter
{
    [[noreturn]] static void Fail(const std::string& What)
    {
        throw std::logic_error("No one to answer: " + What);
    }

public:
    TModalResult MessageBox(const std::string&, const std::string& Text, TMsgKind, TMsgButtons) override
    {
        Fail(Text);
    }
    bool InputQuery(const std::string&, const std::string& Prompt, std::string&) override { Fail(Prompt); }
    bool Choice(
        const std::string&, const std::string& Prompt, const std::string&, const std::string&, bool&) override
    {
        Fail(Prompt);
    }
    bool FileDialog(TFileDialogRequest& Request) override { Fail(Request.Title); }
    bool ChoosePage(TPageRequest& Request) override { Fail(Request.Title); }
};

TNoPrompter NoPrompter;
} // namespace

bool TPrompter::ChoosePage(TPageRequest& Request)
{
    throw std::logic_error("No page chooser to answer: " + Request.Title);
}

bool TPrompter::Review(const TReviewRequest& Request)
{
    // Only Yes takes the proposal; Edit is never filled here.
    return MessageBox(Request.Caption, Request.Text, TMsgKind::Confirmation, mbYes | mbNo)
        == TModalResult::Yes;
}

namespace {
TPrompter* Current = &NoPrompter;

} // namespace

bool TPrompter::InputPair(const std::string& Caption, const std::string& Prompt, const std::string& LabelA,
    std::string& ValueA, const std::string& LabelB, std::string& ValueB)
{
    // Working on copies leaves both values as they were when either question is cancelled; the
    // second question is asked only once the first is answered.
    std::string A = ValueA, B = ValueB;
    if (!InputQuery(Caption, Prompt + " " + LabelA, A) || !InputQuery(Caption, Prompt + " " + LabelB, B))
        return false;
    ValueA = A;
    ValueB = B;
    return true;
}

TPrompter& Prompter()
{
    return *Current;
}

TPrompter* SetPrompter(TPrompter* P)
{
    // The fallback is returned as nullptr, so passing the result back to SetPrompter restores
    // whatever was installed before.
    TPrompter* Previous = Current == &NoPrompter ? nullptr : Current;
    Current = P ? P : &NoPrompter;
    return Previous;
}
