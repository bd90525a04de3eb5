/*
 * Runs the command-line tool. Parse checks the arguments against two static tables: CliOptions for
 * every option, and CliCommands for each command's arguments and accepted options. RunCli then
 * calls the chosen command's Run through a TCliCall that reads values back from the same parser.
 * The same tables produce the usage and help text, so an option or command added there is parsed
 * and documented together. The remaining helpers serve the commands: session loading that nobody
 * can answer questions for, lock waiting, and output writing. Each reports failure by throwing,
 * and RunCli maps the failure to an exit status.
 */
#include "cli/cli.h"

#include "cli/stderrfilter.h"
#include "core/dataexport.h"
#include "core/prompter.h"
#include "core/savefile.h"
#include "document/document.h"
#include "document/sessionlock.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace {

// Problems met while loading are put as questions; here nobody can answer,
// so the command line decides: stop at the first (the default), or go on and
// report each as a warning.
class TCliPrompter final : public TPrompter
{
public:
    // Detail turns a problem's bare text into the one printed.
    explicit TCliPrompter(bool AKeepGoing, std::function<std::string(const std::string&)> ADetail = {})
        : KeepGoing(AKeepGoing)
        , Detail(std::move(ADetail))
        , Previous(SetPrompter(this))
    { }
    // The constructor stored what SetPrompter returned and made this prompter active. Putting that
    // back here lets prompters nest, provided they are destroyed in the reverse order of creation.
    ~TCliPrompter() override { SetPrompter(Previous); }
    // Copying is barred because a copy would not be the active prompter, yet it would still
    // restore Previous when destroyed.
    TCliPrompter(const TCliPrompter&) = delete;
    TCliPrompter& operator=(const TCliPrompter&) = delete;

    TModalResult MessageBox(
        const std::string&, const std::string& Text, TMsgKind, TMsgButtons Buttons) override
    {
        // Only a question that offers Ignore can be passed over. With KeepGoing, the problem is
        // printed as a warning, rewritten by Detail when one was given, and loading continues.
        if (KeepGoing && (Buttons & mbIgnore)) {
            CliPrintErr("warning: " + (Detail ? Detail(BareMessage(Text)) : BareMessage(Text)) + "\n");
            return TModalResult::Ignore;
        }
        // Loading then ends with the bare message, which the caller prints.
        return (Buttons & mbAbort) ? TModalResult::Abort : TModalResult::Cancel;
    }
    // No one is there to answer, so every request for text, a choice or a file is declined.
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool Choice(
        const std::string&, const std::string&, const std::string&, const std::string&, bool&) override
    {
        return false;
    }
    bool FileDialog(TFileDialogRequest&) override { return false; }

private:
    bool KeepGoing;
    std::function<std::string(const std::string&)> Detail;
    // The prompter that was active before this one, put back by the destructor.
    TPrompter* Previous;

    // The question's text without the question appended to the problem.
    static std::string BareMessage(const std::string& Text)
    {
        // TextContinueAnyway holds the problem at "%s" followed by the question. Tail is
        // everything after "%s". For a format "%s Go on?", the tail is " Go on?", and a Text
        // ending in it loses that suffix. Any other Text is returned whole.
        const std::string_view Format = TextContinueAnyway;
        const std::string_view Tail = Format.substr(Format.find("%s") + 2);
        if (Text.size() >= Tail.size() && std::string_view(Text).substr(Text.size() - Tail.size()) == Tail)
            return Text.substr(0, Text.size() - Tail.size());
        return Text;
    }
};

// Every option of every command. Names[0] is the long name the command table
// uses; Value is empty for a switch; Help are the lines of the help's
// "Options:" entry, none for an option described only in its command's own
// "Options of ..." section.
struct TCliOptionInfo
{
    // A second name, such as "j" or "h", is a one-letter short form; OptionText prints it with a
    // single dash.
    QStringList Names;
    // An empty string marks a switch. The code tests *Value, so Value must point to a string even
    // for switches.
    const char* Value;
    std::vector<const char*> Help;
    // Whether giving it more than once is a mistake.
    bool Once = true;
};

