// The window as part of the desktop: files dropped on it, a picture pasted
// from the clipboard, the list of recent sessions in the File menu, and the
// error of a file given on the command line shown once the window is up.

#include "ui/mainwindow/mainwindow.h"

#include "document/picture.h"
#include "ui/instancelink.h"
#include "ui/uitext.h"
#include "ui/view/pictureview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {

const char* const SessionExtension = ".phs";
const char* const PastedPictureName = "pasted.png";

bool IsSessionFileName(const std::string& FileName)
{
    return SameTextIgnoringCase(ExtensionPart(FileName), SessionExtension);
}

// Menu text of a recent file: its number as the accelerator, then its path;
// an ampersand in the path is shown, not taken as an accelerator.
QString RecentText(int Index, const QString& Path)
{
    QString Shown = Path;
    Shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(Index + 1).arg(Shown);
}

// The local files of a drop; URLs of other kinds are counted as files too,
// so they are refused rather than ignored.
QStringList DroppedFiles(const QMimeData& Data, int& Others)
{
    QStringList Files;
    Others = 0;
    for (const QUrl& Url : Data.urls()) {
        if (Url.isLocalFile())
            Files << Url.toLocalFile();
        else
            ++Others;
    }
    return Files;
}

} // namespace

void TMainForm::CreateDesktopCommands()
{
    // Paste Picture sits in the Edit menu (the menu table).
    BindAction(aPaste, [this] { aPasteExecute(); });

    // The recent sessions are the File menu's Open Recent, right under
    // Open; it is greyed while there are none.
    hmRecent = new QMenu(QStringLiteral("Open &Recent"), this);
    hmRecent->setObjectName(QStringLiteral("hmRecent"));
    const QList<QAction*> FileItems = hmFile->actions();
    const qsizetype OpenAt = FileItems.indexOf(aOpen);
    hmFile->insertMenu(OpenAt + 1 < FileItems.size() ? FileItems[OpenAt + 1] : nullptr, hmRecent);
    for (size_t i = 0; i < aRecent.size(); ++i) {
        auto* A = new QAction(this);
        A->setObjectName(QStringLiteral("aRecent%1").arg(i + 1));
        hmRecent->addAction(A);
        aRecent[i] = A;
        BindAction(A, [this, i] { OpenRecentFile(int(i)); });
    }
    hmRecent->addSeparator();
    aClearRecent = new QAction(QStringLiteral("&Clear List"), this);
    aClearRecent->setObjectName(QStringLiteral("aClearRecent"));
    aClearRecent->setStatusTip(QStringLiteral("Empties the list of recent sessions"));
    hmRecent->addAction(aClearRecent);
    BindAction(aClearRecent, [this] {
        RecentFiles.Set({});
        StoreRecentFiles();
        UpdateRecentMenu();
    });

    // Quit reaches the other windows; their answer to it is this.
    Windows = new TInstanceLink(this);
    Windows->SetCloseRequest([this] {
        // The user sees which window asks about its document.
        raise();
        activateWindow();
        return close();
    });
    UpdateRecentMenu();
    // Every window's menu lists what any window opened or saved last.
    connect(hmFile, &QMenu::aboutToShow, this, [this] {
        RunCommand([this] {
            if (const std::optional<QStringList> Stored = StoredRecentFiles()) {
                RecentFiles.Set(*Stored);
                UpdateRecentMenu();
            }
        });
    });

    setAcceptDrops(true);
}

// ---- Recent sessions ----

void TMainForm::SetRecentFiles(const QStringList& Files)
{
    RecentFiles.Set(Files);
    UpdateRecentMenu();
}

void TMainForm::NoteRecentFile(const std::string& FileName)
{
    // The list is the program's: what other windows noted meanwhile stays.
    if (const std::optional<QStringList> Stored = StoredRecentFiles())
        RecentFiles.Set(*Stored);
    RecentFiles.Note(QFileInfo(QString::fromStdString(FileName)).absoluteFilePath());
    StoreRecentFiles();
    UpdateRecentMenu();
}

std::optional<QStringList> TMainForm::StoredRecentFiles() const
{
    const std::optional<TSettingsValues> Ini = ReadSettingsFile(QString::fromStdString(SettingsFileName()));
    if (!Ini)
        return std::nullopt;
    return Ini->RecentFiles;
}

void TMainForm::StoreRecentFiles()
{
    // Only a file the reader takes is written here; any other is mended,
    // or reported, when the window closes.
    const QString File = QString::fromStdString(SettingsFileName());
    const QFileInfo Info(File);
    if (Info.exists() ? !SettingsFileReadable(Info) : !QFileInfo(Info.absolutePath()).isDir())
        return;
    QSettings Settings(File, QSettings::IniFormat);
    if (Settings.status() != QSettings::NoError)
        return;
    Settings.setAtomicSyncRequired(false);
    WriteRecentFiles(Settings);
    Settings.sync();
}

