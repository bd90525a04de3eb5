// The running program's prompter: Qt's boxes and dialogs, answered here by a
// timer that works the modal dialog as a user would.

#include "ui/dialogs/choicedialog.h"
#include "ui/qtprompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs Work on the modal dialog of type T as soon as it is open. The timer
// only fires inside the dialog's own event loop, so nothing waits if the
// dialog never opens.
template <class T> void WhenOpen(std::function<void(T*)> Work)
{
    // Polls every 10 ms: qobject_cast gives null while no modal widget is active or the active one
    // is of another type, so the timer keeps waiting until a T appears, then runs Work once.
    auto* Timer = new QTimer;
    Timer->setInterval(10);
    // Timer and Work are captured by value, so Work outlives this function; whatever Work captures
    // by reference must stay alive until the dialog opened by the caller's next call has run it.
    QObject::connect(Timer, &QTimer::timeout, [Timer, Work] {
        if (auto* D = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopping before Work keeps a later timeout from running Work a second time while
            // Work is still driving the dialog; deleteLater defers the delete until control is
            // back in an event loop, so the running lambda is not destroyed under itself.
            Timer->stop();
            Timer->deleteLater();
            Work(D);
        }
    });
    Timer->start();
}

// One row of the table: the prompter's kind and buttons go in; the icon and standard buttons the
// box must show, the button the simulated user presses and the result MessageBox must return are
// expected.
struct TBoxCase
{
    TMsgKind Kind;
    TMsgButtons Buttons;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Shown;
    QMessageBox::StandardButton Click; // NoButton: closed with Escape
    TModalResult Result;
};

class QtMessageBoxTest : public ::testing::TestWithParam<TBoxCase>
{
};

