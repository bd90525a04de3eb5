#pragma once
// The two-way choice dialog: one question, two exclusive answers, OK or Cancel.
// One instance serves every question; it is hidden between them.

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QRadioButton;

class TChoiceDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TChoiceDlg(QWidget* Parent = nullptr);

    QLabel* lblPrompt;
    QRadioButton* rbChoiceA;
    QRadioButton* rbChoiceB;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Shows Dlg modally with the texts. FirstChosen pre-checks the first answer
// (true) or the second (false) on entry; after OK it tells whether the first
// answer was left checked. Returns false when the dialog was cancelled in any
// way (Cancel, Escape, closing the window, no dialog), and FirstChosen is then
// untouched.
bool ShowChoice(TChoiceDlg* Dlg, const std::string& Caption, const std::string& Prompt,
    const std::string& AnswerA, const std::string& AnswerB, bool& FirstChosen);

// Moves the hidden or shown top-level Form so that it is centred over the
// program's main window: its parent's window when it has a parent, else the
// visible main window among the program's windows, else the active window,
// else the screen.
void CentreOverMainWindow(QWidget* Form);

// The one instance, created by the program's main block.
extern TChoiceDlg* ChoiceDlg;