const std::vector<TCliOptionInfo>& CliOptions()
{
    // Built once, on the first call. The order of entries is the order of the help's "Options:"
    // section, and Parse checks for repeats and foreign options in this order too.
    static const std::vector<TCliOptionInfo> Options {
        { { "keep-going" }, "",
            { "go on past problems met while loading the session, printing",
                "each as a warning (without it the first one is an error)" } },
        { { "format" }, "FMT", { "export format: " } },
        { { "at-x" }, "START:STEP:END",
            { "export: every series at these x values, interpolated (dates on a date axis,",
                "its step in seconds or as 30s, 15min, 6h, 1d)" } },
        { { "at-x-file" }, "FILE", { "export: every series at the x values of FILE, one a line" } },
        // new checks these itself: each plot takes them once.
        { { "plot" }, "P",
            { "new: start a plot named P, taking the calibration options after it",
                "(repeat for several plots); extract: the plot, counted from 1 (1)" },
            false },
        { { "origin" }, "X,Y=VX,VY", { "new: the origin's picture position and its values" }, false },
        { { "x-point" }, "X,Y=VX", { "new: a point of the X axis and its value" }, false },
        { { "y-point" }, "X,Y=VY", { "new: a point of the Y axis and its value" }, false },
        { { "log-x" }, "", { "new: the X axis is log10" }, false },
        { { "log-y" }, "", { "new: the Y axis is log10" }, false },
        { { "date-x" }, "",
            { "new: the X axis holds dates and times, its values given as 2020-03-15",
                "or 2020-03-15T12:30 (UTC)" },
            false },
        { { "date-y" }, "", { "new: the Y axis holds dates and times, as --date-x" }, false },
        { { "affine" }, "", { "new: map exactly through the three points (sheared axes; the default)" },
            false },
        { { "right-angled" }, "",
            { "new: turn by the X axis and take the Y axis at a right angle to it",
                "(as sessions made before the exact mapping)" },
            false },
        { { "kind" }, "K",
            { "new: the plot's kind: xy (the default), bars (--origin and --y-point, or",
                "--x-point for lying bars) or polar" },
            false },
        { { "center" }, "X,Y[=R0]", { "new: a polar plot's centre (and its radius, 0 unless given)" },
            false },
        { { "radius-point" }, "X,Y=R", { "new: a point of a polar plot at radius R" }, false },
        { { "angle0" }, "X,Y",
            { "new: a point on a polar plot's ray of angle 0 (default: right of the centre)" }, false },
        { { "clockwise" }, "", { "new: a polar plot's angles grow clockwise" }, false },
        { { "radians" }, "", { "new: a polar plot's angles in radians, not degrees" }, false },
        { { "log-r" }, "", { "new: a polar plot's radius is log10 (needs --center X,Y=R0)" }, false },
        { { "xlabel" }, "T", { "new: the X axis label" }, false },
        { { "ylabel" }, "T", { "new: the Y axis label" }, false },
        { { "auto" }, "", { "new: calibrate from the picture's own axes and tick labels" } },
        { { "output" }, "OUT.phs", { "new: the session file to write" } },
        { { "page" }, "N", { "new, vectors: the page of a PDF, from 1 (1)" } },
        { { "dpi" }, "D", { "new: the resolution a PDF page is rendered at (300)" } },
        { { "vectors" }, "", { "new: take the curves and markers of a PDF page's drawing as series" } },
        { { "auto" }, "", { "new: calibrate from the ticks and labels of a PDF page's drawing" } },
        { { "outdir" }, "DIR", { "apply: the folder for the outputs, made when missing" } },
        { { "sessions" }, "", { "apply: write each picture's session too (DIR/NAME.phs)" } },
        { { "jobs", "j" }, "N", { "apply: pictures worked on at once (default: the number of cores)" } },
        { { "lock-wait" }, "SECONDS",
            { "new, apply, extract: how long to wait for a session another program",
                "holds (default 30; 0 tries once)" } },
        { { "auto-calibrate" }, "", { "apply: calibrate each picture from its own axes and tick labels" } },
        { { "memory-budget" }, "MB",
            { "apply: memory for the pictures worked on at once; a picture waits until",
                "it fits (default: half the machine's memory)" } },
        { { "max-megapixels" }, "N",
            { "the largest picture loaded, in megapixels (default 400); a larger one",
                "is refused before it is decoded" } },
        { { "color" }, "#RRGGBB", {} },
        { { "tolerance" }, "N", {} },
        { { "step" }, "PX", {} },
        { { "points" }, "N", {} },
        { { "markers" }, "", {}, false },
        { { "bars" }, "", {}, false },
        { { "all" }, "", {}, false },
        { { "min-size" }, "PX", {} },
        { { "max-size" }, "PX", {} },
        { { "region" }, "X,Y,W,H", {} },
        { { "seed" }, "X,Y", {} },
        { { "name" }, "NAME", {} },
        { { "error-bars" }, "", {}, false },
        { { "series" }, "NAME", {} },
        { { "csv" }, "OUT.csv", {} },
        { { "help", "h" }, "", { "show this text" }, false },
        { { "version" }, "", { "show the version" }, false },
    };
    return Options;
}

