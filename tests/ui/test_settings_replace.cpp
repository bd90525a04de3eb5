// The settings file is replaced whole, never written in place where the
// folder allows it: a full disk leaves the previous file as it was, with a
// warning, and no piece of a new one beside it.

#include "mainwindow_fixture.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using ::testing::HasSubstr;

namespace {

QByteArray Bytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

ino_t Inode(const QString& Path)
{
    struct stat St;
    return stat(Path.toLocal8Bit().constData(), &St) == 0 ? St.st_ino : 0;
}

class SettingsReplaceTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;
    std::string Disk;
    bool Mounted = false;

    ~SettingsReplaceTest() override
    {
        TMainForm::SetSettingsFileName(Settings.Path());
        if (Mounted)
            umount2(Disk.c_str(), MNT_DETACH);
    }

    // A small tmpfs, private to this process when it may have mounts of its
    // own. Empty when mounted, else why not.
    std::string MountSmallDisk()
    {
        Disk = Dir.filePath("disk").toStdString();
        if (!QDir().mkpath(QString::fromStdString(Disk)))
            return "cannot make the mount point";
        if (unshare(CLONE_NEWNS) == 0)
            (void)mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        if (mount("tmpfs", Disk.c_str(), "tmpfs", 0, "size=128k") != 0)
            return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        Mounted = true;
        return {};
    }
};

TEST_F(SettingsReplaceTest, AFullDiskLeavesThePreviousSettingsFile)
{
    // Root is needed for the mount; the tests run as root in CI.
    const std::string Why = MountSmallDisk();
    if (!Why.empty())
        GTEST_SKIP() << "no full disk to test on (" << Why << ")";
    const QString Ini = QString::fromStdString(Disk + "/curvegleaner.ini");
    const QByteArray Old = "[Other]\nKept=yes\n[View]\nToolBoxSize=250\n";
    {
        QFile F(Ini);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Old);
    }
    {
        std::ofstream Filler(Disk + "/filler", std::ios::binary);
        const std::string Chunk(1024, 'f');
        while (Filler.write(Chunk.data(), std::streamsize(Chunk.size())))
            ;
    }
    TMainForm::SetSettingsFileName(Ini.toStdString());
    Script.AnswerMessage(TModalResult::OK);
    ASSERT_TRUE(Form->close());
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Warning);
    EXPECT_THAT(Script.Asked[0].Text, HasSubstr("Could not write settings to " + Ini.toStdString()));
    EXPECT_EQ(Bytes(Ini), Old);
    EXPECT_EQ(QDir(QString::fromStdString(Disk)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { "curvegleaner.ini", "filler" }));

    // With room again the file is replaced (a new file, not the old one
    // rewritten) and keeps the keys the program does not know.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Disk + "/filler")));
    const ino_t Before = Inode(Ini);
    Form = std::make_unique<TMainForm>();
    Watch(*Form);
    ASSERT_TRUE(Form->close());
    EXPECT_EQ(Script.Asked.size(), 1u);
    EXPECT_NE(Inode(Ini), Before);
    const QByteArray New = Bytes(Ini);
    EXPECT_THAT(New.toStdString(), HasSubstr("Kept=yes"));
    EXPECT_THAT(New.toStdString(), HasSubstr("[Window]"));
}

} // namespace
