// An export replaces its file whole or not at all: a full disk, a process
// killed half way or a symbolic link at the target never leave a fragment
// where the previous file was, and never write where the link points when
// links are refused.

#include "core/datadraw.h"
#include "core/dataexport.h"
#include "core/numtext.h"
#include "core/savefile.h"
#include "localeguard.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TNullDraw : TDrawLink
{
    void Redraw() override { }
};

std::string ReadBytes(const std::string& Name)
{
    std::ifstream F(Name, std::ios::binary);
    std::ostringstream S;
    S << F.rdbuf();
    return S.str();
}

void WriteBytes(const std::string& Name, const std::string& Bytes)
{
    std::ofstream F(Name, std::ios::binary);
    F << Bytes;
}

struct ExportFile : ::testing::Test
{
    TLocaleGuard Locale { PointLocale() };
    TDataInput In;
    TNullDraw Draw;
    QTemporaryDir Dir;
    const std::string Old = "the previous file, which must survive\r\n";

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        In.Draw = &Draw;
        In.SetOrigin({ 10, 20 });
    }
    void TearDown() override
    {
        In.Draw = nullptr;
        SetLinkPolicy(TLinkPolicy::Follow);
    }

    std::string PathOf(const std::string& Name) const
    {
        return Dir.filePath(QString::fromStdString(Name)).toStdString();
    }
    QStringList Entries(const QString& Folder) const
    {
        return QDir(Folder).entryList(
            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // An export of Points points: about 20 bytes of CSV each.
    TDataExport Big(int Points)
    {
        TDataSet* S = In.AddSeries();
        S->SetName("many");
        S->Points.resize(size_t(Points), TPoint { 123456, 654321 });
        In.Update();
        return TDataExport(In);
    }
};

// A small tmpfs of its own, private to this process and its children (a
// mount namespace of its own), so nothing stays mounted if the test dies.
// Empty Reason when mounted.
std::string MountSmallDisk(const std::string& Folder, const char* Size)
{
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("cannot make a mount namespace: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    const std::string Options = std::string("size=") + Size;
    if (mount("tmpfs", Folder.c_str(), "tmpfs", 0, Options.c_str()) != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return {};
}

TEST_F(ExportFile, AFullDiskLeavesThePreviousFileWholeAndNoOtherFile)
{
    const TDataExport E = Big(20000);
    // Larger than any buffer of the C library; every format fits the disk
    // once it is empty.
    ASSERT_GT(E.CsvText().size(), 256u * 1024u);
    ASSERT_LT(E.JsonText().size(), 7u * 1024u * 1024u);
    const std::string Disk = PathOf("disk");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Disk)));
    // The test needs root for its mount; it runs as root in CI.
    const std::string Why = MountSmallDisk(Disk, "8m");
    if (!Why.empty())
        GTEST_SKIP() << "no full disk to test on (" << Why << ")";
    struct TUnmount
    {
        std::string Folder;
        ~TUnmount() { umount2(Folder.c_str(), MNT_DETACH); }
    } Unmount { Disk };

    for (const TExportFormatInfo& F : ExportFormats()) {
        SCOPED_TRACE(F.Name);
        const std::string Target = Disk + "/data" + F.Extension;
        WriteBytes(Target, Old);
        // The rest of the disk is taken by a file that is not ours.
        {
            std::ofstream Filler(Disk + "/filler", std::ios::binary);
            const std::string Chunk(4096, 'f');
            while (Filler.write(Chunk.data(), std::streamsize(Chunk.size())))
                ;
        }
        try {
            E.SaveAs(F.Format, Target);
            ADD_FAILURE() << "no error on a full disk";
        } catch (const std::runtime_error& X) {
            const std::string M = X.what();
            EXPECT_NE(M.find(Target), std::string::npos) << M;
            EXPECT_NE(M.find(std::strerror(ENOSPC)), std::string::npos) << M;
        }
        EXPECT_EQ(ReadBytes(Target), Old);
        EXPECT_EQ(
            Entries(QString::fromStdString(Disk)), QStringList({ "data" + QString(F.Extension), "filler" }));
        // With room again the export replaces the file whole.
        ASSERT_EQ(unlink((Disk + "/filler").c_str()), 0);
        E.SaveAs(F.Format, Target);
        EXPECT_EQ(ReadBytes(Target), E.Text(F.Format, "data"));
        ASSERT_EQ(unlink(Target.c_str()), 0);
    }
}

// The kernel kills the writer when its file passes the size limit set here
// (SIGXFSZ): a kill in the middle of the writing, at a known point.
TEST_F(ExportFile, AKilledExportLeavesThePreviousFileAndALaterOneClearsUp)
{
    const TDataExport E = Big(100000);
    ASSERT_GT(E.CsvText().size(), 1024u * 1024u);
    const std::string Target = PathOf("data.csv");
    WriteBytes(Target, Old);

    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        const rlimit NoCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &NoCore);
        const rlimit Size { 256 * 1024, 256 * 1024 };
        setrlimit(RLIMIT_FSIZE, &Size);
        signal(SIGXFSZ, SIG_DFL);
        try {
            E.SaveToCsv(Target);
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGXFSZ)
        << "the writer was not killed: " << Status;

    EXPECT_EQ(ReadBytes(Target), Old);
    // The killed writer's piece is its own temporary file, never the target.
    const QStringList Left = Entries(Dir.path());
    ASSERT_EQ(Left.size(), 2) << Left.join(", ").toStdString();
    EXPECT_TRUE(Left.contains("data.csv"));

    E.SaveToCsv(Target);
    EXPECT_EQ(ReadBytes(Target), E.CsvText());
    EXPECT_EQ(Entries(Dir.path()), QStringList({ "data.csv" }));
}

TEST_F(ExportFile, ALinkAtTheTargetIsReplacedThroughOrRefusedByPolicy)
{
    TDataSet* S = In.AddSeries();
    S->SetName("A");
    S->AddPoint(11, 18);
    In.Update();
    const TDataExport E(In);
    const std::string Precious = PathOf("precious.txt");
    const std::string Link = PathOf("a.csv");
    WriteBytes(Precious, Old);
    ASSERT_EQ(symlink("precious.txt", Link.c_str()), 0);

    SetLinkPolicy(TLinkPolicy::Refuse);
    for (const TExportFormatInfo& F : ExportFormats()) {
        SCOPED_TRACE(F.Name);
        try {
            E.SaveAs(F.Format, Link);
            ADD_FAILURE() << "written through the link";
        } catch (const std::runtime_error& X) {
            EXPECT_EQ(std::string(X.what()), "Cannot create " + Link + ": Is a symbolic link");
        }
        EXPECT_EQ(ReadBytes(Precious), Old);
        EXPECT_EQ(Entries(Dir.path()), QStringList({ "a.csv", "precious.txt" }));
    }

    // The window's policy: the file the user pointed at is replaced whole,
    // and the link stays a link.
    SetLinkPolicy(TLinkPolicy::Follow);
    E.SaveToCsv(Link);
    EXPECT_EQ(ReadBytes(Precious), E.CsvText());
    struct stat St;
    ASSERT_EQ(lstat(Link.c_str(), &St), 0);
    EXPECT_TRUE(S_ISLNK(St.st_mode));
    EXPECT_EQ(Entries(Dir.path()), QStringList({ "a.csv", "precious.txt" }));
}

} // namespace
