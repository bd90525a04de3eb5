// The settings file: window placement, panel sizes, the file dialogs' last
// names, the export format, the grid's column widths and the largest
// picture loaded, read once at
// creation and written once when the window closes.
//
// Several windows (each its own process: New starts one) share the file. The
// list of recent sessions is the program's, not a window's: it is read before
// and written at each change (mainwindow_desktop.cpp). A window that did not use
// a file dialog leaves that dialog's name as the file has it by then, so the
// last window closed does not put back what the first one read.
//
// The file is the only one the program writes on its own, and anyone may
// edit it: whatever it holds, the window must come up usable, or the user
// could not even start the program to get rid of a bad file (it is rewritten
// only at a clean close). So a file too large to be ours, or one the INI
// reader cannot parse, counts as missing; the window's bounds read are kept on
// the screen it opens on; and every size read is kept within the controls'
// minimum sizes and the screen's.

#include "core/dataexport.h"
#include "document/picture.h"
#include "ui/mainwindow/mainwindow.h"

#include "core/savefile.h"
#include "ui/settingslocation.h"
#include "ui/settingsreader.h"
#include "ui/uitext.h"
#include "ui/view/zoomlens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Largest coordinate or size taken from the file when there is no screen.
constexpr int MaxExtent = 32767;
// Of a window placed partly off its screen, at least this much stays on it.
constexpr int MinVisible = 64;

std::string& SettingsPathOverride()
{
    static std::string Path;
    return Path;
}

int Clamp(int Value, int Low, int High)
{
    return std::clamp(Value, Low, std::max(Low, High));
}

// The file name is the whole path, the initial folder everything before the
// last separator.
void ApplyPath(TFileDialogRequest& Dialog, const std::string& Path)
{
    Dialog.FileName = Path;
    const size_t Slash = Path.find_last_of('/');
    Dialog.InitialDir = Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
}

QString Q(const std::string& S)
{
    return QString::fromStdString(S);
}

// The available area of the screen a window of bounds Wanted opens on: the
// one it overlaps most, else the primary screen. Empty without a screen.
QRect AvailableArea(const QRect& Wanted)
{
    QRect Best;
    qint64 BestArea = -1;
    for (const QScreen* S : QGuiApplication::screens()) {
        const QRect Area = S->availableGeometry();
        const QRect Common = Area.intersected(Wanted);
        const qint64 Overlap = Common.isEmpty() ? 0 : qint64(Common.width()) * Common.height();
        if (Overlap > BestArea) {
            BestArea = Overlap;
            Best = Area;
        }
    }
    if (BestArea <= 0 && QGuiApplication::primaryScreen())
        Best = QGuiApplication::primaryScreen()->availableGeometry();
    return Best;
}

} // namespace

QRect TMainForm::PlaceOnScreen(const QRect& Wanted, const QSize& Least, const QRect& Area)
{
    if (Area.isEmpty())
        return Wanted;
    // Never larger than the screen, unless the window cannot be made smaller.
    const int W = Clamp(Wanted.width(), Least.width(), Area.width());
    const int H = Clamp(Wanted.height(), Least.height(), Area.height());
    // At least partly on the screen, the top edge (where the title bar is
    // grabbed) never above it.
    const int ShowX = std::min(MinVisible, W);
    const int ShowY = std::min(MinVisible, H);
    const int64_t AreaRight = int64_t(Area.x()) + Area.width();
    const int64_t AreaBottom = int64_t(Area.y()) + Area.height();
    const int X = int(std::clamp<int64_t>(Wanted.x(), int64_t(Area.x()) - W + ShowX, AreaRight - ShowX));
    const int Y = int(std::clamp<int64_t>(Wanted.y(), Area.y(), AreaBottom - ShowY));
    return QRect(X, Y, W, H);
}

std::string TMainForm::SettingsFileName()
{
    if (!SettingsPathOverride().empty())
        return SettingsPathOverride();
    return SettingsFileFor(QCoreApplication::applicationFilePath());
}

void TMainForm::SetSettingsFileName(const std::string& Path)
{
    SettingsPathOverride() = Path;
}

std::optional<int> TMainForm::IniInteger(const QString& Text)
{
    return ParseIniInteger(Text);
}

