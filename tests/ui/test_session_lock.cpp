// The window holds the lock of the session it has open or saved, and will
// not open or write a session another program holds.

#include "document/sessionlock.h"
#include "mainwindow_fixture.h"
#include "session_files.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <string>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

class SessionLockTest : public MainWindowTest
{
protected:
    QTemporaryDir Dir;

    std::string PathOf(const char* Name) const { return Dir.filePath(QLatin1String(Name)).toStdString(); }
    std::string MakeSession(const char* Name)
    {
        const std::string Path = PathOf(Name);
        WriteSession(Path, { { "First", { { 40, 260 }, { 60, 240 } } } });
        return Path;
    }
    static QByteArray Bytes(const std::string& Path)
    {
        QFile F(QString::fromStdString(Path));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    // Whether a second writer could take the lock of Path now.
    static bool Free(const std::string& Path)
    {
        TSessionLock Other(Path);
        return Other.Lock(0);
    }
};

TEST_F(SessionLockTest, TheOpenSessionStaysLockedUntilAnotherIsOpenedOrTheWindowGoes)
{
    const std::string A = MakeSession("a.phs"), B = MakeSession("b.phs");
    Form->OpenSession(A);
    EXPECT_FALSE(Free(A));
    // A second writer is told who holds it.
    TSessionLock Other(A);
    ASSERT_FALSE(Other.Lock(0));
    EXPECT_THAT(Other.InUse(), HasSubstr("process " + std::to_string(getpid())));
    EXPECT_THAT(Other.InUse(), HasSubstr(A + ".lock"));

    // Saving it again keeps the lock; Save As moves it to the new name.
    Act(*Form, "aSave")->trigger();
    EXPECT_FALSE(Free(A));
    const std::string C = PathOf("c.phs");
    Script.AnswerFile(C);
    Act(*Form, "aSaveAs")->trigger();
    EXPECT_FALSE(Free(C));
    EXPECT_TRUE(Free(A));

    Form->OpenSession(B);
    EXPECT_FALSE(Free(B));
    EXPECT_TRUE(Free(C));
    Form.reset();
    EXPECT_TRUE(Free(B));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(B + ".lock")));
}

TEST_F(SessionLockTest, ASessionAnotherProgramHoldsIsNeitherOpenedNorWritten)
{
    const std::string Held = MakeSession("held.phs"), Mine = MakeSession("mine.phs");
    TSessionLock Other(Held);
    ASSERT_TRUE(Other.Lock(0));

    Script.AnswerFile(Held);
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aOpen")->trigger();
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Kind, TMsgKind::Error);
    EXPECT_THAT(Script.Asked[1].Text, HasSubstr(Held + " is in use by"));
    EXPECT_THAT(Script.Asked[1].Text, HasSubstr(Held + ".lock"));
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_FALSE(Modified(*Form));

    // Save As over it leaves it as the other program has it.
    Form->OpenSession(Mine);
    const QByteArray Before = Bytes(Held);
    Script.Asked.clear();
    Script.AnswerFile(Held);
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aSaveAs")->trigger();
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_THAT(Script.Asked[1].Text, HasSubstr(Held + " is in use by"));
    EXPECT_EQ(Bytes(Held), Before);
    EXPECT_EQ(Doc(*Form).FileName, Mine);
    EXPECT_FALSE(Free(Mine));
}

} // namespace
