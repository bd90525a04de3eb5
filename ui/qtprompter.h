#pragma once
// The prompter of the running program: Qt's message box, input dialog and
// file dialog, the program's own choice dialog and page chooser, and a
// review of a proposal drawn on the picture.

#include "core/prompter.h"

class QWidget;

class TQtPrompter final : public TPrompter
{
public:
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

private:
    // The window a dialog is modal to: the active one, else none.
    static QWidget* Owner();
};
