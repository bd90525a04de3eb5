// Saves write a temporary file beside their target, named for it, and a
// successful save removes what killed saves of the same target left behind,
// but never the file of a save still running in another process.

#include "core/savefile.h"
#include "document/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uint16_t WriteMode = StgMode(stgWrite, stgShareExclusive, stgCreate);

class SaveFileTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;

    std::string Path(const char* Name) const { return Dir.filePath(Name).toStdString(); }
    QStringList Entries() const
    {
        return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A session-like file saved through the storage layer.
    void Save(const std::string& Target, const std::string& Text = "new")
    {
        TStorage Root(Target, WriteMode);
        TStgStream S("Content", Root, WriteMode);
        S.Write(Text.data(), Text.size());
        S.Close();
        Root.Commit();
    }
    // A save of Target in another process that is killed half way: its
    // temporary file stays behind, its process is gone.
    std::string KilledSave(const std::string& Target)
    {
        int Pipe[2];
        EXPECT_EQ(pipe(Pipe), 0);
        const pid_t Child = fork();
        if (Child == 0) {
            TTempFile Temp;
            std::string Reason;
            if (!OpenTempFile(Target, Temp, Reason))
                _exit(3);
            std::fputs(std::string(100000, 'x').c_str(), Temp.File);
            std::fflush(Temp.File);
            (void)!write(Pipe[1], Temp.Path.data(), Temp.Path.size());
            close(Pipe[1]);
            raise(SIGKILL);
        }
        close(Pipe[1]);
        char Buffer[4096];
        const ssize_t N = read(Pipe[0], Buffer, sizeof Buffer);
        close(Pipe[0]);
        int Status = 0;
        EXPECT_EQ(waitpid(Child, &Status, 0), Child);
        EXPECT_TRUE(WIFSIGNALED(Status));
        return N > 0 ? std::string(Buffer, size_t(N)) : std::string();
    }
};

TEST_F(SaveFileTest, TheTemporaryFileIsNamedForItsTargetAndGoesWithTheSave)
{
    const std::string Target = Path("plot.phs");
    {
        TStorage Root(Target, WriteMode);
        const QStringList During = Entries();
        ASSERT_EQ(During.size(), 1);
        const QRegularExpression Pattern(QString("^\\.plot\\.phs\\.cg-tmp-%1-[0-9a-z]{8}$").arg(getpid()));
        EXPECT_TRUE(Pattern.match(During[0]).hasMatch()) << During[0].toStdString();
        Root.Commit();
    }
    EXPECT_EQ(Entries(), QStringList { "plot.phs" });
    // Failed: no file at all.
    {
        TStorage Root(Path("other.phs"), WriteMode);
    }
    EXPECT_EQ(Entries(), QStringList { "plot.phs" });
}

TEST_F(SaveFileTest, ASuccessfulSaveRemovesWhatKilledSavesOfItsTargetLeft)
{
    const std::string Target = Path("plot.phs");
    Save(Target, "first");
    const std::string Left1 = KilledSave(Target);
    const std::string Left2 = KilledSave(Target);
    // Another target's leftovers and files that only look alike stay.
    const std::string OtherLeft = KilledSave(Path("other.phs"));
    for (const char* Name : { ".plot.phs.cg-tmp-abc-12345678", ".plot.phs.cg-tmp-", "plot.phs.bak",
             ".plot.phs.cg-tmp-99999999999999999999-x", ".plot.phs.cg-tmp-1" }) {
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Left1)));
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Left2)));
    const qsizetype Before = Entries().size();

    Save(Target, "second");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Left1)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Left2)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(OtherLeft)));
    EXPECT_EQ(Entries().size(), Before - 2);
    for (const char* Name : { ".plot.phs.cg-tmp-abc-12345678", ".plot.phs.cg-tmp-", "plot.phs.bak",
             ".plot.phs.cg-tmp-99999999999999999999-x", ".plot.phs.cg-tmp-1" })
        EXPECT_TRUE(QFileInfo::exists(Dir.filePath(Name))) << Name;

    // A failed save removes nothing.
    const std::string Left3 = KilledSave(Target);
    {
        TStorage Root(Target, WriteMode);
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Left3)));
}

// Another instance saving the same file right now: its process lives and
// holds the file locked, so a save here leaves it alone.
TEST_F(SaveFileTest, ASaveStillRunningElsewhereKeepsItsFile)
{
    const std::string Target = Path("plot.phs");
    int ToChild[2], FromChild[2];
    ASSERT_EQ(pipe(ToChild), 0);
    ASSERT_EQ(pipe(FromChild), 0);
    const pid_t Child = fork();
    if (Child == 0) {
        TTempFile Temp;
        std::string Reason;
        if (!OpenTempFile(Target, Temp, Reason))
            _exit(3);
        std::fputs("half a session", Temp.File);
        std::fflush(Temp.File);
        (void)!write(FromChild[1], Temp.Path.data(), Temp.Path.size());
        char Go;
        (void)!read(ToChild[0], &Go, 1);
        _exit(CommitTempFile(Temp, Reason) ? 0 : 4);
    }
    char Buffer[4096];
    const ssize_t N = read(FromChild[0], Buffer, sizeof Buffer);
    ASSERT_GT(N, 0);
    const std::string Running(Buffer, size_t(N));

    Save(Target, "mine");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Running)));

    // It finishes, and its file replaces ours, as the last save wins.
    ASSERT_EQ(write(ToChild[1], "g", 1), 1);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    EXPECT_EQ(Entries(), QStringList { "plot.phs" });
    QFile F(QString::fromStdString(Target));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), "half a session");
}

TEST_F(SaveFileTest, AReplacedFileKeepsItsPermissionsAndALinkStaysALink)
{
    const std::string Target = Path("plot.phs");
    Save(Target);
    ASSERT_EQ(chmod(Target.c_str(), 0640), 0);
    Save(Target);
    struct stat St;
    ASSERT_EQ(stat(Target.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0640u);

    const std::string Link = Path("link.phs");
    ASSERT_EQ(symlink(Target.c_str(), Link.c_str()), 0);
    Save(Link, "through the link");
    ASSERT_EQ(lstat(Link.c_str(), &St), 0);
    EXPECT_TRUE(S_ISLNK(St.st_mode));
    EXPECT_EQ(Entries(), (QStringList { "link.phs", "plot.phs" }));
}

} // namespace
