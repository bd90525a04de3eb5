/*
 * Builds the two-way choice dialog with fixed pixel geometry and no layout; the global ChoiceDlg
 * holds the shared instance. ShowChoice writes the texts, pre-checks one answer, centres the
 * dialog with CentreOverMainWindow and runs it modally. It reads the radio state back only when
 * the dialog is accepted. CentreOverMainWindow picks the area to centre on from the form's parent
 * window, a visible main window, the active window or the screen, in that order.
 */
#include "ui/dialogs/choicedialog.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

// Null until it is created; ShowChoice returns false for a null dialog.
TChoiceDlg* ChoiceDlg = nullptr;

TChoiceDlg::TChoiceDlg(QWidget* Parent)
    : QDialog(Parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("ChoiceDlg"));
    setWindowTitle(QStringLiteral("ChoiceDlg"));
    QFont FormFont(QStringLiteral("MS Sans Serif"));
    FormFont.setStyleHint(QFont::SansSerif);
    FormFont.setPixelSize(11);
    setFont(FormFont);
    // Together with the fixed-size window hint, the user cannot resize the dialog.
    setFixedSize(371, 129);

    // Fixed geometry, no layout: a long prompt must be cut at the label's
    // right edge instead of widening the dialog or wrapping.
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setGeometry(16, 16, 345, 13);
    lblPrompt->setWordWrap(false);
    lblPrompt->setTextFormat(Qt::PlainText);
    lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Siblings are exclusive by default, so exactly one answer is checked.
    rbChoiceA = new QRadioButton(this);
    rbChoiceA->setObjectName(QStringLiteral("rbChoiceA"));
    rbChoiceA->setGeometry(16, 40, 345, 17);
    rbChoiceB = new QRadioButton(this);
    rbChoiceB->setObjectName(QStringLiteral("rbChoiceB"));
    rbChoiceB->setGeometry(16, 64, 345, 17);

    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(208, 96, 75, 25);
    // Enter accepts the dialog while a radio button has focus.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(288, 96, 75, 25);
    // Escape rejects through QDialog itself, the same path as this button.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(rbChoiceA, rbChoiceB);
    setTabOrder(rbChoiceB, btnOk);
    setTabOrder(btnOk, btnCancel);
}

void CentreOverMainWindow(QWidget* Form)
{
    if (!Form)
        return;
    // The top-level window of the parent is used, not the parent widget itself.
    QWidget* Over = Form->parentWidget() ? Form->parentWidget()->window() : nullptr;
    if (!Over) {
        // The first visible QMainWindow other than Form wins.
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W != Form && W->isVisible() && qobject_cast<QMainWindow*>(W)) {
                Over = W;
                break;
            }
    }
    // Form's own active window is skipped, since centring it on itself would not move it.
    if (!Over && QApplication::activeWindow() != Form)
        Over = QApplication::activeWindow();
    QRect Area;
    if (Over)
        Area = Over->frameGeometry();
    else if (QScreen* Screen = Form->screen())
        Area = Screen->availableGeometry();
    // With no area found, the form stays where it is.
    if (!Area.isValid())
        return;
    // A shown form includes its frame in the size; a hidden one has no frame yet.
    const QSize Outer = Form->isVisible() ? Form->frameGeometry().size() : Form->size();
    // Example: area centre (640, 400) with a 371 by 129 form gives a top-left of (455, 336).
    Form->move(Area.center() - QPoint(Outer.width() / 2, Outer.height() / 2));
}

bool ShowChoice(TChoiceDlg* Dlg, const std::string& Caption, const std::string& Prompt,
    const std::string& AnswerA, const std::string& AnswerB, bool& FirstChosen)
{
    if (!Dlg)
        return false;
    Dlg->setWindowTitle(QString::fromStdString(Caption));
    Dlg->lblPrompt->setText(QString::fromStdString(Prompt));
    Dlg->rbChoiceA->setText(QString::fromStdString(AnswerA));
    Dlg->rbChoiceB->setText(QString::fromStdString(AnswerB));
    (FirstChosen ? Dlg->rbChoiceA : Dlg->rbChoiceB)->setChecked(true);
    // The keyboard starts on the first answer whichever one is checked.
    Dlg->rbChoiceA->setFocus(Qt::OtherFocusReason);
    CentreOverMainWindow(Dlg);
    // Cancel, Escape and closing the window all return something other than Accepted.
    if (Dlg->exec() != QDialog::Accepted)
        return false;
    FirstChosen = Dlg->rbChoiceA->isChecked();
    return true;
}
