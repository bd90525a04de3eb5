/*
 * Reads the window's INI settings into optional values through QSettings, after a size and
 * file-type check. A case-folded index of every key, built once, lets TIniReader fall back from
 * the exact "Section/Key" to any other spelling in the file. Each value is read as text through
 * String, and the integers then go through ParseIniInteger. That parser takes decimal or
 * hexadecimal with an optional sign and turns down anything outside 32 bits, so a value out of
 * range counts as missing.
 */
#include "ui/settingsreader.h"

#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStringList>

#include <cstdint>
#include <limits>

namespace {

// A read-only view of the file that finds sections and keys without regard
// to case, as a hand-edited file may spell them.
class TIniReader
{
public:
    // Keys arrive as "Section/Key". When two differ only in case, the one that comes first in
    // AllKeys is kept and the others cannot be reached.
    explicit TIniReader(const QSettings& ASettings, const QStringList& AllKeys)
        : Settings(ASettings)
    {
        for (const QString& Key : AllKeys) {
            const QString Folded = Key.toCaseFolded();
            if (!Folded.isEmpty() && !Keys.contains(Folded))
                Keys.insert(Folded, Key);
        }
    }

    // The text of Section/Key. The exact name is tried first, then its case-folded form through
    // Keys. Nullopt when neither is there or the value has no text form.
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

    // The integer of the key; nullopt when it is missing or no integer.
    std::optional<int> Integer(const char* Section, const char* Key) const
    {
        const std::optional<QString> Text = String(Section, Key);
        return Text ? ParseIniInteger(*Text) : std::nullopt;
    }

private:
    // Held by reference, so the reader must not outlive the QSettings it was built on.
    const QSettings& Settings;
    QHash<QString, QString> Keys; // folded name -> name as in the file
};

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

bool SettingsFileReadable(const QFileInfo& Info)
{
    // A missing file is no file, so it fails here too and is never opened.
    return Info.isFile() && Info.size() <= MaxSettingsBytes;
}

std::optional<TSettingsValues> ReadSettingsFile(const QString& File)
{
    if (!SettingsFileReadable(QFileInfo(File)))
        return std::nullopt;
    const QSettings Settings(File, QSettings::IniFormat);
    // The reader parses sections when they are first used; a damaged one
    // shows only then.
    const QStringList AllKeys = Settings.allKeys();
    // A parse error makes the whole file count as missing rather than giving partial values.
    if (Settings.status() != QSettings::NoError)
        return std::nullopt;
    const TIniReader Ini(Settings, AllKeys);

    TSettingsValues V;
    V.Maximized = Ini.Integer("Window", "Maximized");
    V.Left = Ini.Integer("Window", "Left");
    V.Top = Ini.Integer("Window", "Top");
    V.Width = Ini.Integer("Window", "Width");
    V.Height = Ini.Integer("Window", "Height");
    V.ToolBoxSize = Ini.Integer("View", "ToolBoxSize");
    V.SeriesListSize = Ini.Integer("View", "SeriesListSize");
    V.ZoomSize = Ini.Integer("View", "ZoomSize");
    V.MaxMegapixels = Ini.Integer("Pictures", "MaxMegapixels");
    V.Open = Ini.String("DialogPaths", "Open");
    V.Save = Ini.String("DialogPaths", "Save");
    V.Export = Ini.String("DialogPaths", "Export");
    V.ExportFilter = Ini.Integer("DialogPaths", "ExportFilter");
    V.LoadPicture = Ini.String("DialogPaths", "LoadPicture");
    V.SavePicture = Ini.String("DialogPaths", "SavePicture");
    // The loop runs over ColWidths' size, so this array needs a name for every column.
    const char* const Columns[] = { "Col0Width", "Col1Width", "Col2Width" };
    for (size_t i = 0; i < V.ColWidths.size(); ++i)
        V.ColWidths[i] = Ini.Integer("Columns", Columns[i]);
    // Keys are read in order and gaps are skipped: File1 and File3 alone give a list of two.
    for (int i = 1; i <= RecentFileCount; ++i) {
        const std::string Key = "File" + std::to_string(i);
        const std::optional<QString> File = Ini.String("RecentFiles", Key.c_str());
        if (File && !File->isEmpty())
            V.RecentFiles << *File;
    }
    return V;
}

std::optional<int> ParseIniInteger(const QString& Text)
{
    const QString T = Text.trimmed();
    qsizetype i = 0;
    bool Negative = false;
    if (i < T.size() && (T[i] == QLatin1Char('-') || T[i] == QLatin1Char('+'))) {
        Negative = T[i] == QLatin1Char('-');
        ++i;
    }
    int Base = 10;
    // A string shorter than two characters here compares unequal, so a lone "0" is decimal zero.
    if (T.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        Base = 16;
        i += 2;
    } else if (i < T.size() && T[i] == QLatin1Char('$')) {
        Base = 16;
        ++i;
    }
    // Nothing after the sign or prefix: "-", "$" and "0x" are no integers.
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
        // Limit is 2147483648, the size of INT32_MIN. Both "-2147483648" and "2147483648" pass
        // this loop, and the range check below keeps the first and turns down the second.
        // "$FFFFFFFF" stops here.
        if (Value > Limit)
            return std::nullopt;
    }
    if (Negative)
        Value = -Value;
    if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int(Value);
}
