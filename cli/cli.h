#pragma once
// curvegleaner-cli: sessions for scripts, without a display.
//
//   curvegleaner-cli [--keep-going] info SESSION
//   curvegleaner-cli [--keep-going] export SESSION OUTPUT [--format csv|txt|html|m]
//   curvegleaner-cli [--keep-going] extract SESSION --color '#RRGGBB' ... (extractcmd.h)
//
// Exit codes: 0 done, 1 the session or the output failed (message on stderr
// after "error: "), 2 the command line was wrong (a short usage on stderr).

#include "dataexport.h"

#include <string>
#include <vector>

#include <memory>

class TDocument;
class TPrompter;

enum class TCliCommand
{
    None,
    Info,
    Export
};

struct TCliOptions
{
    TCliCommand Command = TCliCommand::None;
    std::string Session;
    std::string Output;
    TExportFormat Format = TExportFormat::None;
    bool KeepGoing = false;
    bool Help = false;
    bool Version = false;
};

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Reads the arguments after the program name. False with Problem set for a
// command line that cannot be run; Help and Version win over every problem.
bool ParseCliArguments(const std::vector<std::string>& Args, TCliOptions& Options, std::string& Problem);

// The three usage lines, and the whole help text.
std::string CliShortUsage();
std::string CliUsage();
std::string CliVersion();

// The loaded session as the JSON object of "info" (no trailing newline).
std::string SessionInfoJson(TDocument& Doc);

// The tool's answers to questions while a session loads: stop at the first
// problem, or with KeepGoing report each as a warning and go on. In force
// while the object lives.
std::unique_ptr<TPrompter> MakeCliPrompter(bool KeepGoing);

// The whole program after the application object exists.
int RunCli(const std::vector<std::string>& Args);