// Arguments are bytes as the shell passed them (file names need not be
// UTF-8); the parser sees each byte as one Latin-1 character, which maps
// back to the very same bytes, and every option name is plain ASCII.
QString FromBytes(const std::string& S)
{
    return QString::fromLatin1(S.data(), qsizetype(S.size()));
}

std::string ToBytes(const QString& S)
{
    // This is the inverse of FromBytes. Every character the parser hands back came from one
    // argument byte, so toLatin1 restores those bytes.
    return S.toLatin1().toStdString();
}

std::string OptionText(const QString& Name)
{
    // A one-letter name is a short option: "j" gives "-j", while "jobs" gives "--jobs".
    return (Name.size() == 1 ? "-" : "--") + ToBytes(Name);
}

const TCliCommand* FindCommand(const std::string& Name)
{
    // A linear search. The returned pointer stays valid because the table is a function-local
    // static that is never changed.
    for (const TCliCommand& C : CliCommands())
        if (Name == C.Name)
            return &C;
    return nullptr;
}

bool Takes(const TCliCommand& C, const QString& Option)
{
    // Matches against the command's list of long names only, so callers must pass Names[0], not a
    // short form such as "j".
    return std::any_of(C.Options.begin(), C.Options.end(), [&](const char* O) { return Option == O; });
}

// "export" or "export and apply": the commands that take Option.
std::string CommandsTaking(const QString& Option)
{
    std::vector<std::string> Names;
    for (const TCliCommand& C : CliCommands())
        if (Takes(C, Option))
            Names.push_back(C.Name);
    std::string Text;
    // Joins the names in English style. With three names, i = 1 adds ", " and i = 2 adds " and ",
    // giving "new, apply and extract". A single name stands alone.
    for (size_t i = 0; i < Names.size(); ++i) {
        if (i)
            Text += i + 1 == Names.size() ? " and " : ", ";
        Text += Names[i];
    }
    return Text;
}

// Parse's result. Command is set only when the command name matched, Args holds the positional
// arguments after that name, and an empty Problem means every check passed.
struct TParsed
{
    bool Help = false;
    bool Version = false;
    const TCliCommand* Command = nullptr;
    std::vector<std::string> Args;
    std::string Problem;
};

