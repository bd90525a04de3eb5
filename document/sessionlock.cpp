#include "document/sessionlock.h"

#include <QFileInfo>
#include <QLockFile>
#include <QString>

#include <algorithm>

std::string SessionLockTarget(const std::string& Session)
{
    const QFileInfo Info(QString::fromStdString(Session));
    const QString Canonical = Info.canonicalFilePath();
    return (Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical).toStdString();
}

TSessionLock::TSessionLock(const std::string& Session)
    : File(SessionLockTarget(Session))
    , Lockfile(std::make_unique<QLockFile>(QString::fromStdString(LockFileName())))
{
    // A window may hold its session's lock for days: age alone never makes
    // a lock stale, only a holder that is gone from this host.
    Lockfile->setStaleLockTime(0);
}

TSessionLock::~TSessionLock() = default;

bool TSessionLock::Lock(int WaitMs)
{
    if (IsHeld)
        return true;
    if (Lockfile->tryLock(std::max(0, WaitMs))) {
        IsHeld = true;
        return true;
    }
    // No lock can be made where no save can be made either: the save, not
    // the lock, then says why.
    return Lockfile->error() != QLockFile::LockFailedError;
}

void TSessionLock::Unlock()
{
    if (IsHeld)
        Lockfile->unlock();
    IsHeld = false;
}

bool TSessionLock::IsFor(const std::string& Session) const
{
    return SessionLockTarget(Session) == File;
}

std::string TSessionLock::LockFileName() const
{
    return File + ".lock";
}

std::string TSessionLock::Holder() const
{
    qint64 Pid = 0;
    QString Host, App;
    if (!Lockfile->getLockInfo(&Pid, &Host, &App))
        return "another program";
    std::string Text = App.isEmpty() ? std::string("a program") : App.toStdString();
    Text += " (process " + std::to_string(Pid);
    if (!Host.isEmpty())
        Text += " on host " + Host.toStdString();
    return Text + ")";
}

std::string TSessionLock::InUse() const
{
    return File + " is in use by " + Holder() + " (lock file " + LockFileName() + ")";
}
