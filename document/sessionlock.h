#pragma once
// A session's lock for the time a program reads it, changes it and writes it
// back, so that two writers never both start from the same old file and one
// silently drops what the other added. The lock is a file beside the session,
// "<session>.lock" (QLockFile), holding the process id, the host and the
// program's name of its holder. A lock whose holder is gone (a killed
// program on this host) is taken over; one held on another host stays until
// its holder lets go, or until someone removes the lock file by hand.
//
// A session reached through a symbolic link is locked where the link points:
// that is the file a save replaces.

#include <memory>
#include <string>

class QLockFile;

class TSessionLock
{
public:
    explicit TSessionLock(const std::string& Session);
    ~TSessionLock();
    TSessionLock(const TSessionLock&) = delete;
    TSessionLock& operator=(const TSessionLock&) = delete;

    // Takes the lock, trying for up to WaitMs milliseconds (0: once). True
    // when held, and also when no lock can be made there at all (a folder
    // the program may not write to, where no save can happen either). False
    // when another holds it; InUse() then says who.
    bool Lock(int WaitMs);
    bool Held() const { return IsHeld; }
    void Unlock();

    // Whether this lock is for the same file as Session.
    bool IsFor(const std::string& Session) const;
    // The session file as locked (links resolved, made absolute), and the lock file.
    const std::string& Session() const { return File; }
    std::string LockFileName() const;
    // "curvegleaner-cli (process 1234 on host h)"; what is known of the holder.
    std::string Holder() const;
    // "<session> is in use by <holder> (lock file <name>)".
    std::string InUse() const;

private:
    std::string File;
    std::unique_ptr<QLockFile> Lockfile;
    bool IsHeld = false;
};

// The file a lock for Session is about: links resolved when it exists, made absolute.
std::string SessionLockTarget(const std::string& Session);