// Reads the arguments after the program name. Help and Version win over
// every problem; otherwise the first problem found is the one reported.
TParsed Parse(QCommandLineParser& Parser, const std::vector<std::string>& Args)
{
    // An option with a Value placeholder is registered as taking a value, the rest as switches.
    // Descriptions are left empty because CliUsage writes the help itself.
    TParsed R;
    for (const TCliOptionInfo& O : CliOptions())
        Parser.addOption(
            *O.Value ? QCommandLineOption(O.Names, QString(), O.Value) : QCommandLineOption(O.Names));
    // The parser treats the first element as the program's name, so a fixed name goes in front of
    // the real arguments.
    QStringList List { "curvegleaner-cli" };
    for (const std::string& A : Args)
        List << FromBytes(A);
    const bool Parsed = Parser.parse(List);
    // Help and Version are read before parse's result is looked at, so "--help --bogus" still
    // prints the help.
    R.Help = Parser.isSet("help");
    R.Version = Parser.isSet("version");
    if (R.Help || R.Version)
        return R;

    if (!Parsed) {
        // Only the first unknown option is named, for example "unknown option -x".
        if (!Parser.unknownOptionNames().isEmpty())
            R.Problem = "unknown option " + OptionText(Parser.unknownOptionNames().first());
        else // the only other complaint: an option that takes a value ended the line
            R.Problem = Args.back() + " needs a value";
        return R;
    }
    // Each occurrence of an option that takes a value adds one entry to values(). A second
    // "--format csv" is therefore reported as "--format given twice", while options with Once
    // false may repeat.
    for (const TCliOptionInfo& O : CliOptions())
        if (O.Once && Parser.values(O.Names[0]).size() > 1) {
            R.Problem = OptionText(O.Names[0]) + " given twice";
            return R;
        }

    // Arguments that are not options, in order. The first is the command's name.
    const QStringList Positional = Parser.positionalArguments();
    if (Positional.isEmpty()) {
        R.Problem = "no command given";
        return R;
    }
    const std::string Name = ToBytes(Positional[0]);
    R.Command = FindCommand(Name);
    if (!R.Command) {
        R.Problem = "unknown command " + Name;
        return R;
    }
    const TCliCommand& C = *R.Command;
    for (qsizetype i = 1; i < Positional.size(); ++i)
        R.Args.push_back(ToBytes(Positional[i]));
    // Too few arguments names the first missing placeholder: "export a.phs" gives "export: missing
    // OUTPUT".
    if (R.Args.size() < C.Arguments.size()) {
        R.Problem = Name + ": missing " + C.Arguments[R.Args.size()];
        return R;
    }
    // Extra arguments are accepted only for a command with Repeat set, such as apply's list of
    // pictures. Otherwise the first extra one is named.
    if (R.Args.size() > C.Arguments.size() && !C.Repeat) {
        R.Problem = Name + ": unexpected argument " + R.Args[C.Arguments.size()];
        return R;
    }
    // An option that was given but is not accepted by the command is an error, unless it is one of
    // the four options every command takes. "info a.phs --format csv" gives "info: --format is for
    // export and apply only".
    for (const TCliOptionInfo& O : CliOptions()) {
        const QString& Option = O.Names[0];
        if (Option == "keep-going" || Option == "max-megapixels" || Option == "help" || Option == "version"
            || Takes(C, Option) || !Parser.isSet(Option))
            continue;
        R.Problem = Name + ": " + OptionText(Option) + " is for " + CommandsTaking(Option) + " only";
        return R;
    }
    return R;
}

std::string Padded(std::string S, size_t Width)
{
    // Pads S to Width columns. A text already at or past Width gets two spaces so it never touches
    // the help beside it: "--lock-wait SECONDS" is 19 characters, which is past 15.
    S.append(S.size() < Width ? Width - S.size() : 2, ' ');
    return S;
}

} // namespace

bool CliOptionTakesValue(const std::string& Name)
{
    // Looks the option up by any of its names, long or short. An unknown name answers false, just
    // as a switch does.
    for (const TCliOptionInfo& O : CliOptions())
        if (O.Names.contains(QString::fromStdString(Name)))
            return *O.Value != 0;
    return false;
}

std::unique_ptr<TPrompter> MakeCliPrompter(bool KeepGoing)
{
    // The prompter is active as soon as it is made and restores the previous one when the pointer
    // lets it go.
    return std::make_unique<TCliPrompter>(KeepGoing);
}

bool TCliCall::IsSet(const char* Option) const
{
    return Parser.isSet(Option);
}

std::string TCliCall::Value(const char* Option) const
{
    // For an option given more than once, only the last value counts. An option that was not given
    // yields an empty string.
    const QStringList V = Parser.values(Option);
    return V.isEmpty() ? std::string() : ToBytes(V.last());
}

std::vector<std::string> TCliCall::Values(const char* Option) const
{
    std::vector<std::string> Out;
    for (const QString& V : Parser.values(Option))
        Out.push_back(ToBytes(V));
    return Out;
}