void TMainForm::UpdateRecentMenu()
{
    if (!hmRecent)
        return;
    for (size_t i = 0; i < aRecent.size(); ++i) {
        const bool Used = int(i) < RecentFiles.Count();
        aRecent[i]->setVisible(Used);
        aRecent[i]->setText(Used ? RecentText(int(i), RecentFiles.At(int(i))) : QString());
        aRecent[i]->setStatusTip(RecentFiles.At(int(i)));
    }
    hmRecent->menuAction()->setEnabled(RecentFiles.Count() > 0);
}

void TMainForm::WriteRecentFiles(QSettings& Settings) const
{
    for (const QString& Group : Settings.childGroups())
        if (Group.compare(QLatin1String("RecentFiles"), Qt::CaseInsensitive) == 0)
            Settings.remove(Group);
    for (int i = 0; i < RecentFiles.Count(); ++i)
        Settings.setValue(QStringLiteral("RecentFiles/File%1").arg(i + 1), RecentFiles.At(i));
}

void TMainForm::OpenRecentFile(int Index)
{
    const QString Path = RecentFiles.At(Index);
    if (Path.isEmpty())
        return;
    if (!QFileInfo(Path).isFile()) {
        if (const std::optional<QStringList> Stored = StoredRecentFiles())
            RecentFiles.Set(*Stored);
        RecentFiles.RemoveAt(int(RecentFiles.Files().indexOf(Path)));
        StoreRecentFiles();
        UpdateRecentMenu();
        ReportMessage(
            FormatText("The session %s no longer exists. It is removed from the list of recent sessions.",
                { Path.toStdString() }),
            TMsgKind::Warning, mbOK);
        return;
    }
    if (!MayReplaceDocument())
        return;
    OpenSession(Path.toStdString());
}

// ---- Dropping files ----

void TMainForm::dragEnterEvent(QDragEnterEvent* Event)
{
    // Every file drop is taken, so a drop that cannot be used gets a
    // message instead of silence.
    if (Event->mimeData()->hasUrls() || Event->mimeData()->hasImage())
        Event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* Event)
{
    if (Event->mimeData()->hasUrls() || Event->mimeData()->hasImage())
        Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event)
{
    Event->acceptProposedAction();
    // The drag's data lives only as long as the event; the command keeps a
    // copy of what it needs.
    const QMimeData* Data = Event->mimeData();
    int Others = 0;
    const QStringList Files = DroppedFiles(*Data, Others);
    const bool HasUrls = Data->hasUrls();
    const QImage Image = !HasUrls && Data->hasImage() ? qvariant_cast<QImage>(Data->imageData()) : QImage();
    RunCommand([&] { DropFiles(Files, Others, Image); });
}

void TMainForm::DropFiles(const QStringList& Files, int Others, const QImage& Image)
{
    if (Files.isEmpty() && Others == 0) {
        // A picture dragged out of a program that offers no file.
        if (!Image.isNull())
            UsePastedPicture(Image);
        return;
    }
    if (Files.size() + Others != 1) {
        ReportMessage(FormatText("%s files were dropped. Drop one picture or one session at a time.",
                          { std::to_string(Files.size() + Others) }),
            TMsgKind::Error, mbOK);
        return;
    }
    if (Files.isEmpty()) {
        ReportMessage("Only files on this computer can be dropped here.", TMsgKind::Error, mbOK);
        return;
    }
    const std::string FileName = QFileInfo(Files.first()).absoluteFilePath().toStdString();
    if (IsSessionFileName(FileName)) {
        if (MayReplaceDocument())
            OpenSession(FileName);
    } else if (IsPictureFileName(FileName)) {
        LoadPictureFile(FileName);
    } else {
        ReportMessage(FormatText("%s is neither a picture nor a session. Pictures: %s; sessions: *.phs.",
                          { FileNamePart(FileName), PictureFileMasks() }),
            TMsgKind::Error, mbOK);
    }
}

// ---- Pasting ----

void TMainForm::aPasteExecute()
{
    const QMimeData* Data = QApplication::clipboard()->mimeData();
    const QImage Image = Data && Data->hasImage() ? qvariant_cast<QImage>(Data->imageData()) : QImage();
    if (Image.isNull()) {
        ReportMessage("The clipboard holds no picture.", TMsgKind::Information, mbOK);
        return;
    }
    UsePastedPicture(Image);
}

void TMainForm::UsePastedPicture(const QImage& Image)
{
    TPicture Pasted;
    Pasted.SetGenerated(Image);
    Editor->LoadPicture(Pasted, PastedPictureName);
    ForgetExtractionResult();
    View->StartPictureView();
    View->GatherWhenComplete();
}

// ---- The command line ----

void TMainForm::OpenAtStart(const std::string& FileName, bool Session)
{
    try {
        if (Session)
            OpenSession(FileName);
        else
            LoadPictureFile(FileName);
    } catch (const std::exception& E) {
        // Shown once the window is on the screen, naming the file: a lone
        // box before the window says nothing about where it comes from.
        ReportAtStart(FormatText("Cannot open %s: %s", { FileName, E.what() }));
    }
}

void TMainForm::ReportAtStart(const std::string& Text)
{
    // A lone box before the window says nothing about where it comes from.
    QTimer::singleShot(
        0, this, [this, Text] { RunCommand([&] { ReportMessage(Text, TMsgKind::Error, mbOK); }); });
}
