#pragma once
// Where the settings file lives. Beside the program, with the program's base
// name and ".ini", whenever the program may write there: a build tree, a
// program unpacked into a folder of one's own. A program installed for
// everyone sits in a folder its users cannot write to; their settings then
// live in their own configuration folder, read and written in the same place.

#include <QString>

#include <string>

// The settings file for the program file ProgramFile. The file beside it when
// it is a writable file, or when it does not exist and its folder is
// writable; otherwise "curvegleaner/<base name>.ini" in the user's
// configuration folder (the folder is made when missing). Beside the program
// too when the user has no configuration folder at all.
std::string SettingsFileFor(const QString& ProgramFile);
