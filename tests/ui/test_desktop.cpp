// The window on the desktop: files dropped on it (through real drop events
// with QMimeData), a picture pasted from the clipboard, the recent sessions
// in the File menu, and a command-line file that cannot be opened.

#include "document/paintbox.h"
#include "mainwindow_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace {

using TWhat = TScriptedPrompter::TAsked::TWhat;

// Fixture for the window on the desktop: it makes pictures and sessions in a temporary folder for
// each test, sends drag and drop events straight to the window, rebuilds the window to stand for a
// new run of the program, and reads the recent-session entries as the File menu shows them.
class DesktopTest : public MainWindowTest
{
protected:
    // Closing the last window must not end the application, since tests close windows and then
    // build new ones in the same process.
    static void SetUpTestSuite() { QApplication::setQuitOnLastWindowClosed(false); }

    QTemporaryDir Dir;
    // Full path of Name inside the temporary folder, which is deleted together with the fixture.
    std::string PathOf(const std::string& Name) const
    {
        return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
    }
    // A picture of one colour saved under Name; the format follows from the file's extension, and
    // a failed save fails the test.
    std::string MakePicture(const std::string& Name, int W, int H, QRgb Colour = qRgb(200, 220, 240))
    {
        QImage Img(W, H, QImage::Format_RGB32);
        Img.fill(Colour);
        const std::string Path = PathOf(Name);
        EXPECT_TRUE(Img.save(QString::fromStdString(Path)));
        return Path;
    }
    // A session with a small picture and one series named after the file.
    std::string MakeSession(const std::string& Name)
    {
        const std::string Path = PathOf(Name);
        // The document is built on its own paint box, apart from any window; the one series is
        // named after the file so a test can tell which session was opened through SeriesName.
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        QImage Img(40, 30, QImage::Format_RGB32);
        Img.fill(Qt::white);
        TPicture Picture;
        Picture.SetGenerated(Img);
        Doc.SetPicture(Picture, "p.png", true);
        Doc.Input->AddSeries()->SetName(Name);
        Doc.SaveToFile(Path);
        return Path;
    }
    void Restart()
    {
        // The old window is destroyed before the new one is made, so the new one starts from
        // whatever the old one left in the settings, as the next run of the program would.
        Form.reset();
        Form = std::make_unique<TMainForm>();
        Watch(*Form);
    }

    // A drag entering the window and dropped: whether the window took the
    // drag.
    bool Drop(std::unique_ptr<QMimeData> Data)
    {
        // The drag lands at the window's centre. Enter goes first because, as with a real drag,
        // only a window that accepts the enter event is given the drop; a refused enter returns
        // false and nothing is dropped.
        const QPoint At(Form->width() / 2, Form->height() / 2);
        QDragEnterEvent Enter(At, Qt::CopyAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &Enter);
        if (!Enter.isAccepted())
            return false;
        // The same mime data serves both events; Data owns it and frees it when Drop returns.
        QDropEvent DropEvent(QPointF(At), Qt::CopyAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &DropEvent);
        return DropEvent.isAccepted();
    }
    static std::unique_ptr<QMimeData> Files(const std::vector<std::string>& Paths)
    {
        // Each path becomes a local file URL, which is how dropped files are offered.
        auto Data = std::make_unique<QMimeData>();
        QList<QUrl> Urls;
        for (const std::string& P : Paths)
            Urls << QUrl::fromLocalFile(QString::fromStdString(P));
        Data->setUrls(Urls);
        return Data;
    }

    // The visible recent-session entries of the File menu, as shown.
    std::vector<std::string> RecentEntries() const
    {
        std::vector<std::string> Texts;
        // Only visible actions whose names start with aRecent count, so the clear command,
        // aClearRecent, and hidden entries are left out.
        for (QAction* A : Menu(*Form, "hmRecent")->actions())
            if (A->objectName().startsWith(QLatin1String("aRecent")) && A->isVisible())
                Texts.push_back(A->text().toStdString());
        return Texts;
    }
    // Empty when the document has no series, so a test can compare without first checking the
    // count.
    std::string SeriesName() const { return In(*Form).SeriesCount() ? In(*Form).GetSeries(0)->Name : ""; }
};

