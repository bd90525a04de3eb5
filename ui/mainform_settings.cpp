// The settings file: window placement, panel sizes, the file dialogs' last
// names, the export format and the grid's column widths, read once at
// creation and written once when the window closes.
//
// The file is the only one the program writes on its own, and anyone may
// edit it: whatever it holds, the window must come up usable, or the user
// could not even start the program to get rid of a bad file (it is rewritten
// only at a clean close). So a file too large to be ours, or one the INI
// reader cannot parse, counts as missing; the window's bounds read are kept on
// the screen it opens on; and every size read is kept within the controls'
// minimum sizes and the screen's.

#include "bm_plotharvest_mainform.h"
#include "dataexport.h"

#include "settingslocation.h"
#include "uitext.h"
#include "zoomlens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Largest coordinate or size taken from the file when there is no screen.
constexpr int MaxExtent = 32767;
// Ours holds a few hundred bytes. A larger file is not read at all: the INI
// reader takes the whole file into memory.
constexpr qint64 MaxSettingsBytes = qint64(1) << 20;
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

// A read-only view of the file that finds sections and keys without regard
// to case, as a hand-edited file may spell them.
class TIniReader
{
public:
    // Without settings (a file treated as missing) every key is missing.
    explicit TIniReader(const QSettings* ASettings)
        : Settings(ASettings)
    {
        if (!Settings)
            return;
        for (const QString& Key : Settings->allKeys()) {
            const QString Folded = Key.toCaseFolded();
            if (!Folded.isEmpty() && !Keys.contains(Folded))
                Keys.insert(Folded, Key);
        }
    }

    std::optional<QString> String(const char* Section, const char* Key) const
    {
        if (!Settings)
            return std::nullopt;
        const QString Name = QLatin1String(Section) + QLatin1Char('/') + QLatin1String(Key);
        QString Found = Name;
        if (!Settings->contains(Name)) {
            const auto It = Keys.constFind(Name.toCaseFolded());
            if (It == Keys.constEnd())
                return std::nullopt;
            Found = *It;
        }
        const QVariant V = Settings->value(Found);
        // A value with commas reads as a list.
        if (V.typeId() == QMetaType::QStringList)
            return V.toStringList().join(QLatin1Char(','));
        if (V.canConvert<QString>())
            return V.toString();
        return std::nullopt;
    }

    int Integer(const char* Section, const char* Key, int Default) const
    {
        return Read(Section, Key).value_or(Default);
    }
    // The integer of the key; nullopt when it is missing or no integer.
    std::optional<int> Read(const char* Section, const char* Key) const
    {
        const std::optional<QString> Text = String(Section, Key);
        return Text ? TMainForm::IniInteger(*Text) : std::nullopt;
    }

private:
    const QSettings* Settings;
    QHash<QString, QString> Keys; // folded name -> name as in the file
};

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

// The value of an ASCII digit or hexadecimal letter; -1 for anything else.
int DigitValue(QChar C)
{
    const char16_t U = C.unicode();
    if (U >= u'0' && U <= u'9')
        return U - u'0';
    if (U >= u'a' && U <= u'f')
        return U - u'a' + 10;
    if (U >= u'A' && U <= u'F')
        return U - u'A' + 10;
    return -1;
}

// Whether the settings file may be handed to the INI reader: a regular file
// (a device or a pipe could be read for ever) of at most MaxSettingsBytes.
bool ReadableSize(const QFileInfo& Info)
{
    return Info.isFile() && Info.size() <= MaxSettingsBytes;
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
    const QString T = Text.trimmed();
    qsizetype i = 0;
    bool Negative = false;
    if (i < T.size() && (T[i] == QLatin1Char('-') || T[i] == QLatin1Char('+'))) {
        Negative = T[i] == QLatin1Char('-');
        ++i;
    }
    int Base = 10;
    if (T.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        Base = 16;
        i += 2;
    } else if (i < T.size() && T[i] == QLatin1Char('$')) {
        Base = 16;
        ++i;
    }
    if (i >= T.size())
        return std::nullopt;
    // Above this no 32-bit value can come out, however many digits follow.
    constexpr int64_t Limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t Value = 0;
    for (; i < T.size(); ++i) {
        const int Digit = DigitValue(T[i]);
        if (Digit < 0 || Digit >= Base)
            return std::nullopt;
        Value = Value * Base + Digit;
        if (Value > Limit)
            return std::nullopt;
    }
    if (Negative)
        Value = -Value;
    if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int(Value);
}

