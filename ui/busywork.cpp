#include "busywork.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <exception>
#include <memory>

void RunBusy(QWidget* Owner, const QString& Text, const std::function<void()>& Work)
{
    std::exception_ptr Error;
    std::unique_ptr<QThread> Thread(QThread::create([&] {
        try {
            Work();
        } catch (...) {
            Error = std::current_exception();
        }
    }));
    QEventLoop Loop;
    QObject::connect(Thread.get(), &QThread::finished, &Loop, &QEventLoop::quit);

    QProgressDialog Busy(Text, QString(), 0, 0, Owner);
    Busy.setObjectName(QStringLiteral("BusyIndicator"));
    Busy.setWindowTitle(QApplication::applicationDisplayName());
    Busy.setWindowModality(Qt::WindowModal);
    Busy.setCancelButton(nullptr);
    Busy.setMinimumDuration(400);
    Busy.setValue(0);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    Thread->start();
    if (!Thread->isFinished())
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    Thread->wait();
    QApplication::restoreOverrideCursor();
    Busy.reset();
    if (Error)
        std::rethrow_exception(Error);
}