// ---- Dropping ----

TEST_F(DesktopTest, ADroppedPictureLoadsAsLoadPictureDoes)
{
    // A full coordinate system is set first, so the drop can be shown to keep it.
    Calibrate();
    const std::string Path = MakePicture("scan.png", 640, 480);
    ASSERT_TRUE(Drop(Files({ Path })));
    EXPECT_EQ(Doc(*Form).PictureName, "scan.png");
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(640, 480));
    EXPECT_TRUE(Modified(*Form));
    // The coordinate system stays, as with Load Picture.
    EXPECT_TRUE(Input().IsComplete());
    // Both questions came from calibrating; the drop itself asked nothing.
    EXPECT_TRUE(Script.Asked.size() == 2u); // the two axis values only
}

TEST_F(DesktopTest, ADroppedSessionOpensWithTheQuestionsOfOpen)
{
    const std::string Session = MakeSession("kept.phs");
    InsertSeries("unsaved work");
    ASSERT_TRUE(Modified(*Form));

    // Cancel keeps the work.
    Script.AnswerMessage(TModalResult::Cancel);
    ASSERT_TRUE(Drop(Files({ Session })));
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(Script.Asked[0].Text, "This document is unsaved. Do you want to save it?");
    EXPECT_EQ(SeriesName(), "unsaved work");

    // Discard drops it and opens the session.
    Script.AnswerMessage(TModalResult::Discard);
    ASSERT_TRUE(Drop(Files({ Session })));
    // The opened session shows by its series, named after the file, and a freshly opened file is
    // not modified.
    EXPECT_EQ(SeriesName(), "kept.phs");
    EXPECT_EQ(Doc(*Form).FileName, Session);
    EXPECT_FALSE(Modified(*Form));
}

TEST_F(DesktopTest, UnusableDropsAreRefusedWithAMessage)
{
    const std::string Picture = MakePicture("scan.png", 50, 40);
    // A picture loaded and saved as a session gives an unmodified document; every refused drop
    // below must leave its name, its size and its saved state as they were.
    Form->LoadPictureFile(Picture);
    SaveAs(PathOf("scan.phs"));
    const std::string Notes = PathOf("notes.txt");
    {
        QFile F(QString::fromStdString(Notes));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("notes\n");
    }
    // A URL that is not a file on this computer.
    auto Remote = std::make_unique<QMimeData>();
    Remote->setUrls({ QUrl(QStringLiteral("https://example.org/chart.png")) });
    struct TCase
    {
        const char* Label;
        std::unique_ptr<QMimeData> Data;
        std::string Expected;
    };
    std::vector<TCase> Cases;
    Cases.push_back({ "two files", Files({ Picture, MakePicture("other.png", 30, 30) }),
        "2 files were dropped. Drop one picture or one session at a time." });
    Cases.push_back({ "unknown type", Files({ Notes }), "notes.txt is neither a picture nor a session." });
    Cases.push_back(
        { "not a local file", std::move(Remote), "Only files on this computer can be dropped here." });
    // Each case's data is moved into Drop, so the cases can run only once.
    for (TCase& C : Cases) {
        SCOPED_TRACE(C.Label);
        Script.Asked.clear();
        Script.AnswerMessage(TModalResult::OK);
        // The window takes each of these drags and answers it with an error rather than refusing
        // it, so Drop is true though nothing loads.
        ASSERT_TRUE(Drop(std::move(C.Data)));
        ASSERT_EQ(Script.Messages().size(), 1u);
        EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Error);
        // Only the start of the message is compared; text after it may differ.
        EXPECT_EQ(Script.Messages()[0].substr(0, C.Expected.size()), C.Expected);
        EXPECT_EQ(Doc(*Form).PictureName, "scan.png");
        EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(50, 40));
        EXPECT_FALSE(Modified(*Form));
    }
    // A drag of something else entirely is not taken.
    auto Text = std::make_unique<QMimeData>();
    // Plain text offers no file and no picture, so the enter event is refused and no drop follows.
    Text->setText(QStringLiteral("some text"));
    EXPECT_FALSE(Drop(std::move(Text)));
}