void TMainForm::LoadSettings()
{
    const QString File = Q(SettingsFileName());
    std::optional<QSettings> Settings;
    if (ReadableSize(QFileInfo(File))) {
        Settings.emplace(File, QSettings::IniFormat);
        // The reader parses sections when they are first used; a damaged
        // one shows only then.
        (void)Settings->allKeys();
        if (Settings->status() != QSettings::NoError)
            Settings.reset();
    }
    const TIniReader Ini(Settings ? &*Settings : nullptr);

    if (Ini.Integer("Window", "Maximized", 1) != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        const QSize Least = minimumSizeHint().expandedTo(QSize(1, 1));
        const int Left = Clamp(Ini.Integer("Window", "Left", x()), -MaxExtent, MaxExtent);
        const int Top = Clamp(Ini.Integer("Window", "Top", y()), -MaxExtent, MaxExtent);
        const int Width = Clamp(Ini.Integer("Window", "Width", width()), Least.width(), MaxExtent);
        const int Height = Clamp(Ini.Integer("Window", "Height", height()), Least.height(), MaxExtent);
        QRect Bounds(Left, Top, Width, Height);
        // Only bounds from the file are checked against the screen: the
        // design bounds are the window's own.
        const bool FromFile = Ini.Read("Window", "Left") || Ini.Read("Window", "Top")
            || Ini.Read("Window", "Width") || Ini.Read("Window", "Height");
        if (FromFile)
            Bounds = PlaceOnScreen(Bounds, Least, AvailableArea(Bounds));
        move(Bounds.topLeft());
        resize(Bounds.size());
    }

    // No panel can be larger than the screen.
    const QRect Screen = AvailableArea(geometry());
    const int MaxWidth = Screen.isEmpty() ? MaxExtent : Screen.width();
    const int MaxHeight = Screen.isEmpty() ? MaxExtent : Screen.height();
    SetToolBoxSize(
        Clamp(Ini.Integer("View", "ToolBoxSize", ToolBoxSize()), fldToolBox->minimumWidth(), MaxWidth));
    SetSeriesListSize(
        Clamp(Ini.Integer("View", "SeriesListSize", SeriesListSize()), lbSeries->minimumHeight(), MaxHeight));
    SetZoomSize(Clamp(Ini.Integer("View", "ZoomSize", ZoomSize()), pbZoom->minimumHeight(), MaxHeight));

    const auto Path
        = [&](const char* Key) { return Ini.String("DialogPaths", Key).value_or(QString()).toStdString(); };
    ApplyPath(OpenDialog, Path("Open"));
    ApplyPath(SaveDialog, Path("Save"));
    ApplyPath(ExportDialog, Path("Export"));
    // The dialog has four formats; an index of none of them would export
    // nothing at all.
    const int Filter = Ini.Integer("DialogPaths", "ExportFilter", 1);
    ExportDialog.FilterIndex = Filter >= 1 && Filter <= ExportDialogFormatCount() ? Filter : 1;
    ApplyPath(OpenPictureDialog, Path("LoadPicture"));
    ApplyPath(SavePictureDialog, Path("SavePicture"));

    const int LeastColumn = grCoords->horizontalHeader()->minimumSectionSize();
    for (int i = 0; i < 3; ++i) {
        const std::string Key = FormatText("Col%dWidth", { std::to_string(i) });
        SavedColWidths[size_t(i)]
            = Clamp(Ini.Integer("Columns", Key.c_str(), SavedColWidths[size_t(i)]), LeastColumn, MaxWidth);
    }
}

void TMainForm::SaveSettings()
{
    const std::string Path = SettingsFileName();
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
    const QString File = Q(Path);
    const QFileInfo Target(File);
    if (Target.exists()) {
        if (!Target.isFile() || !Target.isWritable())
            return false;
    } else {
        const QFileInfo Folder(Target.absolutePath());
        if (!Folder.isDir() || !Folder.isWritable())
            return false;
    }

    // A file the settings object cannot parse leaves it reporting that for
    // good, which would hide a failed write. Its readable keys are kept and
    // the file is written anew. One too large to be read is emptied unread.
    std::vector<std::pair<QString, QVariant>> Kept;
    if (Target.exists() && !ReadableSize(Target)) {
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

    S.setValue("DialogPaths/Open", Q(OpenDialog.FileName));
    S.setValue("DialogPaths/Save", Q(SaveDialog.FileName));
    S.setValue("DialogPaths/Export", Q(ExportDialog.FileName));
    S.setValue("DialogPaths/ExportFilter", ExportDialog.FilterIndex);
    S.setValue("DialogPaths/LoadPicture", Q(OpenPictureDialog.FileName));
    S.setValue("DialogPaths/SavePicture", Q(SavePictureDialog.FileName));

    for (int i = 0; i < 3; ++i)
        S.setValue(Q(FormatText("Columns/Col%dWidth", { std::to_string(i) })), SavedColWidths[size_t(i)]);

    S.sync();
    return S.status() == QSettings::NoError;
}
