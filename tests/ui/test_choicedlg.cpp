/*
 * Drives the two-answer question dialog through ShowChoice the way a user would. A zero-delay
 * timer fires inside the modal loop and lets a test act on the open dialog by clicks, keys or
 * closing it, then the returned answer and the flag are read. RunChoice is the one way into
 * ShowChoice; it checks that the act ran and that the dialog is hidden afterwards, and it rejects
 * a dialog left open so a broken case fails instead of hanging. The flag goes in as the
 * pre-checked answer and is changed only when the answer is confirmed, so Cancel, Escape and
 * closing keep it as it came.
 */
#include "ui/dialogs/choicedialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using TAct = std::function<void(TChoiceDlg&)>;

// Runs ShowChoice and, from inside its modal loop, Act on the open dialog.
// Should Act leave the dialog open, it is rejected so the test fails instead
// of hanging.
bool RunChoice(TChoiceDlg& Dlg, bool& Flag, const TAct& Act, const std::string& Prompt = "Which way?")
{
    // Both timers are parented to Scope, so any that have not fired yet are cancelled when Scope
    // is destroyed on return, and they can never run later with references into this finished
    // call.
    QObject Scope; // cancels the timers should ShowChoice return without them
    bool Acted = false;
    // A zero timeout fires only once an event loop runs, and here that is the dialog's modal loop
    // inside ShowChoice, so Act always meets a dialog that is already shown.
    QTimer::singleShot(0, &Scope, [&] {
        Acted = true;
        EXPECT_TRUE(Dlg.isVisible());
        Act(Dlg);
        // This check is queued behind Act, so it runs on a later pass of the modal loop; only a
        // dialog still waiting then counts as a failure, and rejecting it ends ShowChoice with a
        // false answer.
        QTimer::singleShot(0, &Scope, [&] {
            if (Dlg.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                Dlg.reject();
            }
        });
    });
    // Title, prompt and both answer texts are fixed so the tests can compare them; Flag picks the
    // answer that starts checked.
    const bool R = ShowChoice(&Dlg, "Set Origin", Prompt, "first answer", "second answer", Flag);
    EXPECT_TRUE(Acted);
    EXPECT_FALSE(Dlg.isVisible());
    return R;
}

// A key pressed where the keyboard is: unhandled keys travel up to the dialog.
void PressKey(TChoiceDlg& Dlg, int Key)
{
    // The event goes to the focused widget, as a real key would, so Return, Enter and Escape take
    // the user's route; a dialog with no focus gets the event itself.
    QWidget* Target = Dlg.focusWidget() ? Dlg.focusWidget() : &Dlg;
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(Target, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(Target, &Release);
}

} // namespace

TEST(ChoiceDlg, ShowsTheQuestionWithTheFirstAnswerFocused)
{
    TChoiceDlg Dlg;
    // True starts with the first answer checked and false with the second; OK without a change
    // leaves the flag as it came.
    for (bool FlagIn : { true, false }) {
        SCOPED_TRACE(FlagIn);
        bool Flag = FlagIn;
        const bool R = RunChoice(Dlg, Flag, [FlagIn](TChoiceDlg& D) {
            EXPECT_EQ(D.windowTitle(), QStringLiteral("Set Origin"));
            EXPECT_EQ(D.lblPrompt->text(), QStringLiteral("Which way?"));
            EXPECT_EQ(D.rbChoiceA->text(), QStringLiteral("first answer"));
            EXPECT_EQ(D.rbChoiceB->text(), QStringLiteral("second answer"));
            EXPECT_EQ(D.rbChoiceA->isChecked(), FlagIn);
            EXPECT_EQ(D.rbChoiceB->isChecked(), !FlagIn);
            // The keyboard starts on the first answer even when the second is checked.
            EXPECT_EQ(D.focusWidget(), D.rbChoiceA);
            EXPECT_TRUE(D.btnOk->isDefault());
            EXPECT_TRUE(D.isModal());
            D.btnOk->click();
        });
        EXPECT_TRUE(R);
        EXPECT_EQ(Flag, FlagIn);
    }
}

