// The command line, the session and export commands, closing the window, and
// the actions that open the editor and the wizard.

#include "ui/mainwindow/mainwindow.h"

#include "ui/view/pictureview.h"

#include "core/dataexport.h"
#include "document/picture.h"
#include "document/sessionopen.h"
#include "ui/dialogs/coordsystemeditor.h"
#include "ui/dialogs/wizard.h"
#include "ui/instancelink.h"
#include "ui/uitext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QShowEvent>

#include <stdexcept>

#include <string>

namespace {

const char* const SessionExtension = ".phs";

// The export formats in the order of the export dialog's filter list.

// The application's busy cursor for one scope, restored however it is left.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

bool IsSaved(const std::string& FileName)
{
    return !FolderPart(FileName).empty();
}

} // namespace

void TMainForm::CreateSessionDialogs()
{
    OpenDialog.Kind = TFileDialogRequest::TKind::Open;
    OpenDialog.Title = "Open Data Session";
    // "*.*" would hide files without a dot on this platform: "*" is any file here.
    OpenDialog.Filter = "Curve Gleaner Session (*.phs);;Any File (*)";
    OpenDialog.FileMustExist = true;

    SaveDialog.Kind = TFileDialogRequest::TKind::Save;
    SaveDialog.Title = "Save Data Session";
    SaveDialog.Filter = "Curve Gleaner Session (*.phs)";
    SaveDialog.DefaultExt = "phs";
    SaveDialog.OverwritePrompt = true;

    // The platform's own title; an existing file is replaced without asking.
    ExportDialog.Kind = TFileDialogRequest::TKind::Save;
    ExportDialog.Filter = ExportDialogFilter();
    ExportDialog.FilterIndex = 1;
    ExportDialog.OverwritePrompt = false;

    StartProcess = &TMainForm::StartDetached;
}

// ---- The first show and the command line ----

QStringList TMainForm::CommandLineArguments() const
{
    if (Arguments)
        return *Arguments;
    return QCoreApplication::arguments().mid(1);
}

void TMainForm::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    RunCommand([this] { FormShow(); });
}

void TMainForm::FormShow()
{
    if (!FirstShow)
        return;
    FirstShow = false;
    const QStringList Args = CommandLineArguments();
    if (Args.isEmpty())
        return;
    const QFileInfo Info(Args.first());
    // A name of nothing on the disk is most likely mistyped: said once the
    // window is up, as a file that cannot be read is.
    if (!Info.exists()) {
        ReportAtStart(FormatText(
            "Cannot open %s: the file does not exist.", { Info.absoluteFilePath().toStdString() }));
        return;
    }
    // A folder is no file to open, whatever its name.
    if (!Info.isFile())
        return;
    // A name relative to the starting folder is made whole: a document
    // without a folder would count as never saved.
    const std::string FileName = Info.absoluteFilePath().toStdString();
    const std::string Ext = ExtensionPart(FileName);
    if (Ext.empty())
        return;
    if (SameTextIgnoringCase(Ext, SessionExtension))
        OpenAtStart(FileName, true);
    else if (IsPictureFileName(FileName))
        OpenAtStart(FileName, false);
}

// ---- New ----

bool TMainForm::StartDetached(const QString& Program, const QStringList& Args)
{
    return QProcess::startDetached(Program, Args);
}

void TMainForm::aNewExecute()
{
    // A new document that nothing has changed is already what New gives.
    if (DocumentModified || IsSaved(Document->FileName))
        StartNewInstance();
}

void TMainForm::StartNewInstance()
{
    // A failure to start shows nothing: the window goes on as it was.
    if (StartProcess)
        StartProcess(QCoreApplication::applicationFilePath(), QStringList());
}

// ---- Open ----

void TMainForm::aOpenExecute()
{
    if (!Prompter().FileDialog(OpenDialog))
        return;
    // The name is kept: saving the changes first may ask for another file.
    const std::string FileName = OpenDialog.FileName;
    if (MayReplaceDocument())
        OpenSession(FileName);
}

