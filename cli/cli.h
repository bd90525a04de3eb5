#pragma once
// curvegleaner-cli: sessions for scripts, without a display.
//
// Every command is one entry of the command table (cli.cpp): its name, the
// arguments and options it takes, its help, and the function that runs it.
// The command line is read once by QCommandLineParser against every option
// of every command; the table then says which command may use which.
//
// Exit codes: 0 done, 1 the session or the output failed (message on stderr
// after "error: "), 2 the command line was wrong (a short usage on stderr).

#include <string>
#include <vector>

#include "core/dataexport.h"
#include "document/document.h"
#include <memory>

class TPrompter;

class QCommandLineParser;

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// What a command's function gets: its arguments and options as the shell
// passed them (bytes, not decoded).
class TCliCall
{
public:
    TCliCall(const QCommandLineParser& AParser, std::vector<std::string> AArgs, bool AKeepGoing)
        : Args(std::move(AArgs))
        , KeepGoing(AKeepGoing)
        , Parser(AParser)
    { }

    std::vector<std::string> Args; // after the command's name
    bool KeepGoing;
    // The whole command line after the program's name, in order: for
    // options whose place matters (new's --plot and the options after it).
    std::vector<std::string> Line;

    bool IsSet(const char* Option) const;
    // The option's last value; empty when it is not given.
    std::string Value(const char* Option) const;
    std::vector<std::string> Values(const char* Option) const;

private:
    const QCommandLineParser& Parser;
};

// Whether option Name (its long or short name, without dashes) takes a value.
bool CliOptionTakesValue(const std::string& Name);

// An error of the command line found by a command itself (a value it cannot
// read): exit 2 with the usage, like the parser's own.
struct TCliUsageError
{
    std::string Problem;
};

struct TCliCommand
{
    const char* Name;
    // The usage line after the program's name, as "info SESSION".
    const char* Synopsis;
    // The lines of the help's "Commands:" entry (without the name column).
    std::vector<const char*> Help;
    // The names of its positional arguments, for "missing ..." messages;
    // Repeat: the last one may be given any number of times (at least once).
    std::vector<const char*> Arguments;
    bool Repeat = false;
    // The long names of the options it takes, beyond --keep-going.
    std::vector<const char*> Options;
    int (*Run)(const TCliCall& Call) = nullptr;
    // The lines of the help's own "Options of NAME:" section, for a command
    // whose options say more there than in the common "Options:" list.
    std::vector<const char*> OptionHelp = {};
};

// The table of commands, in the order the help lists them.
const std::vector<TCliCommand>& CliCommands();

// The usage lines, and the whole help text.
std::string CliShortUsage();
std::string CliUsage();
std::string CliVersion();

// Reads Session into Doc. Problems met while loading are errors, or with
// KeepGoing warnings on stderr; decoder noise stays off the terminal.
// Throws std::runtime_error on failure.
void CliLoadSession(TDocument& Doc, const std::string& Session, bool KeepGoing,
    TDocument::TPictureLoading Loading = TDocument::TPictureLoading::Decode);
// Takes the lock of the session file Session for a read-modify-write or a
// save, waiting up to Seconds; throws naming the holder and the wait when
// another keeps it.
std::unique_ptr<class TSessionLock> CliLockSession(const std::string& Session, int Seconds);
// The wait --lock-wait gives, DefaultLockWaitSeconds without it.
int CliLockWait(const TCliCall& Call);
constexpr int DefaultLockWaitSeconds = 30;

// Writes Bytes to stdout; throws when they do not all get there.
void CliWriteOut(const std::string& Bytes);
void CliPrintErr(const std::string& S);

// The commands' functions, each in its own file.
int RunInfo(const TCliCall& Call);
int RunExport(const TCliCall& Call);
int RunNew(const TCliCall& Call);
int RunApply(const TCliCall& Call);
int RunExtract(const TCliCall& Call);
int RunVectors(const TCliCall& Call);

// --page N (1 when not given); a usage error naming Command for anything but
// a page number.
int ReadPageOption(const TCliCall& Call, const char* Command);

// The loaded session as the JSON object of "info" (no trailing newline),
// put to Out piece by piece.
void WriteSessionInfoJson(TDocument& Doc, const TExportSink& Out);

// The tool's answers to questions while a session loads: stop at the first
// problem, or with KeepGoing report each as a warning and go on. In force
// while the object lives.
std::unique_ptr<TPrompter> MakeCliPrompter(bool KeepGoing);

// The whole program after the application object exists.
int RunCli(const std::vector<std::string>& Args);