const std::vector<TCliCommand>& CliCommands()
{
    // Each entry gives, in order: the name, the synopsis, the help lines, the argument
    // placeholders, whether more arguments may follow, the long option names the command accepts,
    // the function that runs it, and optional per-option help. Option names here must match
    // CliOptions exactly, or Parse rejects them for the command.
    static const std::vector<TCliCommand> Commands {
        { "info", "info SESSION",
            { "print the session's picture, calibration and series as one JSON object",
                "(the first plot's on top, every plot's in \"plots\")" },
            { "SESSION" }, false, {}, RunInfo },
        { "export", "export SESSION OUTPUT [--format FMT] [--at-x START:STEP:END | --at-x-file FILE]",
            { "write every series of every plot to OUTPUT as the program's export does;",
                "the format is --format's, else OUTPUT's extension; with --at-x or",
                "--at-x-file, every series interpolated at those x values" },
            { "SESSION", "OUTPUT" }, false, { "format", "at-x", "at-x-file" }, RunExport },
        { "new",
            "new PICTURE [--plot P] --origin X,Y=VX,VY --x-point X,Y=VX --y-point X,Y=VY [--log-x|--date-x] "
            "[--log-y|--date-y] [--affine|--right-angled] [--xlabel T] [--ylabel T] [--plot P ...] --output "
            "OUT.phs",
            { "make a session of PICTURE calibrated by pixel positions (exact numbers",
                "allowed) and their values; each --plot starts a plot of its own; with --auto",
                "instead of the three points, by the numbers along its axes (nothing is written",
                "unless they are read with confidence); of a PDF page: new FILE.pdf [--page N]",
                "[--dpi D] [--vectors] [--auto] --output OUT.phs takes its curves and markers",
                "(--vectors) and calibration (--auto) from the page's drawing; --kind bars",
                "--origin X,Y=0,V0 --y-point X,Y=V1 (or --x-point for lying bars) makes a bar",
                "plot, --kind polar --center X,Y --radius-point X,Y=R [--angle0 X,Y] [--clockwise]",
                "[--radians] [--log-r] a polar one" },
            { "PICTURE" }, false,
            { "plot", "origin", "x-point", "y-point", "log-x", "log-y", "date-x", "date-y", "affine",
                "right-angled", "auto", "xlabel", "ylabel", "output", "lock-wait", "page", "dpi", "vectors",
                "kind", "center", "radius-point", "angle0", "clockwise", "radians", "log-r" },
            RunNew },
        { "vectors", "vectors FILE.pdf [--page N]",
            { "print what the drawing of a PDF page shows (frames, ticks, labels, curves,",
                "marker sets, legends) as one JSON object" },
            { "FILE.pdf" }, false, { "page" }, RunVectors },
        { "apply",
            "apply TEMPLATE PICTURE... --outdir DIR [--format FMT] [--sessions] [-j N] [--auto-calibrate]\n"
            "                        [--memory-budget MB]",
            { "run TEMPLATE's calibrations and recipes (of every plot) on every PICTURE,",
                "writing DIR/NAME.EXT for each (--format, default csv); exit 1 when any failed" },
            { "TEMPLATE", "PICTURE" }, true,
            { "outdir", "format", "sessions", "jobs", "lock-wait", "auto-calibrate", "memory-budget" },
            RunApply },
        { "extract",
            "extract SESSION --color '#RRGGBB' | --all [--tolerance N] [--step PX | --points N]\n"
            "                        [--markers | --bars] [--min-size PX] [--max-size PX] [--region X,Y,W,H] "
            "[--seed X,Y]\n"
            "                        [--name NAME] [--plot N] [--output OUT.phs] [--csv OUT.csv]\n"
            "           extract SESSION --error-bars --color '#RRGGBB' --series NAME [--plot N] [--region "
            "X,Y,W,H]\n"
            "                        [--tolerance N] [--output OUT.phs] [--csv OUT.csv]",
            { "read the curve (or with --markers the markers) of one colour off the session's",
                "picture into a new series, with the session's calibration; writes the session",
                "with that series to --output and/or its values to --csv (one of them needed);",
                "prints the series' count and, for a curve, how much of it was seen; with",
                "--error-bars, the whiskers of that colour on the points of series NAME",
                "become their error bars (prints how many were found, mirrored, missing)" },
            { "SESSION" }, false,
            { "plot", "color", "all", "tolerance", "step", "points", "markers", "min-size", "max-size",
                "region", "seed", "name", "output", "csv", "lock-wait", "error-bars", "series", "bars" },
            RunExtract,
            { "  --plot N         the plot whose calibration it uses and which gets the series (1)",
                "  --color #RRGGBB  the colour of the curve or markers",
                "  --all            every curve and marker set instead, each a series named by its colour",
                "  --tolerance N    how far a pixel's colour may be from it, in CIELAB units (20)",
                "  --step PX        picture pixels between points along the curve (1)",
                "  --points N       N points evenly spaced along the curve instead",
                "  --markers        markers instead of a curve",
                "  --bars           on a bar plot: one point per bar of the colour, x its category",
                "                   (counted from the left, or bottom), y its value (region: the picture)",
                "  --min-size PX    smallest marker, picture pixels across (3)",
                "  --max-size PX    largest marker; larger groups are lines or touching markers (30)",
                "  --region X,Y,W,H where to look, in picture pixels (the calibration points' rectangle)",
                "  --seed X,Y       a point on the wanted curve, in picture pixels, where curves of the",
                "                   colour cross or lie near each other: that curve alone is followed",
                "  --name NAME      the new series' name (Extracted)",
                "  --output FILE    write the session with the new series to FILE",
                "  --csv FILE       write the new series' values to FILE as the CSV export does",
                "  --error-bars     find error bars (whiskers of --color) on the points of --series",
                "  --series NAME    the series whose points get error bars" } },
    };
    return Commands;
}

