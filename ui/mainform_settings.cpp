// The settings file: window placement, panel sizes, the file dialogs' last
// names, the export format and the grid's column widths, read once at
// creation and written once when the window closes.
//
// The file is the only one the program writes on its own, and anyone may
// edit it: whatever it holds, the window must come up usable. Every number
// read is kept within the controls' minimum sizes and within a range Qt's
// geometry handles.

#include "bm_plotharvest_mainform.h"

#include "settingslocation.h"
#include "uitext.h"
#include "zoomlens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QListWidget>
#include <QSettings>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Largest coordinate or size taken from the file.
constexpr int MaxExtent = 32767;
constexpr int ExportFilterCount = 4;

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
    explicit TIniReader(const QSettings& ASettings)
        : Settings(ASettings)
    {
        for (const QString& Key : Settings.allKeys()) {
            const QString Folded = Key.toCaseFolded();
            if (!Folded.isEmpty() && !Keys.contains(Folded))
                Keys.insert(Folded, Key);
        }
    }

    std::optional<QString> String(const char* Section, const char* Key) const
    {
        const QString Name = QLatin1String(Section) + QLatin1Char('/') + QLatin1String(Key);
        QString Found = Name;
        if (!Settings.contains(Name)) {
            const auto It = Keys.constFind(Name.toCaseFolded());
            if (It == Keys.constEnd())
                return std::nullopt;
            Found = *It;
        }
        const QVariant V = Settings.value(Found);
        // A value with commas reads as a list.
        if (V.typeId() == QMetaType::QStringList)
            return V.toStringList().join(QLatin1Char(','));
        if (V.canConvert<QString>())
            return V.toString();
        return std::nullopt;
    }

    int Integer(const char* Section, const char* Key, int Default) const
    {
        const std::optional<QString> Text = String(Section, Key);
        if (!Text)
            return Default;
        return TMainForm::IniInteger(*Text).value_or(Default);
    }

private:
    const QSettings& Settings;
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

} // namespace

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
    const QSettings Settings(Q(SettingsFileName()), QSettings::IniFormat);
    const TIniReader Ini(Settings);

    if (Ini.Integer("Window", "Maximized", 1) != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        const QSize Least = minimumSizeHint().expandedTo(QSize(1, 1));
        const int Left = Clamp(Ini.Integer("Window", "Left", x()), -MaxExtent, MaxExtent);
        const int Top = Clamp(Ini.Integer("Window", "Top", y()), -MaxExtent, MaxExtent);
        const int Width = Clamp(Ini.Integer("Window", "Width", width()), Least.width(), MaxExtent);
        const int Height = Clamp(Ini.Integer("Window", "Height", height()), Least.height(), MaxExtent);
        move(Left, Top);
        resize(Width, Height);
    }

    SetToolBoxSize(
        Clamp(Ini.Integer("View", "ToolBoxSize", ToolBoxSize()), fldToolBox->minimumWidth(), MaxExtent));
    SetSeriesListSize(
        Clamp(Ini.Integer("View", "SeriesListSize", SeriesListSize()), lbSeries->minimumHeight(), MaxExtent));
    SetZoomSize(Clamp(Ini.Integer("View", "ZoomSize", ZoomSize()), pbZoom->minimumHeight(), MaxExtent));

    const auto Path
        = [&](const char* Key) { return Ini.String("DialogPaths", Key).value_or(QString()).toStdString(); };
    ApplyPath(OpenDialog, Path("Open"));
    ApplyPath(SaveDialog, Path("Save"));
    ApplyPath(ExportDialog, Path("Export"));
    // The dialog has four formats; an index of none of them would export
    // nothing at all.
    const int Filter = Ini.Integer("DialogPaths", "ExportFilter", 1);
    ExportDialog.FilterIndex = Filter >= 1 && Filter <= ExportFilterCount ? Filter : 1;
    ApplyPath(OpenPictureDialog, Path("LoadPicture"));
    ApplyPath(SavePictureDialog, Path("SavePicture"));

    const int LeastColumn = grCoords->horizontalHeader()->minimumSectionSize();
    for (int i = 0; i < 3; ++i) {
        const std::string Key = FormatText("Col%dWidth", { std::to_string(i) });
        SavedColWidths[size_t(i)]
            = Clamp(Ini.Integer("Columns", Key.c_str(), SavedColWidths[size_t(i)]), LeastColumn, MaxExtent);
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
    // the file is written anew.
    std::vector<std::pair<QString, QVariant>> Kept;
    {
        const QSettings Probe(File, QSettings::IniFormat);
        if (Probe.status() == QSettings::FormatError) {
            for (const QString& Key : Probe.allKeys()) {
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