// ---- Pasting ----

TEST_F(DesktopTest, PastingMakesTheClipboardPictureTheDocumentsAsPng)
{
    QImage Shot(120, 80, QImage::Format_RGB32);
    Shot.fill(qRgb(10, 200, 30));
    // One red pixel on green shows that the pixels themselves come through paste and save, not
    // only the size.
    Shot.setPixel(7, 5, qRgb(255, 0, 0));
    QApplication::clipboard()->setImage(Shot);

    // Ctrl+V, in the Edit menu as "&Paste Picture".
    ASSERT_NE(Menu(*Form, "hmEdit"), nullptr);
    EXPECT_TRUE(Menu(*Form, "hmEdit")->actions().contains(Act(*Form, "aPaste")));
    EXPECT_EQ(Act(*Form, "aPaste")->text(), "&Paste Picture");
    EXPECT_EQ(Act(*Form, "aPaste")->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    Act(*Form, "aPaste")->trigger();

    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_EQ(Doc(*Form).PictureName, "pasted.png");
    EXPECT_EQ(Doc(*Form).Picture.Extension(), "png");
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(120, 80));
    // The mask drops the alpha byte, which an RGB32 image always holds as 0xff, and leaves the
    // colour to compare.
    EXPECT_EQ(Doc(*Form).Picture.Image().pixel(7, 5) & 0xffffff, 0xff0000u);
    EXPECT_TRUE(Modified(*Form));

    // Saved as a PNG of the same pixels.
    const std::string Session = PathOf("pasted.phs");
    SaveAs(Session);
    // A new window reads the saved session back, so the picture has come through the file and not
    // from memory.
    Restart();
    Form->OpenSession(Session);
    EXPECT_EQ(Doc(*Form).PictureName, "pasted.png");
    const std::vector<uint8_t>& Bytes = Doc(*Form).Picture.Bytes();
    ASSERT_GE(Bytes.size(), 4u);
    // A PNG file starts with one signature byte followed by the letters PNG.
    EXPECT_EQ(std::string(Bytes.begin() + 1, Bytes.begin() + 4), "PNG");
    EXPECT_EQ(Doc(*Form).Picture.Image().pixel(7, 5) & 0xffffff, 0xff0000u);
}

TEST_F(DesktopTest, PastingWithoutAPictureSaysSoAndChangesNothing)
{
    // Text is not a picture, so the paste reports that and leaves the empty document unmodified.
    QApplication::clipboard()->setText(QStringLiteral("just text"));
    Script.AnswerMessage(TModalResult::OK);
    Act(*Form, "aPaste")->trigger();
    EXPECT_EQ(Script.Messages(), (std::vector<std::string> { "The clipboard holds no picture." }));
    EXPECT_TRUE(Doc(*Form).Picture.Empty());
    EXPECT_FALSE(Modified(*Form));
}

TEST_F(DesktopTest, ADroppedPictureWithoutAFileIsTakenAsPasted)
{
    auto Data = std::make_unique<QMimeData>();
    QImage Img(30, 20, QImage::Format_RGB32);
    Img.fill(Qt::blue);
    // Image data without a URL is taken as a paste and gets the same name.
    Data->setImageData(Img);
    ASSERT_TRUE(Drop(std::move(Data)));
    EXPECT_EQ(Doc(*Form).PictureName, "pasted.png");
    EXPECT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(30, 20));
}

// ---- Recent sessions ----