std::string CliVersion()
{
    return "curvegleaner-cli 0.1\n";
}

std::string CliShortUsage()
{
    std::string Names;
    // Builds the format list, such as "a|b|c", to stand in for "--format FMT" in the synopses.
    for (const TExportFormatInfo& F : ExportFormats())
        Names += (Names.empty() ? "" : "|") + std::string(F.Name);
    std::string U;
    for (const TCliCommand& C : CliCommands()) {
        std::string Line = std::string("curvegleaner-cli [--keep-going] ") + C.Synopsis;
        const size_t At = Line.find("--format FMT");
        // 12 is the length of "--format FMT", so only the placeholder is replaced and the rest of
        // the synopsis stays.
        if (At != std::string::npos)
            Line.replace(At, 12, "--format " + Names);
        // "Usage: " is seven characters, so the following lines are indented by seven spaces to
        // align under it.
        U += (U.empty() ? "Usage: " : "       ") + Line + "\n";
    }
    return U + "       curvegleaner-cli --help | --version\n";
}

std::string CliUsage()
{
    // The help text has four parts. First comes the short usage. Next, each command's help lines,
    // with its name in a nine-column field on the first line only. Then the per-command option
    // sections. Last, the option table, with each option's forms in a fifteen-column field.
    std::string U = CliShortUsage() + "\nCommands:\n";
    for (const TCliCommand& C : CliCommands())
        for (size_t i = 0; i < C.Help.size(); ++i)
            U += "  " + Padded(i ? "" : C.Name, 9) + C.Help[i] + "\n";
    for (const TCliCommand& C : CliCommands())
        if (!C.OptionHelp.empty()) {
            U += std::string("\nOptions of ") + C.Name + ":\n";
            for (const char* Line : C.OptionHelp)
                U += std::string(Line) + "\n";
        }
    U += "\nOptions:\n";
    for (const TCliOptionInfo& O : CliOptions()) {
        std::string Form;
        for (const QString& N : O.Names)
            Form += (Form.empty() ? "" : ", ") + OptionText(N);
        if (*O.Value)
            Form += std::string(" ") + O.Value;
        for (size_t i = 0; i < O.Help.size(); ++i) {
            std::string Line = O.Help[i];
            // The format option's single help line ends with "export format: ", and the list of
            // format names is appended here.
            if (O.Names[0] == "format")
                Line += ExportFormatNames();
            U += "  " + Padded(i ? "" : Form, 15) + Line + "\n";
        }
    }
    return U + "\nExit status: 0 done, 1 error, 2 wrong command line.\n";
}

void CliPrintErr(const std::string& S)
{
    // Raw bytes are written, so non-UTF-8 file names in messages pass through unchanged. The flush
    // puts the message out at once.
    std::fwrite(S.data(), 1, S.size(), stderr);
    std::fflush(stderr);
}

void CliWriteOut(const std::string& Bytes)
{
    // Unlike error messages, a short write or a failed flush of real output throws. RunCli turns
    // that into "error: cannot write the output" and ExitFailure.
    if (std::fwrite(Bytes.data(), 1, Bytes.size(), stdout) != Bytes.size() || std::fflush(stdout) != 0)
        throw std::runtime_error("cannot write the output");
}