// Seen proves the box really opened. If MessageBox returned without a modal QMessageBox, Work
// never ran and Seen stays false.
TEST_P(QtMessageBoxTest, ShowsKindAndButtonsAndReturnsThePressedOne)
{
    const TBoxCase C = GetParam();
    TQtPrompter P;
    bool Seen = false;
    WhenOpen<QMessageBox>([&](QMessageBox* Box) {
        Seen = true;
        EXPECT_EQ(Box->windowTitle(), "Caption");
        EXPECT_EQ(Box->text(), "Text");
        EXPECT_EQ(Box->icon(), C.Icon);
        EXPECT_EQ(Box->standardButtons(), C.Shown);
        // reject() stands for Escape; the third case expects it to give TModalResult::Cancel.
        if (C.Click == QMessageBox::NoButton)
            Box->reject();
        else
            Box->button(C.Click)->click();
    });
    // MessageBox blocks in the box's own event loop, and the timer set up above fires inside it.
    EXPECT_EQ(P.MessageBox("Caption", "Text", C.Kind, C.Buttons), C.Result);
    EXPECT_TRUE(Seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtMessageBoxTest,
    ::testing::Values(TBoxCase { TMsgKind::Error, mbOK, QMessageBox::Critical, QMessageBox::Ok,
                          QMessageBox::Ok, TModalResult::OK },
        TBoxCase { TMsgKind::Confirmation, mbYes | mbNo | mbCancel, QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, TModalResult::No },
        TBoxCase { TMsgKind::Confirmation, mbYes | mbNo | mbCancel, QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton,
            TModalResult::Cancel },
        TBoxCase { TMsgKind::Warning, mbAbort | mbIgnore, QMessageBox::Warning,
            QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Ignore, TModalResult::Ignore },
        TBoxCase { TMsgKind::Information, mbRetry | mbCancel, QMessageBox::Information,
            QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, TModalResult::Retry },
        // A changed document about to go: buttons that say what they do.
        TBoxCase { TMsgKind::Confirmation, mbSave | mbDiscard | mbCancel, QMessageBox::Question,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
            TModalResult::Save },
        TBoxCase { TMsgKind::Confirmation, mbSave | mbDiscard | mbCancel, QMessageBox::Question,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Discard,
            TModalResult::Discard }));

TEST(QtPrompterTest, InputQueryOffersTheDefaultAndReturnsTheText)
{
    TQtPrompter P;
    std::string Value = "0";
    // The "0" held in Value must appear as the field's prefilled text; "2.5" typed there must come
    // back in Value.
    WhenOpen<QInputDialog>([](QInputDialog* D) {
        EXPECT_EQ(D->windowTitle(), "Define X axis");
        EXPECT_EQ(D->labelText(), "Value of the point you clicked:");
        EXPECT_EQ(D->textValue(), "0");
        D->setTextValue("2.5");
        D->accept();
    });
    EXPECT_TRUE(P.InputQuery("Define X axis", "Value of the point you clicked:", Value));
    EXPECT_EQ(Value, "2.5");

    // Rejected after the field was changed to "ignored": InputQuery returns false and Value keeps
    // "2.5".
    WhenOpen<QInputDialog>([](QInputDialog* D) {
        D->setTextValue("ignored");
        D->reject();
    });
    EXPECT_FALSE(P.InputQuery("Define X axis", "Value:", Value));
    EXPECT_EQ(Value, "2.5");
}

// Two values in one small dialog: prefilled, Enter in a field accepts, Escape
// cancels and leaves both values as they were.
TEST(QtPrompterTest, InputPairAsksTwoValuesInOneDialog)
{
    TQtPrompter P;
    std::string X = "0", Y = "1,5";
    // Key sends a press and a release straight to the given widget, without going through keyboard
    // focus.
    auto Key = [](QWidget* W, int K) {
        QKeyEvent Press(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(W, &Press);
        QKeyEvent Release(QEvent::KeyRelease, K, Qt::NoModifier);
        QApplication::sendEvent(W, &Release);
    };
    WhenOpen<QDialog>([&](QDialog* D) {
        EXPECT_EQ(D->windowTitle(), "Define origin");
        // The two fields are found by object name, so renaming ebValueA or ebValueB in the dialog
        // breaks this test.
        auto* A = D->findChild<QLineEdit*>("ebValueA");
        auto* B = D->findChild<QLineEdit*>("ebValueB");
        ASSERT_TRUE(A && B);
        EXPECT_EQ(A->text(), "0");
        // "1,5" comes back unchanged, so the prefilled texts are passed through as strings, not
        // parsed as numbers.
        EXPECT_EQ(B->text(), "1,5");
        A->setText("1890");
        B->setText("-2");
        Key(B, Qt::Key_Return);
    });
    EXPECT_TRUE(P.InputPair("Define origin", "Values of the point you clicked:", "x:", X, "y:", Y));
    EXPECT_EQ(X, "1890");
    EXPECT_EQ(Y, "-2");

    WhenOpen<QDialog>([&](QDialog* D) {
        D->findChild<QLineEdit*>("ebValueA")->setText("changed");
        Key(D->findChild<QLineEdit*>("ebValueA"), Qt::Key_Escape);
    });
    // Escape cancels: InputPair returns false, and X and Y keep "1890" and "-2" even though field
    // A was changed.
    EXPECT_FALSE(P.InputPair("Define origin", "Values:", "x:", X, "y:", Y));
    EXPECT_EQ(X, "1890");
    EXPECT_EQ(Y, "-2");
}

TEST(QtPrompterTest, FileDialogHonoursTheRequest)
{
    QTemporaryDir Dir;
    TQtPrompter P;
    TFileDialogRequest R;
    R.Kind = TFileDialogRequest::TKind::Save;
    R.Title = "Save Data Session";
    R.Filter = "Comma (*.csv);;Tab (*.txt);;Session (*.phs)";
    // FilterIndex counts from 1: 2 selects the second filter, "Tab (*.txt)"; after "Session
    // (*.phs)", the third, is chosen, R.FilterIndex must read 3.
    R.FilterIndex = 2;
    R.InitialDir = Dir.path().toStdString();
    R.FileName = "proposed.txt";
    R.DefaultExt = "phs";
    // false must show up as QFileDialog::DontConfirmOverwrite.
    R.OverwritePrompt = false;
    WhenOpen<QFileDialog>([&](QFileDialog* D) {
        EXPECT_EQ(D->windowTitle(), "Save Data Session");
        EXPECT_EQ(D->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(D->nameFilters().size(), 3);
        EXPECT_EQ(D->selectedNameFilter(), "Tab (*.txt)");
        // Canonical paths, so that two spellings of the same temporary folder still compare equal.
        EXPECT_EQ(QDir(D->directory()).canonicalPath(), QDir(Dir.path()).canonicalPath());
        EXPECT_EQ(D->defaultSuffix(), "phs");
        EXPECT_TRUE(D->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(D->testOption(QFileDialog::DontUseNativeDialog));
        D->selectNameFilter("Session (*.phs)");
        // "result" has no suffix, so the default suffix "phs" makes the answer result.phs inside
        // Dir.
        D->selectFile("result");
        static_cast<QDialog*>(D)->accept(); // QFileDialog's own accept is protected
    });
    ASSERT_TRUE(P.FileDialog(R));
    EXPECT_EQ(QDir(QFileInfo(QString::fromStdString(R.FileName)).path()).canonicalPath(),
        QDir(Dir.path()).canonicalPath());
    EXPECT_EQ(QFileInfo(QString::fromStdString(R.FileName)).fileName(), "result.phs");
    EXPECT_EQ(R.FilterIndex, 3);

    // Cancel leaves the request's answer as it was.
    const std::string Before = R.FileName;
    // A rejected dialog makes FileDialog return false and leaves R.FileName as the earlier answer.
    WhenOpen<QFileDialog>([](QFileDialog* D) { D->reject(); });
    EXPECT_FALSE(P.FileDialog(R));
    EXPECT_EQ(R.FileName, Before);
}

TEST(QtPrompterTest, ChoiceGoesThroughTheChoiceDialog)
{
    TQtPrompter P;
    bool First = true;
    // First starts true, so the first radio button, "Move", is checked; choosing the second must
    // set First to false.
    WhenOpen<TChoiceDlg>([](TChoiceDlg* D) {
        EXPECT_EQ(D->windowTitle(), "Origin");
        EXPECT_EQ(D->rbChoiceA->text(), "Move");
        EXPECT_TRUE(D->rbChoiceA->isChecked());
        D->rbChoiceB->setChecked(true);
        D->accept();
    });
    EXPECT_TRUE(P.Choice("Origin", "How?", "Move", "Keep", First));
    EXPECT_FALSE(First);
}

} // namespace