bool TMainForm::MayReplaceDocument()
{
    switch (AskToSaveChanges()) {
    case TModalResult::Save:
        // The open goes on once the changes are safe; a save dialog
        // cancelled keeps the document and drops the open.
        return aSaveExecute();
    case TModalResult::Discard:
        return true;
    default:
        return false;
    }
}

TModalResult TMainForm::AskToSaveChanges()
{
    if (!DocumentModified)
        return TModalResult::Discard;
    const std::string Question = IsSaved(Document->FileName)
        ? FormatText("The document %s has changed. Do you want to save the changes?",
            { FileNamePart(Document->FileName) })
        : std::string("This document is unsaved. Do you want to save it?");
    const TModalResult Answer
        = ReportMessage(Question, TMsgKind::Confirmation, mbSave | mbDiscard | mbCancel);
    return Answer == TModalResult::Save || Answer == TModalResult::Discard ? Answer : TModalResult::Cancel;
}

std::unique_ptr<TSessionLock> TMainForm::LockSessionFile(const std::string& FileName)
{
    if (SessionLock && SessionLock->IsFor(FileName))
        return std::move(SessionLock);
    auto Lock = std::make_unique<TSessionLock>(FileName);
    // Never waits: the user is told at once, and may close the other program.
    if (!Lock->Lock(0))
        throw std::runtime_error(Lock->InUse());
    return Lock;
}

void TMainForm::OpenSession(const std::string& FileName)
{
    // Taken before the file is read; kept only when the open succeeds.
    std::unique_ptr<TSessionLock> Lock = LockSessionFile(FileName);
    const bool WasModified = DocumentModified;
    TSessionOpen Open(*Document, *Editor);
    try {
        Open.Open(FileName);
    } catch (...) {
        // Whatever the load changed before it failed stays; the list, the
        // grid and the picture must show that and nothing that is gone. A
        // load that failed before touching anything leaves the document as
        // changed as it was.
        try {
            SyncPlotList();
            RefreshSeriesList();
            lbSeriesClick();
        } catch (const std::exception& E) {
            qWarning("Refreshing the window after a failed open: %s", E.what());
        }
        DocumentModified = WasModified || Open.Changed();
        UpdateCaption();
        if (!SessionLock && Lock && Lock->IsFor(Document->FileName))
            SessionLock = std::move(Lock);
        throw;
    }
    SessionLock = std::move(Lock);
    DocumentModified = false;
    UpdateCaption();
    SyncPlotList();
    RefreshSeriesList();
    // The grid shows the first series' values at once, as after any open.
    SelectSeriesLine(Document->Input->SeriesCount() > 0 ? 0 : -1);
    lbSeriesClick();
    SyncCalibrationActions();
    ForgetExtractionResult();
    View->StartPictureView();
    NoteRecentFile(FileName);
    View->GatherWhenComplete();
}

// ---- Save ----

bool TMainForm::aSaveExecute()
{
    if (IsSaved(Document->FileName)) {
        SaveSession(Document->FileName);
        return true;
    }
    return aSaveAsExecute();
}

bool TMainForm::aSaveAsExecute()
{
    if (!Prompter().FileDialog(SaveDialog))
        return false;
    std::string FileName = SaveDialog.FileName;
    // The dialog adds the extension to a name typed without one, and asks
    // about that name. A prompter that hands the name back as typed has
    // asked about another name than the one written: ask here.
    if (ExtensionPart(FileName).empty()) {
        FileName += SessionExtension;
        SaveDialog.FileName = FileName;
        if (QFileInfo::exists(QString::fromStdString(FileName))
            && ReportMessage(FormatText("%s already exists.\nDo you want to replace it?", { FileName }),
                   TMsgKind::Confirmation, mbYes | mbNo)
                != TModalResult::Yes)
            return false;
    }
    SaveSession(FileName);
    return true;
}