void CliLoadSession(
    TDocument& Doc, const std::string& Session, bool KeepGoing, TDocument::TPictureLoading Loading)
{
    // The window asks only whether to go on without the picture; here the
    // problem is all there is, so it names the session, the picture and why.
    const auto Detailed = [&](const std::string& Bare) {
        // Only the generic picture message is replaced, and only when the document recorded why it
        // failed. The result looks like "a.phs: " followed by that reason.
        return Bare == TextCannotLoadPicture && !Doc.PictureProblem.empty()
            ? Session + ": " + Doc.PictureProblem
            : Bare;
    };
    // Active for the rest of this function. It is removed on return or when an exception leaves.
    TCliPrompter Prompts(KeepGoing, Detailed);
    try {
        TStderrFilter Filter;
        Doc.LoadFromFile(Session, Loading);
    } catch (const std::runtime_error& E) {
        // Without KeepGoing, loading stops by throwing the bare message. The picture message is
        // rethrown with its detail, and any other exception passes on unchanged.
        if (E.what() == std::string_view(TextCannotLoadPicture))
            throw std::runtime_error(Detailed(E.what()));
        throw;
    }
    // Set only after a successful load, so a failed load leaves the document's FileName as it was.
    Doc.FileName = Session;
}

int CliLockWait(const TCliCall& Call)
{
    int Seconds = DefaultLockWaitSeconds;
    if (Call.IsSet("lock-wait")) {
        const std::string Text = Call.Value("lock-wait");
        const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), Seconds);
        // The whole text must be digits within range. "30s" and " 30" fail the end check, "-1"
        // fails the range check, and either way the result is a usage error.
        if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || Seconds < 0 || Seconds > 86400)
            throw TCliUsageError { "--lock-wait takes whole seconds from 0 to 86400, not \"" + Text + "\"" };
    }
    return Seconds;
}

std::unique_ptr<TSessionLock> CliLockSession(const std::string& Session, int Seconds)
{
    auto Lock = std::make_unique<TSessionLock>(Session);
    // Lock takes milliseconds, so the 86400-second maximum becomes 86 400 000, which still fits an
    // int.
    if (!Lock->Lock(Seconds * 1000))
        throw std::runtime_error(Lock->InUse() + "; waited " + std::to_string(Seconds) + " s (--lock-wait)");
    return Lock;
}

int RunCli(const std::vector<std::string>& Args)
{
    // The tool runs unattended, often in folders others may write to: a
    // symbolic link at an output path is refused, never written through.
    SetLinkPolicy(TLinkPolicy::Refuse);
    // The parser must outlive the command because TCliCall reads option values from it while Run
    // works.
    QCommandLineParser Parser;
    const TParsed P = Parse(Parser, Args);
    if (P.Help) {
        std::fputs(CliUsage().c_str(), stdout);
        return ExitOk;
    }
    if (P.Version) {
        std::fputs(CliVersion().c_str(), stdout);
        return ExitOk;
    }
    const auto Usage = [](const std::string& Problem) {
        // Every usage problem prints the short usage after the message and gives ExitUsage, not
        // ExitFailure.
        CliPrintErr("curvegleaner-cli: " + Problem + "\n" + CliShortUsage());
        return ExitUsage;
    };
    if (!P.Problem.empty())
        return Usage(P.Problem);
    // Read here, before any command runs, because the limit applies to every command. "0", "5MB"
    // and values above 1000000 are usage errors.
    if (Parser.isSet("max-megapixels")) {
        const std::string Text = ToBytes(Parser.value("max-megapixels"));
        int64_t N = 0;
        const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), N);
        if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || N < 1 || N > 1000000)
            return Usage(
                "--max-megapixels takes a number of megapixels from 1 to 1000000, not \"" + Text + "\"");
        TPicture::SetMaxMegapixels(N);
    }
    try {
        // Line keeps the arguments exactly as they were passed, alongside the parsed call.
        TCliCall Call(Parser, P.Args, Parser.isSet("keep-going"));
        Call.Line = Args;
        return P.Command->Run(Call);
    } catch (const TCliUsageError& E) {
        return Usage(E.Problem);
    } catch (const std::exception& E) {
        CliPrintErr(std::string("error: ") + E.what() + "\n");
        return ExitFailure;
    }
}