void TMainForm::LoadSettings()
{
    // A file that counts as missing gives every default.
    const TSettingsValues Ini = ReadSettingsFile(Q(SettingsFileName())).value_or(TSettingsValues());

    if (Ini.Maximized.value_or(1) != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        const QSize Least = minimumSizeHint().expandedTo(QSize(1, 1));
        const int Left = Clamp(Ini.Left.value_or(x()), -MaxExtent, MaxExtent);
        const int Top = Clamp(Ini.Top.value_or(y()), -MaxExtent, MaxExtent);
        const int Width = Clamp(Ini.Width.value_or(width()), Least.width(), MaxExtent);
        const int Height = Clamp(Ini.Height.value_or(height()), Least.height(), MaxExtent);
        QRect Bounds(Left, Top, Width, Height);
        // Only bounds from the file are checked against the screen: the
        // design bounds are the window's own.
        const bool FromFile = Ini.Left || Ini.Top || Ini.Width || Ini.Height;
        if (FromFile)
            Bounds = PlaceOnScreen(Bounds, Least, AvailableArea(Bounds));
        move(Bounds.topLeft());
        resize(Bounds.size());
    }

    // No panel can be larger than the screen.
    const QRect Screen = AvailableArea(geometry());
    const int MaxWidth = Screen.isEmpty() ? MaxExtent : Screen.width();
    const int MaxHeight = Screen.isEmpty() ? MaxExtent : Screen.height();
    SetToolBoxSize(Clamp(Ini.ToolBoxSize.value_or(ToolBoxSize()), fldToolBox->minimumWidth(), MaxWidth));
    SetSeriesListSize(
        Clamp(Ini.SeriesListSize.value_or(SeriesListSize()), lbSeries->minimumHeight(), MaxHeight));
    SetZoomSize(Clamp(Ini.ZoomSize.value_or(ZoomSize()), pbZoom->minimumHeight(), MaxHeight));

    ApplyDialogPaths(Ini);
    LoadedDialogs = DialogState();

    const int LeastColumn = grCoords->horizontalHeader()->minimumSectionSize();
    for (size_t i = 0; i < SavedColWidths.size(); ++i)
        SavedColWidths[i] = Clamp(Ini.ColWidths[i].value_or(SavedColWidths[i]), LeastColumn, MaxWidth);
    SetRecentFiles(Ini.RecentFiles);
    // Not 0 or below: that would refuse every picture.
    const int Megapixels = Ini.MaxMegapixels.value_or(int(TPicture::DefaultMaxMegapixels));
    TPicture::SetMaxMegapixels(Megapixels >= 1 ? Megapixels : TPicture::DefaultMaxMegapixels);
}

void TMainForm::ApplyDialogPaths(const TSettingsValues& Ini)
{
    const auto Path
        = [](const std::optional<QString>& Value) { return Value.value_or(QString()).toStdString(); };
    ApplyPath(OpenDialog, Path(Ini.Open));
    ApplyPath(SaveDialog, Path(Ini.Save));
    ApplyPath(ExportDialog, Path(Ini.Export));
    // An index of none of the dialog's formats would export nothing at all.
    const int Filter = Ini.ExportFilter.value_or(1);
    ExportDialog.FilterIndex = Filter >= 1 && Filter <= ExportDialogFormatCount() ? Filter : 1;
    ApplyPath(OpenPictureDialog, Path(Ini.LoadPicture));
    ApplyPath(SavePictureDialog, Path(Ini.SavePicture));
}

std::array<std::string, 5> TMainForm::DialogState() const
{
    return { OpenDialog.FileName, SaveDialog.FileName,
        ExportDialog.FileName + "\n" + std::to_string(ExportDialog.FilterIndex), OpenPictureDialog.FileName,
        SavePictureDialog.FileName };
}

void TMainForm::TakeOtherWindowsSettings()
{
    const std::optional<TSettingsValues> Ini = ReadSettingsFile(Q(SettingsFileName()));
    if (!Ini)
        return;
    // Each dialog this window has not used takes what the file holds now.
    const std::array<std::string, 5> Now = DialogState();
    TFileDialogRequest* Dialogs[]
        = { &OpenDialog, &SaveDialog, &ExportDialog, &OpenPictureDialog, &SavePictureDialog };
    std::array<TFileDialogRequest, 5> Kept;
    for (size_t i = 0; i < Kept.size(); ++i)
        Kept[i] = *Dialogs[i];
    ApplyDialogPaths(*Ini);
    for (size_t i = 0; i < Kept.size(); ++i)
        if (Now[i] != LoadedDialogs[i])
            *Dialogs[i] = Kept[i];
    RecentFiles.Set(Ini->RecentFiles);
    UpdateRecentMenu();
}

void TMainForm::SaveSettings()
{
    const std::string Path = SettingsFileName();
    TakeOtherWindowsSettings();
    bool Written = false;
    try {
        Written = WriteSettings(Path);
    } catch (const std::exception& E) {
        qWarning("Writing the settings: %s", E.what());
    }
    if (!Written)
        ReportMessage(
            "Could not write settings to " + Path + ". No settings will be saved.", TMsgKind::Warning, mbOK);
}

