#pragma once
// Reading the window's settings file, without any window: the values as the
// file holds them, each missing when absent or not of its type. The main
// window checks them against its controls and the screen before it uses
// them (mainwindow_settings.cpp).
//
// Qt Core only, so the fuzzing of the reader needs no widgets.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QFileInfo;

// Ours holds a few hundred bytes. A larger file is never read: the INI reader
// takes the whole file into memory.
constexpr qint64 MaxSettingsBytes = qint64(1) << 20;
// The File menu lists this many recent sessions.
constexpr int RecentFileCount = 8;

struct TSettingsValues
{
    // [Window]
    std::optional<int> Maximized, Left, Top, Width, Height;
    // [View]
    std::optional<int> ToolBoxSize, SeriesListSize, ZoomSize;
    // [DialogPaths]
    std::optional<QString> Open, Save, Export, LoadPicture, SavePicture;
    std::optional<int> ExportFilter;
    // [Columns] Col0Width to Col2Width
    std::array<std::optional<int>, 3> ColWidths;
    // [Pictures] the largest picture loaded, in megapixels
    std::optional<int> MaxMegapixels;
    // [RecentFiles] File1 to File8, most recent first; missing and empty
    // keys left out
    QStringList RecentFiles;
};

// Whether the file may be handed to the INI reader: a regular file (a device
// or a pipe could be read for ever) of at most MaxSettingsBytes.
bool SettingsFileReadable(const QFileInfo& Info);

// The values of the settings file File, sections and keys found without
// regard to case. Nullopt when the file counts as missing: it does not exist,
// is no regular file, is larger than MaxSettingsBytes or does not parse.
std::optional<TSettingsValues> ReadSettingsFile(const QString& File);

// An integer of the settings file: decimal, or hexadecimal after "0x", "0X"
// or "$", with an optional sign, within 32 bits; otherwise nullopt.
std::optional<int> ParseIniInteger(const QString& Text);