void TMainForm::SaveSession(const std::string& FileName)
{
    // A session another program has open is not written over; the lock
    // goes with the name the document takes, whether the save succeeds.
    SessionLock = LockSessionFile(FileName);
    Document->FileName = FileName;
    Document->SaveToFile(FileName);
    Editor->MarkSaved();
    DocumentModified = false;
    UpdateCaption();
    NoteRecentFile(FileName);
}

// ---- Closing ----

void TMainForm::closeEvent(QCloseEvent* Event)
{
    bool CanClose = true;
    // A failure (a save that could not write) keeps the window open.
    if (RunCommand([&] { FormClose(CanClose); }) && CanClose)
        Event->accept();
    else
        Event->ignore();
}

void TMainForm::FormClose(bool& CanClose)
{
    if (Quitting) {
        SaveSettings();
        return;
    }
    switch (AskToSaveChanges()) {
    case TModalResult::Save:
        // A save dialog cancelled loses nothing: the window stays.
        if (!aSaveExecute())
            CanClose = false;
        break;
    case TModalResult::Discard:
        break;
    default:
        CanClose = false;
        break;
    }
    if (CanClose)
        SaveSettings();
}

void TMainForm::aQuitExecute()
{
    // This window asks first, as the one the user is looking at; its
    // answer holds while the others are asked, and nothing can change it
    // meanwhile because the window takes no input until the end.
    switch (AskToSaveChanges()) {
    case TModalResult::Save:
        if (!aSaveExecute())
            return;
        break;
    case TModalResult::Discard:
        break;
    default:
        return;
    }
    setEnabled(false);
    Windows->CloseOthers([this](bool AllClosed) {
        setEnabled(true);
        // A Cancel in another window stops the quit: this window stays too.
        if (!AllClosed)
            return;
        Quitting = true;
        if (!close())
            Quitting = false;
    });
}

// ---- Export ----

void TMainForm::aExportAllExecute()
{
    if (!Prompter().FileDialog(ExportDialog))
        return;
    TBusyCursor Busy;
    SaveExportToChosenFile(TDataExport(Document->ExportSources()));
}

void TMainForm::SaveExportToChosenFile(const TDataExport& Export)
{
    // A name ending in a format's extension gets that format, as in the
    // batch tool; any other name the format of the filter chosen, and its
    // extension when it has none. The filter list's entries are numbered
    // like TExportFormat; any other index is the first.
    std::string FileName = ExportDialog.FileName;
    TExportFormat Format = ExportFormatByExtension(FileName);
    if (Format == TExportFormat::None) {
        const int Index = ExportDialog.FilterIndex;
        Format = Index >= 1 && Index <= ExportDialogFormatCount() ? TExportFormat(Index) : TExportFormat::Csv;
        if (ExtensionPart(FileName).empty())
            FileName += ExportExtension(Format);
    }
    Export.SaveAs(Format, FileName);
}

// ---- Editor and wizard ----

void TMainForm::aWizardExecute()
{
    if (WizardForm)
        WizardForm->Start();
}

void TMainForm::aEditCSystExecute()
{
    if (!EditCSystDlg)
        return;
    // The editor works on this window's coordinate system, through its edits.
    EditCSystDlg->SetInput(Document->Input.get());
    EditCSystDlg->SetEditor(Editor.get());
    EditCSystDlg->Execute();
}

QAction* TMainForm::WizardAction(const QString& Name) const
{
    return findChild<QAction*>(Name);
}

void TMainForm::SetWizardMode(TWizardMode Mode)
{
    switch (Mode) {
    case TWizardMode::DefineOrigin:
        aModeDefineOrigoExecute();
        break;
    case TWizardMode::DefineXAxis:
        aModeDefineXAxisExecute();
        break;
    case TWizardMode::DefineYAxis:
        aModeDefineYAxisExecute();
        break;
    case TWizardMode::GatherData:
        aModeGatherDataExecute();
        break;
    }
}

TModalResult TMainForm::WizardMessage(const std::string& Text, TMsgKind Kind, TMsgButtons Buttons)
{
    return ReportMessage(Text, Kind, Buttons);
}