TEST_F(DesktopTest, RecentSessionsMostRecentFirstAtMostEight)
{
    EXPECT_TRUE(RecentEntries().empty());
    std::vector<std::string> Paths;
    // Ten sessions, two more than the list holds.
    for (int i = 1; i <= 10; ++i)
        Paths.push_back(MakeSession("s" + std::to_string(i) + ".phs"));
    // Opened one after the other, the third saved again at the end.
    for (const std::string& P : Paths)
        Form->OpenSession(P);
    // Opening all ten leaves s10 down to s3, so s1 and s2 have fallen off; saving s3, which is
    // already listed, moves it to the top instead of listing it twice.
    SaveAs(Paths[2]);

    // Entries are numbered &1 to &8 as accelerators, each followed by the full path.
    const std::vector<std::string> Expected { "&1 " + Paths[2], "&2 " + Paths[9], "&3 " + Paths[8],
        "&4 " + Paths[7], "&5 " + Paths[6], "&6 " + Paths[5], "&7 " + Paths[4], "&8 " + Paths[3] };
    EXPECT_EQ(RecentEntries(), Expected);

    // Kept in the settings file and read by the next run.
    ASSERT_TRUE(Form->close());
    const QSettings Ini(QString::fromStdString(Settings.Path()), QSettings::IniFormat);
    EXPECT_EQ(Ini.value("RecentFiles/File1").toString().toStdString(), Paths[2]);
    EXPECT_EQ(Ini.value("RecentFiles/File8").toString().toStdString(), Paths[3]);
    EXPECT_FALSE(Ini.contains("RecentFiles/File9"));
    Restart();
    EXPECT_EQ(RecentEntries(), Expected);

    // Choosing one opens it.
    Act(*Form, "aRecent5")->trigger();
    EXPECT_EQ(Doc(*Form).FileName, Paths[6]);
    EXPECT_EQ(SeriesName(), "s7.phs");
    EXPECT_EQ(RecentEntries().front(), "&1 " + Paths[6]);
}

TEST_F(DesktopTest, SeveralWindowsShareOneListOfRecentSessionsAndKeepEachOthersFolders)
{
    // Five windows at once (each would be its own process), each opening
    // its own session; the first also exports.
    std::vector<std::unique_ptr<TMainForm>> Windows;
    std::vector<std::string> Paths;
    for (int i = 0; i < 5; ++i) {
        Windows.push_back(std::make_unique<TMainForm>());
        Watch(*Windows.back());
    }
    for (int i = 0; i < 5; ++i) {
        Paths.push_back(MakeSession("w" + std::to_string(i) + ".phs"));
        Script.AnswerFile(Paths.back());
        // Each window opens its own session through the Open dialog, answered by the script.
        Act(*Windows[size_t(i)], "aOpen")->trigger();
    }
    const std::string Exported = PathOf("out.csv");
    Script.AnswerFile(Exported, 1);
    Act(*Windows[0], "aExportAll")->trigger();
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Exported)));

    // Every window's File menu lists all five, most recent first, as it opens.
    const std::vector<std::string> Expected { "&1 " + Paths[4], "&2 " + Paths[3], "&3 " + Paths[2],
        "&4 " + Paths[1], "&5 " + Paths[0] };
    // Form is swapped with each window in turn so the fixture's helpers read that window, and
    // swapped back afterwards. The menu's aboutToShow is emitted by hand, as opening the menu
    // would emit it, so each window rereads the shared list.
    for (auto& W : Windows) {
        std::swap(Form, W);
        emit Menu(*Form, "hmFile")->aboutToShow();
        EXPECT_EQ(RecentEntries(), Expected);
        std::swap(Form, W);
    }

    // Closed first to last: the settings keep the whole list and the export
    // folder, though the last window closed never exported.
    for (auto& W : Windows)
        ASSERT_TRUE(W->close());
    Windows.clear();
    {
        const QSettings Ini(QString::fromStdString(Settings.Path()), QSettings::IniFormat);
        EXPECT_EQ(Ini.value("RecentFiles/File1").toString().toStdString(), Paths[4]);
        EXPECT_EQ(Ini.value("RecentFiles/File5").toString().toStdString(), Paths[0]);
        EXPECT_EQ(Ini.value("DialogPaths/Export").toString().toStdString(), Exported);
        // The Open folder is the last session opened, the fifth window's.
        EXPECT_EQ(Ini.value("DialogPaths/Open").toString().toStdString(), Paths[4]);
    }
    Restart();
    EXPECT_EQ(RecentEntries(), Expected);
    // The rebuilt window starts its export dialog at the saved export path.
    EXPECT_EQ(Form->ExportDialog.FileName, Exported);
}

