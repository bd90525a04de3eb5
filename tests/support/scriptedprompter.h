#pragma once
// Answers the program's questions from a script and records every question, so
// tests never block on a dialog and can check exactly what the user was asked.
// Installs itself for its lifetime.

#include "core/prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class TScriptedPrompter final : public TPrompter
{
public:
    struct TAsked
    {
        enum class TWhat
        {
            Message,
            Input,
            Pair,
            Choice,
            File,
            Page,
            Review
        };
        TWhat What;
        std::string Caption;
        std::string Text; // message text, input/choice prompt, file dialog title
        TMsgKind Kind = TMsgKind::Information;
        TMsgButtons Buttons = 0;
        std::string Default; // input: the default value offered; pair: the first one
        std::string AnswerA, AnswerB; // choice: the answers; pair: the field labels
        TFileDialogRequest File;
        std::string DefaultB; // pair: the second default
        TPageRequest Page; // the page chooser's request as asked
    };

    TScriptedPrompter();
    ~TScriptedPrompter() override;

    // Queue the next answers, in the order the questions will come.
    void AnswerMessage(TModalResult R);
    void AnswerInput(std::optional<std::string> Value); // nullopt: cancel
    void AnswerPair(std::optional<std::pair<std::string, std::string>> Values); // nullopt: cancel
    void AnswerChoice(std::optional<bool> FirstChosen); // nullopt: cancel
    void AnswerFile(std::optional<std::string> FileName, int FilterIndex = 0); // 0 keeps the index
    // Page from 1 and resolution; nullopt: cancel. A thumbnail of the chosen
    // page is asked for, as a chooser showing it would. ReadVectors: the
    // "Read vector data" box as left (only where the chooser offers it).
    void AnswerPage(std::optional<std::pair<int, int>> PageAndDpi, bool ReadVectors = false);
    // A proposal shown for review: taken (true) or left.
    void AnswerReview(bool Take);
    // Changes value Index of the review to Text (the review then ends
    // without taking the proposal, which is shown again).
    void AnswerReviewEdit(size_t Index, std::string Text);
    // The user drags point Point of the review to (X, Y) on its picture.
    void AnswerReviewMove(size_t Point, double X, double Y);

    std::vector<TAsked> Asked;
    bool AllAnswersUsed() const { return Answers.empty(); }
    // The texts of all message boxes shown, in order.
    std::vector<std::string> Messages() const;

    TModalResult MessageBox(
        const std::string& Caption, const std::string& Text, TMsgKind Kind, TMsgButtons Buttons) override;
    bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) override;
    bool InputPair(const std::string& Caption, const std::string& Prompt, const std::string& LabelA,
        std::string& ValueA, const std::string& LabelB, std::string& ValueB) override;
    bool Choice(const std::string& Caption, const std::string& Prompt, const std::string& AnswerA,
        const std::string& AnswerB, bool& FirstChosen) override;
    bool FileDialog(TFileDialogRequest& Request) override;
    bool ChoosePage(TPageRequest& Request) override;
    bool Review(const TReviewRequest& Request) override;
    // The thumbnails the last page chooser drew, by page.
    std::vector<QImage> Thumbnails;
    // The pictures shown with each proposal reviewed, in order.
    std::vector<QImage> ReviewPictures;
    std::vector<std::vector<TReviewValue>> ReviewValues; // of each review, as offered
    std::vector<std::vector<TReviewPoint>> ReviewPoints; // of each review, as offered

private:
    struct TMsgAnswer
    {
        TModalResult R;
    };
    struct TInputAnswer
    {
        std::optional<std::string> V;
    };
    struct TPairAnswer
    {
        std::optional<std::pair<std::string, std::string>> V;
    };
    struct TChoiceAnswer
    {
        std::optional<bool> First;
    };
    struct TFileAnswer
    {
        std::optional<std::string> Name;
        int FilterIndex;
    };
    struct TPageAnswer
    {
        std::optional<std::pair<int, int>> PageAndDpi;
        bool ReadVectors = false;
    };
    struct TReviewAnswer
    {
        bool Take;
        TReviewEdit Edit = {};
    };
    using TAnswer = std::variant<TMsgAnswer, TInputAnswer, TPairAnswer, TChoiceAnswer, TFileAnswer,
        TPageAnswer, TReviewAnswer>;
    std::deque<TAnswer> Answers;
    TPrompter* Previous = nullptr;

    template <class T> std::optional<T> Next(const std::string& Question);
};
