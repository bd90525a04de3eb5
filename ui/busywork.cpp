/*
 * Runs caller-supplied work on a QThread while the calling thread spins a local QEventLoop, so the
 * window keeps painting. A QProgressDialog modal to the window serves as the indicator. RunBusy
 * and RunBusyCancellable share RunWithIndicator, which turns a Cancel press into an atomic flag.
 * RunWithProgress adds a permille value that the work thread writes and a timer copies into the
 * dialog. Each path catches the work's exception on its thread, waits for the thread, restores the
 * override cursor and then rethrows on the caller's thread.
 */
#include "ui/busywork.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// Read when each dialog is built, so a change affects only later calls.
int IndicatorDelay = 400;

// Runs Work with the indicator; Cancel, when given, gets a button that sets it.
void RunWithIndicator(
    QWidget* Owner, const QString& Text, const std::function<void()>& Work, std::atomic<bool>* Cancel)
{
    // Written by the work thread and read only after Thread->wait(), which orders the two
    // accesses.
    std::exception_ptr Error;
    // The lambda captures locals by reference; this is valid because the function waits for the
    // thread before any of them is destroyed.
    std::unique_ptr<QThread> Thread(QThread::create([&] {
        try {
            Work();
        } catch (...) {
            Error = std::current_exception();
        }
    }));
    QEventLoop Loop;
    // The finished signal reaches the loop queued, ending whichever exec below is running.
    QObject::connect(Thread.get(), &QThread::finished, &Loop, &QEventLoop::quit);

    // A range of 0 to 0 gives a busy bar with no fraction.
    QProgressDialog Busy(Text, QString(), 0, 0, Owner);
    Busy.setObjectName(QStringLiteral("BusyIndicator"));
    Busy.setWindowTitle(QApplication::applicationDisplayName());
    Busy.setWindowModality(Qt::WindowModal);
    if (Cancel) {
        Busy.setCancelButtonText(QObject::tr("Cancel"));
        QObject::connect(&Busy, &QProgressDialog::canceled, [Cancel] { *Cancel = true; });
        // Without these the dialog could reset and close itself, and the flag would still have to
        // be read after the work ends.
        Busy.setAutoReset(false);
        Busy.setAutoClose(false);
    } else {
        Busy.setCancelButton(nullptr);
    }
    // The dialog appears only after this delay; the setValue(0) below starts that countdown.
    Busy.setMinimumDuration(IndicatorDelay);
    Busy.setValue(0);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    Thread->start();
    if (Cancel) {
        // The user's presses reach the Cancel button only once the indicator
        // shows, modal to the window: until then none is let through, so
        // nothing else starts meanwhile.
        QTimer Shown;
        Shown.setSingleShot(true);
        QObject::connect(&Shown, &QTimer::timeout, &Loop, &QEventLoop::quit);
        // The user-input-free wait lasts at most this long; if the work is still running, the
        // indicator is shown and input is let through to its button.
        Shown.start(400);
        if (!Thread->isFinished())
            Loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!Thread->isFinished()) {
            Busy.show();
            Loop.exec();
        }
    } else if (!Thread->isFinished()) {
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The thread is joined before the captured locals go out of scope.
    Thread->wait();
    QApplication::restoreOverrideCursor();
    Busy.reset();
    // After a cancel, whatever the work threw is dropped.
    if (Error && !(Cancel && *Cancel))
        std::rethrow_exception(Error);
}

} // namespace

void SetBusyIndicatorDelay(int Milliseconds)
{
    IndicatorDelay = Milliseconds;
}

void RunBusy(QWidget* Owner, const QString& Text, const std::function<void()>& Work)
{
    RunWithIndicator(Owner, Text, Work, nullptr);
}

bool RunBusyCancellable(
    QWidget* Owner, const QString& Text, const std::function<void(const std::atomic<bool>& Cancel)>& Work)
{
    std::atomic<bool> Cancel { false };
    RunWithIndicator(
        Owner, Text, [&] { Work(Cancel); }, &Cancel);
    // Returns false once Cancel was pressed, even if the work ran to its end anyway.
    return !Cancel;
}

bool RunWithProgress(QWidget* Owner, const QString& Text, const QString& ObjectName,
    const std::function<void(const std::function<bool(double)>& Progress)>& Work)
{
    // The work's thread only writes these; the window's reads them.
    std::atomic<int> Permille { 0 };
    std::atomic<bool> Cancelled { false };
    std::exception_ptr Error;
    std::unique_ptr<QThread> Thread(QThread::create([&] {
        try {
            Work([&](double Fraction) {
                // Example: 0.4567 becomes 456.7 and rounds to 457; 1.3 clamps to 1000.
                Permille = int(std::lround(1000.0 * std::clamp(Fraction, 0.0, 1.0)));
                return !Cancelled.load();
            });
        } catch (...) {
            Error = std::current_exception();
        }
    }));
    QEventLoop Loop;
    QObject::connect(Thread.get(), &QThread::finished, &Loop, &QEventLoop::quit);

    // The range 0 to 1000 matches the permille scale written above.
    QProgressDialog Dialog(Text, QStringLiteral("Cancel"), 0, 1000, Owner);
    Dialog.setObjectName(ObjectName);
    Dialog.setWindowTitle(QApplication::applicationDisplayName());
    Dialog.setWindowModality(Qt::WindowModal);
    Dialog.setAutoReset(false);
    Dialog.setAutoClose(false);
    Dialog.setMinimumDuration(IndicatorDelay);
    Dialog.setValue(0);
    QObject::connect(&Dialog, &QProgressDialog::canceled, [&] { Cancelled = true; });
    // Taken before the dialog can become active, so focus can be handed back afterwards.
    QWidget* Active = QApplication::activeWindow();
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        // Once cancelled, the bar stays where it was.
        if (!Dialog.wasCanceled())
            Dialog.setValue(Permille.load());
    });
    Poll.start(50);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    Thread->start();
    // User input reaches the Cancel button; the dialog, modal to the
    // window, keeps it from the window itself.
    if (!Thread->isFinished())
        Loop.exec();
    Thread->wait();
    Poll.stop();
    QApplication::restoreOverrideCursor();
    Dialog.reset();
    Dialog.hide();
    // The window the user worked in gets the keys again (its shortcuts).
    if (Active) {
        Active->activateWindow();
        // Lets the activation take effect without accepting new key presses.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Unlike RunBusyCancellable, an exception is rethrown even after a cancel.
    if (Error)
        std::rethrow_exception(Error);
    return !Cancelled.load();
}
