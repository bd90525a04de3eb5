/*
 * Writes a file through a temporary beside it and a rename, so the target is replaced whole or not
 * at all. OpenTempFile resolves the target, following a symbolic link when the policy is Follow,
 * creates ".<name>.cg-tmp-<pid>-<random>" in the same folder with O_EXCL, locks it and copies the
 * old permissions. The caller writes, then calls CommitTempFile through the FILE,
 * CommitTempFileByName after closing, or DiscardTempFile. Both commits sync, rename and then sweep
 * leftovers of earlier saves with RemoveStaleTempFiles, which spares files of running processes
 * and locked files. The link policy is one atomic shared by every call in the process.
 */
#include "core/savefile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* TempTag = ".cg-tmp-";
// Room for the tag, a process id and the random part within a file name of
// at most 255 bytes.
constexpr size_t MaxNamePart = 200;

// A name without a slash lies in "."; "/x" gives the folder "/"; a path ending in a slash gives an
// empty Name, which OpenTempFile rejects.
void SplitPath(const std::string& Path, std::string& Folder, std::string& Name)
{
    const size_t Slash = Path.find_last_of('/');
    if (Slash == std::string::npos) {
        Folder = ".";
        Name = Path;
    } else {
        Folder = Slash == 0 ? "/" : Path.substr(0, Slash);
        Name = Path.substr(Slash + 1);
    }
}

std::string Join(const std::string& Folder, const std::string& Name)
{
    // Avoids "//x" when the folder is the root.
    return Folder == "/" ? "/" + Name : Folder + "/" + Name;
}

// One value for the whole process, so setting it affects saves in other threads as well.
std::atomic<TLinkPolicy> Links { TLinkPolicy::Follow };

bool IsLink(const std::string& Path)
{
    struct stat St;
    // lstat looks at the link itself rather than what it points to.
    return lstat(Path.c_str(), &St) == 0 && S_ISLNK(St.st_mode);
}

// The file a save of Path writes: through symbolic links when they are
// followed, so a link stays a link to the new file.
std::string Resolved(const std::string& Path)
{
    if (Links == TLinkPolicy::Follow && IsLink(Path)) {
        char Buffer[PATH_MAX];
        // When realpath fails, the path is returned unchanged.
        if (realpath(Path.c_str(), Buffer))
            return Buffer;
    }
    return Path;
}

bool ProcessAlive(long Pid)
{
    // Only positive pids that fit a pid_t are checked, since kill with 0 or a negative pid
    // addresses process groups.
    if (Pid <= 0 || Pid > INT_MAX)
        return false;
    // Signal 0 only tests for the process; EPERM means it exists under another user.
    return kill(pid_t(Pid), 0) == 0 || errno == EPERM;
}

constexpr const char* RandomDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t RandomLength = 8;

std::string RandomPart()
{
    static std::random_device Device;
    std::string S;
    for (size_t i = 0; i < RandomLength; ++i)
        S += RandomDigits[Device() % 36];
    return S;
}

void Close(TTempFile& Temp)
{
    // fclose also closes the descriptor, so only one of the two is closed.
    if (Temp.File)
        std::fclose(Temp.File);
    else if (Temp.Fd >= 0)
        close(Temp.Fd);
    Temp.File = nullptr;
    Temp.Fd = -1;
}

} // namespace

void SetLinkPolicy(TLinkPolicy Policy)
{
    Links = Policy;
}

TLinkPolicy LinkPolicy()
{
    return Links;
}

std::string TempFilePrefix(const std::string& Target)
{
    std::string Folder, Name;
    // Built from the resolved name, so saves through a link and to its target share one prefix;
    // long names are cut to MaxNamePart.
    SplitPath(Resolved(Target), Folder, Name);
    return "." + Name.substr(0, MaxNamePart) + TempTag;
}

bool OpenTempFile(const std::string& Target, TTempFile& Temp, std::string& Reason)
{
    // Cleared first so that nothing from an earlier use is left in Temp.
    Temp = TTempFile();
    Temp.Target = Resolved(Target);
    struct stat Old;
    // Under Refuse the link itself is looked at, never what it points to.
    const bool Exists
        = (Links == TLinkPolicy::Refuse ? lstat(Temp.Target.c_str(), &Old) : stat(Temp.Target.c_str(), &Old))
        == 0;
    // S_ISLNK can only be true when lstat was used, so only Refuse rejects a link here.
    if (Exists && S_ISLNK(Old.st_mode)) {
        Reason = "Is a symbolic link";
        return false;
    }
    if (Exists && !S_ISREG(Old.st_mode)) {
        Reason = "Is not a regular file";
        return false;
    }
    std::string Folder, Name;
    SplitPath(Temp.Target, Folder, Name);
    // A path ending in a slash names no file.
    if (Name.empty()) {
        Reason = "Is not a regular file";
        return false;
    }
    // The pid in the name lets RemoveStaleTempFiles tell whether its writer may still run.
    const std::string Prefix = TempFilePrefix(Temp.Target) + std::to_string(long(getpid())) + "-";
    for (int Attempt = 0;; ++Attempt) {
        Temp.Path = Join(Folder, Prefix + RandomPart());
        // O_EXCL never reuses an existing file; a name taken by another file is retried with a new
        // random part, 101 tries in all.
        Temp.Fd = open(Temp.Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Temp.Fd >= 0)
            break;
        if (errno != EEXIST || Attempt >= 100) {
            Reason = std::strerror(errno);
            return false;
        }
    }
    // Held until the file is closed: another instance must not take it for
    // the remains of a killed save.
    (void)flock(Temp.Fd, LOCK_EX | LOCK_NB);
    // A replaced file keeps its permissions.
    if (Exists)
        (void)fchmod(Temp.Fd, Old.st_mode & 07777);
    // On failure File is null, so DiscardTempFile closes the descriptor and removes the file.
    Temp.File = fdopen(Temp.Fd, "w+b");
    if (!Temp.File) {
        Reason = std::strerror(errno);
        DiscardTempFile(Temp);
        return false;
    }
    return true;
}

