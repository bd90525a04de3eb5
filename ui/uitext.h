#pragma once
// Small text helpers of the windows: the parts of a file path as the window
// shows and compares them, and the filling of the program's message formats.

#include <initializer_list>
#include <string>

// Everything up to and including the last "/"; empty when there is none, so a
// bare name like "Untitled" has no folder part.
std::string FolderPart(const std::string& Path);
// Everything after the last "/".
std::string FileNamePart(const std::string& Path);
// The extension of the file-name part, dot included ("" when it has none).
std::string ExtensionPart(const std::string& Path);
// Equality without regard to case.
bool SameTextIgnoringCase(const std::string& A, const std::string& B);

// Replaces the "%s" and "%d" of Format, in order, by Args (already text).
// Surplus conversions stay as they are; surplus arguments are ignored.
std::string FormatText(const std::string& Format, std::initializer_list<std::string> Args);
