#include "cli.h"

#include "dataexport.h"
#include "document.h"
#include "extractcmd.h"
#include "json.h"
#include "paintbox.h"
#include "prompter.h"
#include "stderrfilter.h"

#include <cstdio>
#include <cmath>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

void PrintErr(const std::string& S)
{
    std::fwrite(S.data(), 1, S.size(), stderr);
    std::fflush(stderr);
}

// Problems met while loading are put as questions; here nobody can answer,
// so the command line decides: stop at the first (the default), or go on and
// report each as a warning.
class TCliPrompter final : public TPrompter
{
public:
    explicit TCliPrompter(bool AKeepGoing)
        : KeepGoing(AKeepGoing)
        , Previous(SetPrompter(this))
    { }
    ~TCliPrompter() override { SetPrompter(Previous); }
    TCliPrompter(const TCliPrompter&) = delete;
    TCliPrompter& operator=(const TCliPrompter&) = delete;

    TModalResult MessageBox(
        const std::string&, const std::string& Text, TMsgKind, TMsgButtons Buttons) override
    {
        if (KeepGoing && (Buttons & mbIgnore)) {
            PrintErr("warning: " + BareMessage(Text) + "\n");
            return TModalResult::Ignore;
        }
        // Loading then ends with the bare message, which the caller prints.
        return (Buttons & mbAbort) ? TModalResult::Abort : TModalResult::Cancel;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool Choice(
        const std::string&, const std::string&, const std::string&, const std::string&, bool&) override
    {
        return false;
    }
    bool FileDialog(TFileDialogRequest&) override { return false; }

private:
    bool KeepGoing;
    TPrompter* Previous;

    // The question's text without the question appended to the problem.
    static std::string BareMessage(const std::string& Text)
    {
        const std::string_view Format = TextContinueAnyway;
        const std::string_view Tail = Format.substr(Format.find("%s") + 2);
        if (Text.size() >= Tail.size() && std::string_view(Text).substr(Text.size() - Tail.size()) == Tail)
            return Text.substr(0, Text.size() - Tail.size());
        return Text;
    }
};

// The exact position: whole pixels read as integers, others as fractions.
void AppendPoint(std::string& Out, bool Set, TPointF P)
{
    if (!Set) {
        Out += "null";
        return;
    }
    const auto Number = [&Out](double V) {
        // A whole pixel stays an integer, however short its exponent form.
        if (std::nearbyint(V) == V && std::fabs(V) < 9.0e15)
            AppendJsonInt(Out, int64_t(V));
        else
            AppendJsonNumber(Out, V);
    };
    Out += '[';
    Number(P.x);
    Out += ", ";
    Number(P.y);
    Out += ']';
}

void AppendOptionalNumber(std::string& Out, bool Set, double V)
{
    if (Set)
        AppendJsonNumber(Out, V);
    else
        Out += "null";
}

void Key(std::string& Out, const char* Name, bool First = false)
{
    Out += First ? "\n  " : ",\n  ";
    AppendJsonString(Out, Name);
    Out += ": ";
}

} // namespace

std::unique_ptr<TPrompter> MakeCliPrompter(bool KeepGoing)
{
    return std::make_unique<TCliPrompter>(KeepGoing);
}

std::string CliVersion()
{
    return "curvegleaner-cli 0.1\n";
}

std::string CliShortUsage()
{
    return "Usage: curvegleaner-cli [--keep-going] info SESSION\n"
           "       curvegleaner-cli [--keep-going] export SESSION OUTPUT [--format csv|txt|html|m]\n"
        + ExtractShortUsage() + "       curvegleaner-cli --help | --version\n";
}

std::string CliUsage()
{
    return CliShortUsage()
        + "\n"
          "Commands:\n"
          "  info     print the session's picture, calibration and series as one JSON object\n"
          "  export   write every series to OUTPUT as the program's export does; the format is\n"
          "           --format's, else OUTPUT's extension (.csv, .txt, .html, .m)\n"
        + ExtractUsage() + "\n"
          "Options:\n"
          "  --keep-going   go on past problems met while loading the session, printing\n"
          "                 each as a warning (without it the first one is an error)\n"
          "  --format FMT   export format: csv, txt, html or m\n"
          "  --help         show this text\n"
          "  --version      show the version\n"
          "\n"
          "Exit status: 0 done, 1 error, 2 wrong command line.\n";
}

