/*
 * Picks where the settings are kept. The program's path with its last suffix replaced by ".ini" is
 * used when that file, or failing it its folder, may be written. Otherwise a file of the same base
 * name in a "curvegleaner" folder of the user's generic configuration location is used, and that
 * folder is made on the spot.
 */
#include "ui/settingslocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

std::string SettingsFileFor(const QString& ProgramFile)
{
    const QFileInfo Program(ProgramFile);
    const QString Suffix = Program.suffix();
    // Only the last suffix goes, and only from the file name: "/opt/tool.bin.exe" gives
    // "/opt/tool.bin", and "/a.b/tool" stays whole.
    const QString Base
        = Suffix.isEmpty() ? ProgramFile : ProgramFile.left(ProgramFile.size() - Suffix.size() - 1);
    const QString Beside = Base + QStringLiteral(".ini");

    const QFileInfo File(Beside);
    const bool Writable
        = File.exists() ? File.isFile() && File.isWritable() : QFileInfo(File.absolutePath()).isWritable();
    if (Writable)
        return Beside.toStdString();

    const QString Config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With no configuration location there is nowhere else to go, so the file beside the program
    // is returned after all.
    if (Config.isEmpty())
        return Beside.toStdString();
    const QString Folder = Config + QStringLiteral("/curvegleaner");
    // Made now, so writing the file at close needs nothing more than the
    // check every settings file gets.
    QDir().mkpath(Folder);
    return (Folder + QLatin1Char('/') + QFileInfo(Base).fileName() + QStringLiteral(".ini")).toStdString();
}