bool CommitTempFile(TTempFile& Temp, std::string& Reason)
{
    // Data still buffered in the FILE must reach the descriptor before fsync.
    bool Ok = Temp.File && std::fflush(Temp.File) == 0 && !std::ferror(Temp.File);
    // EINVAL and EROFS from fsync are treated as success rather than failing the save.
    if (Ok && fsync(Temp.Fd) != 0 && errno != EINVAL && errno != EROFS)
        Ok = false;
    if (!Ok)
        Reason = std::strerror(errno ? errno : EIO);
    // Closed even after a failure; a close error replaces the reason only when nothing failed
    // before, so the first reason is kept.
    if (Temp.File && std::fclose(Temp.File) != 0 && Ok) {
        Ok = false;
        Reason = std::strerror(errno);
    }
    Temp.File = nullptr;
    Temp.Fd = -1;
    // Renamed only after the data is synced; the temporary lies in the target's folder, so the
    // rename replaces the target in one step.
    if (Ok && std::rename(Temp.Path.c_str(), Temp.Target.c_str()) != 0) {
        Ok = false;
        Reason = std::strerror(errno);
    }
    if (!Ok) {
        // On failure the target is left as it was and the temporary is removed.
        unlink(Temp.Path.c_str());
        return false;
    }
    RemoveStaleTempFiles(Temp.Target);
    return true;
}

bool CommitTempFileByName(TTempFile& Temp, std::string& Reason)
{
    Close(Temp);
    // Closed first, then reopened by name read-only for fsync; O_NOFOLLOW keeps a link at that
    // name from being followed.
    const int Fd = open(Temp.Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool Ok = Fd >= 0 && (fsync(Fd) == 0 || errno == EINVAL || errno == EROFS);
    if (!Ok)
        Reason = std::strerror(errno);
    if (Fd >= 0)
        close(Fd);
    if (Ok && std::rename(Temp.Path.c_str(), Temp.Target.c_str()) != 0) {
        Ok = false;
        Reason = std::strerror(errno);
    }
    if (!Ok) {
        unlink(Temp.Path.c_str());
        // Path is cleared so a later DiscardTempFile cannot remove a file that took the name
        // since.
        Temp.Path.clear();
        return false;
    }
    Temp.Path.clear();
    RemoveStaleTempFiles(Temp.Target);
    return true;
}

void DiscardTempFile(TTempFile& Temp)
{
    Close(Temp);
    if (!Temp.Path.empty())
        unlink(Temp.Path.c_str());
    // A second call must not remove a file that took the name since.
    Temp.Path.clear();
}

int RemoveStaleTempFiles(const std::string& Target)
{
    std::string Folder, Name;
    SplitPath(Resolved(Target), Folder, Name);
    // TempFilePrefix resolves the target itself, matching the prefix OpenTempFile used.
    const std::string Prefix = TempFilePrefix(Target);
    DIR* D = opendir(Folder.c_str());
    if (!D)
        return 0;
    int Removed = 0;
    while (const dirent* E = readdir(D)) {
        const std::string Entry = E->d_name;
        if (Entry.compare(0, Prefix.size(), Prefix) != 0)
            continue;
        // "<pid>-<random>" after the prefix, exactly as OpenTempFile makes it.
        const std::string Rest = Entry.substr(Prefix.size());
        const size_t Dash = Rest.find('-');
        // The pid is 1 to 10 digits and the rest exactly RandomLength random digits; anything else
        // is not one of these temporaries and is left alone.
        if (Dash == 0 || Dash == std::string::npos || Dash > 10
            || Rest.find_first_not_of("0123456789") != Dash || Rest.size() != Dash + 1 + RandomLength
            || Rest.find_first_not_of(RandomDigits, Dash + 1) != std::string::npos)
            continue;
        const long Pid = std::strtol(Rest.substr(0, Dash).c_str(), nullptr, 10);
        // The process's own files are not spared by pid; its saves still writing are kept by their
        // lock below.
        if (Pid != long(getpid()) && ProcessAlive(Pid))
            continue; // a save that may still run
        const std::string Path = Join(Folder, Entry);
        // O_NOFOLLOW skips links and O_NONBLOCK keeps a FIFO of that name from blocking the open.
        const int Fd = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (Fd < 0)
            continue;
        struct stat St;
        // Locked: a save still writing it.
        const bool Stale = fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && flock(Fd, LOCK_EX | LOCK_NB) == 0;
        if (Stale && unlink(Path.c_str()) == 0)
            ++Removed;
        // Closing releases the lock taken for the check.
        close(Fd);
    }
    closedir(D);
    return Removed;
}