bool ParseCliArguments(const std::vector<std::string>& Args, TCliOptions& Options, std::string& Problem)
{
    Options = TCliOptions();
    std::vector<std::string> Positional;
    std::string FormatName;
    bool HaveFormat = false;
    bool OptionsEnded = false;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& A = Args[i];
        if (OptionsEnded || A.size() < 2 || A[0] != '-') {
            Positional.push_back(A);
        } else if (A == "--") {
            OptionsEnded = true;
        } else if (A == "--help" || A == "-h") {
            Options.Help = true;
        } else if (A == "--version") {
            Options.Version = true;
        } else if (A == "--keep-going") {
            Options.KeepGoing = true;
        } else if (A == "--format" || A.rfind("--format=", 0) == 0) {
            if (HaveFormat && Problem.empty())
                Problem = "--format given twice";
            HaveFormat = true;
            if (A == "--format") {
                if (i + 1 >= Args.size()) {
                    if (Problem.empty())
                        Problem = "--format needs a value";
                    continue;
                }
                FormatName = Args[++i];
            } else {
                FormatName = A.substr(9);
            }
        } else if (Problem.empty()) {
            Problem = "unknown option " + A;
        }
    }
    if (Options.Help || Options.Version)
        return true;
    if (!Problem.empty())
        return false;

    if (Positional.empty()) {
        Problem = "no command given";
        return false;
    }
    const std::string& Command = Positional[0];
    size_t Wanted;
    if (Command == "info") {
        Options.Command = TCliCommand::Info;
        Wanted = 2;
    } else if (Command == "export") {
        Options.Command = TCliCommand::Export;
        Wanted = 3;
    } else {
        Problem = "unknown command " + Command;
        return false;
    }
    if (Positional.size() < Wanted) {
        Problem = Command + ": missing " + (Positional.size() < 2 ? "SESSION" : "OUTPUT");
        return false;
    }
    if (Positional.size() > Wanted) {
        Problem = Command + ": unexpected argument " + Positional[Wanted];
        return false;
    }
    Options.Session = Positional[1];
    if (Options.Command == TCliCommand::Info) {
        if (HaveFormat) {
            Problem = "info: --format is for export only";
            return false;
        }
        return true;
    }
    Options.Output = Positional[2];
    if (HaveFormat) {
        Options.Format = ExportFormatByName(FormatName);
        if (Options.Format == TExportFormat::None) {
            Problem = "unknown format \"" + FormatName + "\" (csv, txt, html or m)";
            return false;
        }
    } else {
        Options.Format = ExportFormatByExtension(Options.Output);
        if (Options.Format == TExportFormat::None) {
            Problem = "export: cannot tell the format from \"" + Options.Output
                + "\"; give --format or end it in .csv, .txt, .html or .m";
            return false;
        }
    }
    return true;
}

