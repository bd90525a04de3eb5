#pragma once
// curvegleaner-cli extract: reads a curve or the markers of one colour off
// the session's picture into a new series.
//
//   curvegleaner-cli [--keep-going] extract SESSION --color '#RRGGBB'
//       [--tolerance N] [--step PX] [--markers] [--min-size PX] [--max-size PX]
//       [--region X,Y,W,H] [--name NAME] [--output OUT.phs] [--csv OUT.csv]

#include "types.h"

#include <string>
#include <vector>

struct TExtractCliOptions
{
    std::string Session;
    TColor Color = 0;
    double Tolerance = 20.0;
    double Step = 1.0;
    bool Markers = false;
    double MinSize = 3.0;
    double MaxSize = 30.0;
    bool HaveRegion = false;
    TRect Region;
    std::string Name = "Extracted";
    std::string Output;
    std::string Csv;
    bool KeepGoing = false;
};

// Whether the command line asks for extract (and not for --help or --version).
bool IsExtractCommand(const std::vector<std::string>& Args);

// Reads the arguments after the program name. False with Problem set for a
// command line that cannot be run.
bool ParseExtractArguments(const std::vector<std::string>& Args, TExtractCliOptions& Options, std::string& Problem);

// The usage line and the help text of the command.
std::string ExtractShortUsage();
std::string ExtractUsage();

// The whole command, with the exit codes of the batch tool.
int RunExtract(const std::vector<std::string>& Args);
