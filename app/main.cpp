#include "ui/dialogs/choicedialog.h"
#include "ui/dialogs/coordsystemeditor.h"
#include "ui/dialogs/wizard.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/qtprompter.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    TQtPrompter QtPrompter;
    SetPrompter(&QtPrompter);

    // The four forms, in this order, each the one instance of its kind. The
    // last three stay hidden until used; closing the main window alone ends
    // the program.
    auto Main = std::make_unique<TMainForm>();
    MainForm = Main.get();
    auto Wizard = std::make_unique<TWizardForm>();
    WizardForm = Wizard.get();
    WizardForm->SetHost(MainForm);
    auto Editor = std::make_unique<TEditCSystDlg>();
    EditCSystDlg = Editor.get();
    auto Choice = std::make_unique<TChoiceDlg>();
    ChoiceDlg = Choice.get();
    for (QWidget* Form : { static_cast<QWidget*>(WizardForm), static_cast<QWidget*>(EditCSystDlg),
             static_cast<QWidget*>(ChoiceDlg) })
        Form->setAttribute(Qt::WA_QuitOnClose, false);

    Main->show();
    const int Result = App.exec();

    ChoiceDlg = nullptr;
    Choice.reset();
    EditCSystDlg = nullptr;
    Editor.reset();
    WizardForm = nullptr;
    Wizard.reset();
    MainForm = nullptr;
    Main.reset();
    SetPrompter(nullptr);
    return Result;
}
