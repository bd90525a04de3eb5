#pragma once
// Saving a file safely: written under a temporary name in the target's own
// folder and moved over the target only when complete, so a failed or killed
// save never damages the file it was to replace.
//
// A killed save leaves its temporary file behind. The name tells whose it is,
// ".<target name>.cg-tmp-<process id>-<random>", and the file is locked while
// it is written; the next successful save of the same target removes those
// left by processes that are gone and that nobody holds locked (a save still
// running in another instance keeps its own).
//
// A target that is a symbolic link: by default the save replaces the file the
// link points to and the link stays (the window saves where its user points).
// A program that writes unattended into folders others may write to (the
// batch tool) refuses such targets instead, so that a link placed there
// cannot make it overwrite a file elsewhere: SetLinkPolicy(Refuse) for the
// whole process. Either way the temporary file is created anew and moved over
// the target, never written through a link.
//
// Every file the program writes goes through here: sessions (the storage
// layer over libgsf), exports, the batch tool's outputs. Free of Qt and glib.

#include <cstdio>
#include <string>

struct TTempFile
{
    std::string Target; // the file to replace, symbolic links resolved when followed
    std::string Path; // the temporary file
    std::FILE* File = nullptr; // open for writing while the save runs
    int Fd = -1;
};

enum class TLinkPolicy
{
    Follow, // replace the file the link points to
    Refuse // fail with "Is a symbolic link"
};
void SetLinkPolicy(TLinkPolicy Policy);
TLinkPolicy LinkPolicy();

// The start of the names of Target's temporary files: ".<name>.cg-tmp-".
std::string TempFilePrefix(const std::string& Target);

// Creates a new temporary file for Target (which need not exist). False with
// Reason in the system's words when it cannot ("Not a directory"; "Is not a
// regular file" for a target that is a folder or a device; "Is a symbolic
// link" for a link under TLinkPolicy::Refuse).
bool OpenTempFile(const std::string& Target, TTempFile& Temp, std::string& Reason);

// Writes the file through to the disk, closes it and moves it over its
// target, then removes the target's stale temporary files. False with Reason
// when any step fails; the temporary file is gone afterwards either way.
bool CommitTempFile(TTempFile& Temp, std::string& Reason);

// For a library that writes a file by name itself (the settings object): our
// handle is closed, and the file now at Temp.Path, whoever wrote it, goes
// to the disk and over the target as in CommitTempFile.
bool CommitTempFileByName(TTempFile& Temp, std::string& Reason);

// Closes and removes the temporary file.
void DiscardTempFile(TTempFile& Temp);

// Removes the temporary files of Target left by saves that were killed;
// returns how many.
int RemoveStaleTempFiles(const std::string& Target);