TEST_F(DesktopTest, ClearListEmptiesOpenRecentForEveryWindow)
{
    const std::string Path = MakeSession("kept.phs");
    Form->OpenSession(Path);
    auto Other = std::make_unique<TMainForm>();
    Watch(*Other);
    auto* Recent = Form->findChild<QMenu*>("hmRecent");
    EXPECT_TRUE(Recent->menuAction()->isEnabled());

    // Clearing removes the list from the settings as well, and with nothing to show, the Open
    // Recent submenu is disabled.
    Form->findChild<QAction*>("aClearRecent")->trigger();
    EXPECT_TRUE(RecentEntries().empty());
    EXPECT_FALSE(Recent->menuAction()->isEnabled());
    const QSettings Ini(QString::fromStdString(Settings.Path()), QSettings::IniFormat);
    EXPECT_FALSE(Ini.contains("RecentFiles/File1"));
    // The other window reads the emptied list as its menu opens.
    std::swap(Form, Other);
    emit Menu(*Form, "hmFile")->aboutToShow();
    EXPECT_TRUE(RecentEntries().empty());
}

// ---- Quit ----

class QuitTest : public DesktopTest
{
protected:
    // The extra windows are owned here so they outlive the calls that made them and are destroyed
    // with the fixture.
    std::vector<std::unique_ptr<TMainForm>> Others;
    // Another window, shown; with Changed, it holds an unsaved origin.
    TMainForm& AddWindow(bool Changed)
    {
        Others.push_back(std::make_unique<TMainForm>());
        Watch(*Others.back());
        Others.back()->show();
        // PressOrigin acts on Form, so the new window is swapped in briefly to take the change.
        if (Changed) {
            std::swap(Form, Others.back());
            PressOrigin(10, 20);
            std::swap(Form, Others.back());
        }
        return *Others.back();
    }
    // Whether Quit in Form has run its course: Form is closed or takes
    // input again.
    bool QuitEnded()
    {
        // Quit can close windows across several passes of the event loop, so this waits up to ten
        // seconds; it is false if neither state comes in that time.
        return QTest::qWaitFor([this] { return !Form->isVisible() || Form->isEnabled(); }, 10000);
    }
};

TEST_F(QuitTest, QuitClosesEveryWindowAskingForEachUnsavedOneInTurn)
{
    Form->show();
    TMainForm& Saved = AddWindow(false);
    TMainForm& Changed = AddWindow(true);
    TMainForm& AlsoChanged = AddWindow(true);
    // Two answers, for the two unsaved windows; Saved is asked nothing.
    Script.AnswerMessage(TModalResult::Discard);
    Script.AnswerMessage(TModalResult::Discard);
    Act(*Form, "aQuit")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 10000));
    EXPECT_FALSE(Saved.isVisible());
    EXPECT_FALSE(Changed.isVisible());
    EXPECT_FALSE(AlsoChanged.isVisible());
    // One question per unsaved window, none for the others.
    ASSERT_EQ(Script.Asked.size(), 2u);
    for (const auto& Asked : Script.Asked)
        EXPECT_EQ(Asked.Text, "This document is unsaved. Do you want to save it?");
}

TEST_F(QuitTest, CancelInAnyWindowStopsTheQuitThere)
{
    Form->show();
    PressOrigin(10, 20);
    TMainForm& First = AddWindow(true);
    TMainForm& Second = AddWindow(false);
    // This window's own question comes first; then the first other's.
    Script.AnswerMessage(TModalResult::Discard);
    Script.AnswerMessage(TModalResult::Cancel);
    Act(*Form, "aQuit")->trigger();
    ASSERT_TRUE(QuitEnded());
    // Form's own question was answered Discard and First's was answered Cancel, which ends the
    // quit before Second is reached; every window stays open and Form is still marked modified.
    EXPECT_EQ(Script.Asked.size(), 2u);
    EXPECT_TRUE(First.isVisible());
    EXPECT_TRUE(Second.isVisible());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_TRUE(Modified(*Form));

    // Cancel in this window's own question asks no other.
    Script.AnswerMessage(TModalResult::Cancel);
    Act(*Form, "aQuit")->trigger();
    // Only one more question was asked.
    EXPECT_EQ(Script.Asked.size(), 3u);
    EXPECT_TRUE(First.isVisible());
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(QuitTest, AWindowThatEndedWithoutClosingItsSocketIsPassedOver)
{
    Form->show();
    TMainForm& Other = AddWindow(false);
    // A window that crashed leaves its socket behind; nothing listens.
    const QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + QStringLiteral("/curvegleaner-windows");
    // An empty file in the folder of window sockets stands for the socket of a window that is
    // gone; Quit passes over it, deletes it and asks nothing.
    QFile Left(Folder + QStringLiteral("/window-1-0000"));
    ASSERT_TRUE(Left.open(QIODevice::WriteOnly));
    Left.close();
    Act(*Form, "aQuit")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 10000));
    EXPECT_FALSE(Other.isVisible());
    EXPECT_FALSE(QFile::exists(Left.fileName()));
    EXPECT_TRUE(Script.Asked.empty());
}