std::string SessionInfoJson(TDocument& Doc)
{
    TDataInput& In = *Doc.Input;
    // The checks the window would show for this calibration, once.
    std::string Checks;
    In.Quiet = false;
    In.OnReport = [&Checks](TObject*, const std::string& Text, TMsgKind Kind, TMsgButtons, TModalResult&) {
        Checks += Checks.empty() ? "\n    " : ",\n    ";
        Checks += "{\"kind\": ";
        AppendJsonString(Checks, Kind == TMsgKind::Error ? "error" : "warning");
        Checks += ", \"text\": ";
        AppendJsonString(Checks, Text);
        Checks += '}';
    };
    In.CalcAngles();
    In.CalcFactors();
    In.OnReport = nullptr;

    std::string J = "{";
    Key(J, "pictureName", true);
    AppendJsonString(J, Doc.PictureName);
    Key(J, "width");
    AppendJsonInt(J, Doc.Width());
    Key(J, "height");
    AppendJsonInt(J, Doc.Height());
    const bool HasPicture = Doc.Picture.HasGraphic();
    Key(J, "hasPicture");
    J += HasPicture ? "true" : "false";
    Key(J, "pictureWidth");
    if (HasPicture)
        AppendJsonInt(J, Doc.Picture.Width());
    else
        J += "null";
    Key(J, "pictureHeight");
    if (HasPicture)
        AppendJsonInt(J, Doc.Picture.Height());
    else
        J += "null";
    Key(J, "xLabel");
    AppendJsonString(J, In.XLabel);
    Key(J, "yLabel");
    AppendJsonString(J, In.YLabel);
    Key(J, "origin");
    AppendPoint(J, In.OriginSet, In.Origin);
    Key(J, "pointX");
    AppendPoint(J, In.PointXSet, In.PointX);
    Key(J, "pointY");
    AppendPoint(J, In.PointYSet, In.PointY);
    Key(J, "scaleX");
    AppendOptionalNumber(J, In.ScaleXSet, In.ScaleX);
    Key(J, "scaleY");
    AppendOptionalNumber(J, In.ScaleYSet, In.ScaleY);
    Key(J, "originValueX");
    AppendJsonNumber(J, In.OriginValueX);
    Key(J, "originValueY");
    AppendJsonNumber(J, In.OriginValueY);
    Key(J, "scaleKindX");
    AppendJsonString(J, AxisKindName(In.KindX));
    Key(J, "scaleKindY");
    AppendJsonString(J, AxisKindName(In.KindY));
    Key(J, "mapping");
    AppendJsonString(J, MappingName(In.Mapping));
    Key(J, "complete");
    J += In.IsComplete() ? "true" : "false";
    Key(J, "alpha");
    AppendJsonNumber(J, In.Alpha);
    Key(J, "discrepancy");
    AppendJsonNumber(J, In.Discrepancy);
    Key(J, "factorX");
    AppendJsonNumber(J, In.FactorX);
    Key(J, "factorY");
    AppendJsonNumber(J, In.FactorY);
    Key(J, "axisRatio");
    AppendJsonNumber(J, In.AxisRatio());
    Key(J, "checks");
    J += Checks.empty() ? "[]" : "[" + Checks + "\n  ]";
    Key(J, "series");
    J += '[';
    for (int i = 0; i < In.SeriesCount(); ++i) {
        const TDataSet& S = *In.GetSeries(i);
        J += i ? ",\n    {" : "\n    {";
        J += "\"name\": ";
        AppendJsonString(J, S.Name);
        J += ", \"points\": [";
        for (size_t k = 0; k < S.Points.size(); ++k) {
            if (k)
                J += ", ";
            AppendPoint(J, true, S.Points[k]);
        }
        J += "], \"values\": [";
        for (size_t k = 0; k < S.Points.size(); ++k) {
            const TValuePoint V = In.PixelToValue(S.Points[k]);
            J += k ? ", [" : "[";
            AppendJsonNumber(J, V.x);
            J += ", ";
            AppendJsonNumber(J, V.y);
            J += ']';
        }
        J += "]}";
    }
    J += In.SeriesCount() ? "\n  ]" : "]";
    J += "\n}";
    return J;
}

int RunCli(const std::vector<std::string>& Args)
{
    if (IsExtractCommand(Args))
        return RunExtract(Args);
    TCliOptions Options;
    std::string Problem;
    if (!ParseCliArguments(Args, Options, Problem)) {
        PrintErr("curvegleaner-cli: " + Problem + "\n" + CliShortUsage());
        return ExitUsage;
    }
    if (Options.Help) {
        std::fputs(CliUsage().c_str(), stdout);
        return ExitOk;
    }
    if (Options.Version) {
        std::fputs(CliVersion().c_str(), stdout);
        return ExitOk;
    }

    try {
        TCliPrompter Prompts(Options.KeepGoing);
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        {
            TStderrFilter Filter;
            Doc.LoadFromFile(Options.Session);
        }
        Doc.FileName = Options.Session;

        if (Options.Command == TCliCommand::Info) {
            const std::string J = SessionInfoJson(Doc) + "\n";
            if (std::fwrite(J.data(), 1, J.size(), stdout) != J.size() || std::fflush(stdout) != 0)
                throw std::runtime_error("cannot write the output");
            return ExitOk;
        }

        TDataExport(*Doc.Input).SaveAs(Options.Format, Options.Output);
        return ExitOk;
    } catch (const std::exception& E) {
        PrintErr(std::string("error: ") + E.what() + "\n");
        return ExitFailure;
    }
}