bool TMainForm::WriteSettings(const std::string& Path)
{
    const QFileInfo Target(Q(Path));
    if (Target.exists()) {
        if (!Target.isFile() || !Target.isWritable())
            return false;
    } else {
        const QFileInfo Folder(Target.absolutePath());
        if (!Folder.isDir() || !Folder.isWritable())
            return false;
    }

    // The settings object writes a copy beside the file, which replaces the
    // file once it is checked: the object's own replacing can put an empty
    // file in place on a full disk and report success. Where the folder
    // takes no new file, the file is written in place.
    TTempFile Temp;
    std::string Why;
    const bool Beside = OpenTempFile(Path, Temp, Why);
    struct TDiscard
    {
        TTempFile& Temp;
        ~TDiscard() { DiscardTempFile(Temp); }
    } Discard { Temp };
    if (Beside) {
        QFile Old(Q(Path));
        if (Target.exists() && Old.open(QIODevice::ReadOnly)) {
            const QByteArray Bytes = Old.read(qint64(MaxSettingsBytes) + 1);
            if (std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), Temp.File) != size_t(Bytes.size()))
                return false;
        }
        if (std::fflush(Temp.File) != 0)
            return false;
    }
    const QString File = Beside ? Q(Temp.Path) : Q(Path);
    const QFileInfo Written(File);

    // A file the settings object cannot parse leaves it reporting that for
    // good, which would hide a failed write. Its readable keys are kept and
    // the file is written anew. One too large to be read is emptied unread.
    std::vector<std::pair<QString, QVariant>> Kept;
    if (Written.exists() && !SettingsFileReadable(Written)) {
        QFile Damaged(File);
        if (!Damaged.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    } else {
        const QSettings Probe(File, QSettings::IniFormat);
        // Sections are parsed when first used: only then is the damage seen.
        const QStringList ProbeKeys = Probe.allKeys();
        if (Probe.status() == QSettings::FormatError) {
            for (const QString& Key : ProbeKeys) {
                if (Key.split(QLatin1Char('/')).contains(QString()))
                    continue;
                const QVariant Value = Probe.value(Key);
                if (Value.isValid())
                    Kept.emplace_back(Key, Value);
            }
            // Emptied in place: the folder need not be writable.
            QFile Damaged(File);
            if (!Damaged.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
        }
    }

    {
        QSettings S(File, QSettings::IniFormat);
        if (S.status() != QSettings::NoError)
            return false;
        // A writable file in a folder the user may not write to (beside a
        // program installed for everyone) is written in place.
        S.setAtomicSyncRequired(false);
        for (const auto& [Key, Value] : Kept)
            S.setValue(Key, Value);

        // The whole section goes, keys the program does not know included.
        for (const QString& Group : S.childGroups())
            if (Group.compare(QLatin1String("Window"), Qt::CaseInsensitive) == 0)
                S.remove(Group);
        if (isMaximized()) {
            S.setValue("Window/Maximized", 1);
        } else {
            S.setValue("Window/Maximized", 0);
            S.setValue("Window/Left", x());
            S.setValue("Window/Top", y());
            S.setValue("Window/Width", width());
            S.setValue("Window/Height", height());
        }

        S.setValue("View/ToolBoxSize", ToolBoxSize());
        S.setValue("View/SeriesListSize", SeriesListSize());
        S.setValue("View/ZoomSize", ZoomSize());
        S.setValue("Pictures/MaxMegapixels", qint64(TPicture::MaxMegapixels()));

        S.setValue("DialogPaths/Open", Q(OpenDialog.FileName));
        S.setValue("DialogPaths/Save", Q(SaveDialog.FileName));
        S.setValue("DialogPaths/Export", Q(ExportDialog.FileName));
        S.setValue("DialogPaths/ExportFilter", ExportDialog.FilterIndex);
        S.setValue("DialogPaths/LoadPicture", Q(OpenPictureDialog.FileName));
        S.setValue("DialogPaths/SavePicture", Q(SavePictureDialog.FileName));

        for (int i = 0; i < 3; ++i)
            S.setValue(Q(FormatText("Columns/Col%dWidth", { std::to_string(i) })), SavedColWidths[size_t(i)]);

        WriteRecentFiles(S);

        S.sync();
        if (S.status() != QSettings::NoError)
            return false;
    }
    if (!Beside)
        return true;
    // What reached the copy is what was meant: a copy emptied by a full
    // disk never replaces the file. Read as bytes: a settings object would
    // answer from the values it keeps in memory.
    QFile Check(File);
    if (!Check.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Bytes = Check.read(qint64(MaxSettingsBytes) + 1);
    if (!Bytes.contains("[View]") || !Bytes.contains("ToolBoxSize=" + QByteArray::number(ToolBoxSize())))
        return false;
    return CommitTempFileByName(Temp, Why);
}