TEST_F(DesktopTest, AMissingRecentSessionIsRemovedWithAMessage)
{
    const std::string Kept = MakeSession("kept.phs");
    const std::string Gone = MakeSession("gone.phs");
    Form->OpenSession(Kept);
    Form->OpenSession(Gone);
    // The session is deleted from disk after being listed, and Kept is opened again so the missing
    // one sits second.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Gone)));
    Form->OpenSession(Kept);
    ASSERT_EQ(RecentEntries(), (std::vector<std::string> { "&1 " + Kept, "&2 " + Gone }));

    Script.AnswerMessage(TModalResult::OK);
    // Choosing the missing session reports it, drops it from the list and leaves the open document
    // as it was.
    Act(*Form, "aRecent2")->trigger();
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_EQ(Script.Messages()[0],
        "The session " + Gone + " no longer exists. It is removed from the list of recent sessions.");
    EXPECT_EQ(RecentEntries(), (std::vector<std::string> { "&1 " + Kept }));
    EXPECT_EQ(Doc(*Form).FileName, Kept);
}

TEST_F(DesktopTest, ARecentSessionAsksAboutUnsavedChangesFirst)
{
    // The ampersand is doubled in the menu text so it shows as a literal ampersand, while the
    // question about unsaved changes uses the plain file name.
    const std::string Session = MakeSession("a&b.phs");
    Form->OpenSession(Session);
    // An ampersand in a name is shown, not taken as an accelerator.
    EXPECT_EQ(RecentEntries(), (std::vector<std::string> { "&1 " + PathOf("a&&b.phs") }));
    InsertSeries("more");
    ASSERT_TRUE(Modified(*Form));
    // Cancel keeps the changed document open; the recent session is not loaded.
    Script.AnswerMessage(TModalResult::Cancel);
    Act(*Form, "aRecent1")->trigger();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Text, "The document a&b.phs has changed. Do you want to save the changes?");
    EXPECT_TRUE(Modified(*Form));
}

// ---- The command line ----

TEST_F(DesktopTest, ACommandLineFileThatCannotBeOpenedIsNamedOnceTheWindowIsUp)
{
    const QString Broken = QString::fromStdString(PathOf("broken.phs"));
    {
        // A file that exists but is not in the storage format that sessions use.
        QFile F(Broken);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("this is no compound file");
    }
    // SetArguments only stores the path; the file is opened, and its failure reported, once events
    // are processed after show.
    Form->SetArguments(QStringList { Broken });
    Script.AnswerMessage(TModalResult::OK);
    Form->show();
    // Nothing is asked while the window comes up.
    EXPECT_TRUE(Script.Asked.empty());
    // This pass of the event loop runs the deferred open. The error names the path and gives the
    // reader's own reason, and the document stays untitled and unmodified.
    QApplication::processEvents();
    ASSERT_EQ(Script.Messages().size(), 1u);
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Error);
    EXPECT_EQ(Script.Messages()[0], "Cannot open " + Broken.toStdString() + ": No storage file!");
    EXPECT_EQ(Doc(*Form).FileName, "Untitled");
    EXPECT_FALSE(Modified(*Form));
}

} // namespace