TEST(ChoiceDlg, AnswersAndCancels)
{
    struct TCase
    {
        const char* Name;
        bool FlagIn;
        TAct Act;
        bool Result;
        bool FlagOut;
    };
    // Each case gives the flag going in, what the user does, and the expected answer and flag out;
    // a switch before Cancel, Escape or closing shows that those replies drop the switch.
    const TCase Cases[] = {
        { "Enter confirms the pre-checked first answer", true,
            [](TChoiceDlg& D) { PressKey(D, Qt::Key_Return); }, true, true },
        { "Enter confirms the pre-checked second answer", false,
            [](TChoiceDlg& D) { PressKey(D, Qt::Key_Enter); }, true, false },
        { "second answer and OK", true,
            [](TChoiceDlg& D) {
                D.rbChoiceB->click();
                EXPECT_FALSE(D.rbChoiceA->isChecked());
                D.btnOk->click();
            },
            true, false },
        { "second answer and Enter", true,
            [](TChoiceDlg& D) {
                D.rbChoiceB->click();
                PressKey(D, Qt::Key_Return);
            },
            true, false },
        { "first answer and OK", false,
            [](TChoiceDlg& D) {
                D.rbChoiceA->click();
                D.btnOk->click();
            },
            true, true },
        { "Cancel after switching keeps the flag", true,
            [](TChoiceDlg& D) {
                D.rbChoiceB->click();
                D.btnCancel->click();
            },
            false, true },
        { "Escape keeps the flag", false,
            [](TChoiceDlg& D) {
                D.rbChoiceA->click();
                PressKey(D, Qt::Key_Escape);
            },
            false, false },
        { "closing the window keeps the flag", true,
            [](TChoiceDlg& D) {
                D.rbChoiceB->click();
                D.close();
            },
            false, true },
    };
    // One instance for every question, as in the program: nothing may carry over.
    TChoiceDlg Dlg;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        bool Flag = C.FlagIn;
        EXPECT_EQ(RunChoice(Dlg, Flag, C.Act), C.Result);
        EXPECT_EQ(Flag, C.FlagOut);
    }
}

TEST(ChoiceDlg, FormLayout)
{
    TChoiceDlg Dlg;
    // The size and positions are exact pixels, and an equal minimum and maximum size keeps the
    // dialog from being resized.
    EXPECT_EQ(Dlg.size(), QSize(371, 129));
    EXPECT_EQ(Dlg.minimumSize(), Dlg.maximumSize());
    EXPECT_FALSE(Dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Dlg.lblPrompt->geometry(), QRect(16, 16, 345, 13));
    EXPECT_EQ(Dlg.rbChoiceA->geometry(), QRect(16, 40, 345, 17));
    EXPECT_EQ(Dlg.rbChoiceB->geometry(), QRect(16, 64, 345, 17));
    EXPECT_EQ(Dlg.btnOk->geometry(), QRect(208, 96, 75, 25));
    EXPECT_EQ(Dlg.btnCancel->geometry(), QRect(288, 96, 75, 25));
    EXPECT_EQ(Dlg.btnOk->text(), QStringLiteral("&OK"));
    EXPECT_EQ(Dlg.btnCancel->text(), QStringLiteral("&Cancel"));
    // Tab goes first answer, second answer, OK, Cancel.
    EXPECT_EQ(Dlg.rbChoiceA->nextInFocusChain(), Dlg.rbChoiceB);
    EXPECT_EQ(Dlg.rbChoiceB->nextInFocusChain(), Dlg.btnOk);
    EXPECT_EQ(Dlg.btnOk->nextInFocusChain(), Dlg.btnCancel);
}

TEST(ChoiceDlg, LongPromptIsClippedNotWrapped)
{
    TChoiceDlg Dlg;
    const std::string Long = "Use the new coordinates to set the origin individually or to shift the whole "
                             "coordinate system along with both axis points and everything drawn on them";
    bool Flag = true;
    EXPECT_TRUE(RunChoice(
        Dlg, Flag,
        [&Long](TChoiceDlg& D) {
            // The prompt is wider than the 345-pixel label in the label's own font, yet the label
            // keeps the whole text, does not wrap and keeps its size, and so does the dialog.
            EXPECT_GT(D.lblPrompt->fontMetrics().horizontalAdvance(QString::fromStdString(Long)), 345);
            EXPECT_EQ(D.lblPrompt->text().toStdString(), Long);
            EXPECT_FALSE(D.lblPrompt->wordWrap());
            EXPECT_EQ(D.lblPrompt->size(), QSize(345, 13));
            EXPECT_EQ(D.size(), QSize(371, 129));
            D.btnOk->click();
        },
        Long));
}
