/*
 * Implements the extract command of the batch tool. ParseExtractArguments turns the command line
 * into a TExtractCliOptions, and RunExtract uses it to load the session and check its picture and
 * calibration. RunExtract then reads points of one colour off the picture, either as a curve or as
 * markers, and stores them as a new series. The same options set the extractor's colour,
 * tolerance, region and sizes, and they are also recorded as a recipe in the document. The values
 * for the CSV come from the session's calibration. A bad command line returns ExitUsage before any
 * file is read, and any exception after that becomes one "error: " line and ExitFailure.
 */
#include "extractcmd.h"

#include "cli.h"
#include "dataexport.h"
#include "document.h"
#include "lineextract.h"
#include "markerextract.h"
#include "paintbox.h"
#include "stderrfilter.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "colormatch.h"

namespace {

// Writes the bytes with fwrite, not a format call, so any percent signs in the message pass
// through unchanged. It flushes at once so that the line is not held back behind later output.
void PrintErr(const std::string& S)
{
    std::fwrite(S.data(), 1, S.size(), stderr);
    std::fflush(stderr);
}

// QString trims the surrounding whitespace and must convert the rest as a whole, so " 2.5 " gives
// true with V = 2.5, while "" or "2x" fails. A value that converts but is NaN or infinite is
// refused by the isfinite check. V is assigned even when the result is false.
bool ReadNumber(const std::string& Text, double& V)
{
    bool Ok = false;
    V = QString::fromStdString(Text).trimmed().toDouble(&Ok);
    return Ok && std::isfinite(V);
}

// The rectangle spanned by the three calibration points, their pixels included.
TRect CalibrationRectangle(const TDataInput& In)
{
    // Right and Bottom get one added so the rectangle is exclusive at those edges and still holds
    // the pixels on them. For example, origin (10,200), x-point (300,200) and y-point (10,20) give
    // {10,20,301,201}.
    const int L = std::min({In.Origin.x, In.PointX.x, In.PointY.x}), R = std::max({In.Origin.x, In.PointX.x, In.PointY.x});
    const int T = std::min({In.Origin.y, In.PointX.y, In.PointY.y}), B = std::max({In.Origin.y, In.PointX.y, In.PointY.y});
    return {L, T, R + 1, B + 1};
}

} // namespace

// Only the first argument that is non-empty and does not start with '-' decides, and it must be
// exactly "extract". A help or version flag anywhere, even after the command, gives false. So
// {"--keep-going","extract","s.phs"} is true, {"extract","--help"} is false and
// {"s.phs","extract"} is false.
bool IsExtractCommand(const std::vector<std::string>& Args)
{
    bool Extract = false, Seen = false;
    for (const std::string& A : Args)
    {
        if (A == "--help" || A == "-h" || A == "--version")
            return false;
        if (!Seen && !A.empty() && A[0] != '-')
        {
            Seen = true;
            Extract = A == "extract";
        }
    }
    return Extract;
}

std::string ExtractShortUsage()
{
    return "       curvegleaner-cli [--keep-going] extract SESSION --color '#RRGGBB' [--tolerance N] [--step PX]\n"
           "                        [--markers] [--min-size PX] [--max-size PX] [--region X,Y,W,H] [--name NAME]\n"
           "                        [--output OUT.phs] [--csv OUT.csv]\n";
}

std::string ExtractUsage()
{
    return "  extract  read the curve (or with --markers the markers) of one colour off the session's\n"
           "           picture into a new series, with the session's calibration; writes the session\n"
           "           with that series to --output and/or its values to --csv (one of them needed)\n"
           "\n"
           "Options of extract:\n"
           "  --color #RRGGBB  the colour of the curve or markers\n"
           "  --tolerance N    how far a pixel's colour may be from it, in CIELAB units (20)\n"
           "  --step PX        picture pixels between points along the curve (1)\n"
           "  --markers        markers instead of a curve\n"
           "  --min-size PX    smallest marker, picture pixels across (3)\n"
           "  --max-size PX    largest marker; larger groups are lines or touching markers (30)\n"
           "  --region X,Y,W,H where to look, in picture pixels (the calibration points' rectangle)\n"
           "  --name NAME      the new series' name (Extracted)\n"
           "  --output FILE    write the session with the new series to FILE\n"
           "  --csv FILE       write the new series' values to FILE as the CSV export does\n";
}

bool ParseExtractArguments(const std::vector<std::string>& Args, TExtractCliOptions& Options, std::string& Problem)
{
    // Starts from the defaults so that nothing already in Options carries over. On false, Options
    // may be partly filled and only Problem counts.
    Options = TExtractCliOptions();
    std::vector<std::string> Positional;
    bool HaveColor = false, OptionsEnded = false;
    std::vector<std::string> Given;
    for (size_t i = 0; i < Args.size(); ++i)
    {
        std::string A = Args[i];
        // Empty arguments, a lone "-" and everything after "--" are positionals, and the command
        // word "extract" lands among them too.
        if (OptionsEnded || A.size() < 2 || A[0] != '-')
        {
            Positional.push_back(A);
            continue;
        }
        if (A == "--")
        {
            OptionsEnded = true;
            continue;
        }
        if (A == "--keep-going")
        {
            Options.KeepGoing = true;
            continue;
        }
        if (A == "--markers")
        {
            Options.Markers = true;
            continue;
        }
        std::string Value;
        bool HaveValue = false;
        // Only long options split, and only at the first '=', so "--name=a=b" names the series
        // "a=b". Because the two flags are compared before this split, "--markers=1" reaches the
        // lookup below as "--markers" and is reported as an unknown option.
        if (const size_t Eq = A.find('='); A.rfind("--", 0) == 0 && Eq != std::string::npos)
        {
            Value = A.substr(Eq + 1);
            A = A.substr(0, Eq);
            HaveValue = true;
        }
        static const char* const Valued[] = {"--color", "--tolerance", "--step", "--min-size", "--max-size", "--region", "--name", "--output", "--csv"};
        if (std::find_if(std::begin(Valued), std::end(Valued), [&](const char* V) { return A == V; }) == std::end(Valued))
        {
            Problem = "unknown option " + A;
            return false;
        }
        // Duplicates are matched on the name after any '=' is stripped, so "--step 2 --step=3" is
        // refused.
        if (std::find(Given.begin(), Given.end(), A) != Given.end())
        {
            Problem = A + " given twice";
            return false;
        }
        Given.push_back(A);
        if (!HaveValue)
        {
            if (i + 1 >= Args.size())
            {
                Problem = A + " needs a value";
                return false;
            }
            // The next argument is taken as the value even if it starts with '-', so "--name
            // --csv" names the series "--csv".
            Value = Args[++i];
        }
        double V = 0.0;
        if (A == "--color")
        {
            HaveColor = true;
            if (!Extract::ParseColor(QString::fromStdString(Value), Options.Color))
            {
                Problem = "extract: unknown colour \"" + Value + "\" (give it as #RRGGBB)";
                return false;
            }
        }
        else if (A == "--tolerance" || A == "--step" || A == "--min-size" || A == "--max-size")
        {
            // The four numeric options share one check: the value must be finite and not negative,
            // and --step must be at least 0.05. For example, "--step 0.01" fails with "of at least
            // 0.05", and "--tolerance -1" fails with "not below 0". The conditional expression
            // that follows picks the member that receives V.
            if (!ReadNumber(Value, V) || V < 0.0 || (A == "--step" && V < 0.05))
            {
                Problem = "extract: " + A + " needs a number" + (A == "--step" ? " of at least 0.05" : " not below 0") + ", not \"" + Value + "\"";
                return false;
            }
            (A == "--tolerance" ? Options.Tolerance : A == "--step" ? Options.Step : A == "--min-size" ? Options.MinSize : Options.MaxSize) = V;
        }
        else if (A == "--region")
        {
            // Needs exactly four comma-separated integers, and the loop stops at the first part
            // toInt rejects. Width and height become exclusive right and bottom edges, so
            // "10,20,100,50" gives {10,20,110,70}.
            const QStringList Parts = QString::fromStdString(Value).split(QLatin1Char(','));
            bool Ok = Parts.size() == 4;
            int N[4] = {0, 0, 0, 0};
            for (int k = 0; Ok && k < 4; ++k)
                N[k] = Parts[k].trimmed().toInt(&Ok);
            if (!Ok || N[2] <= 0 || N[3] <= 0)
            {
                Problem = "extract: --region needs X,Y,W,H in whole pixels with W and H above 0, not \"" + Value + "\"";
                return false;
            }
            Options.HaveRegion = true;
            Options.Region = {N[0], N[1], N[0] + N[2], N[1] + N[3]};
        }
        else if (A == "--name")
            Options.Name = Value;
        else if (A == "--output")
            Options.Output = Value;
        else if (A == "--csv")
            Options.Csv = Value;
    }
    // The command word must be the first positional, so the session is the second and a third is
    // refused.
    if (Positional.empty() || Positional[0] != "extract")
    {
        Problem = "no command given";
        return false;
    }
    if (Positional.size() < 2)
    {
        Problem = "extract: missing SESSION";
        return false;
    }
    if (Positional.size() > 2)
    {
        Problem = "extract: unexpected argument " + Positional[2];
        return false;
    }
    Options.Session = Positional[1];
    if (!HaveColor)
    {
        Problem = "extract: --color is needed";
        return false;
    }
    if (Options.Output.empty() && Options.Csv.empty())
    {
        Problem = "extract: give --output, --csv or both";
        return false;
    }
    // Sizes are compared only for --markers, because the line options built in RunExtract carry no
    // sizes. Equal sizes such as 5 and 5 pass.
    if (Options.Markers && Options.MaxSize < Options.MinSize)
    {
        Problem = "extract: --max-size is below --min-size";
        return false;
    }
    return true;
}

int RunExtract(const std::vector<std::string>& Args)
{
    TExtractCliOptions Options;
    std::string Problem;
    if (!ParseExtractArguments(Args, Options, Problem))
    {
        // Shows the whole tool's short usage, not only extract's, after the problem.
        PrintErr("curvegleaner-cli: " + Problem + "\n" + CliShortUsage());
        return ExitUsage;
    }
    try
    {
        const std::unique_ptr<TPrompter> Prompts = MakeCliPrompter(Options.KeepGoing);
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        {
            // The filter lives only while the file loads, so libpng lines printed during decoding
            // are dropped. Its destructor restores stderr before the checks below report anything.
            TStderrFilter Filter;
            Doc.LoadFromFile(Options.Session);
        }
        Doc.FileName = Options.Session;
        if (!Doc.Picture.HasGraphic())
            throw std::runtime_error("the session " + Options.Session + " has no picture to extract from");
        TDataInput& In = *Doc.Input;
        if (!In.IsComplete())
            throw std::runtime_error("the session " + Options.Session + " has no complete calibration (origin, both axis points and both scales)");
        std::string CalibrationError;
        // For the two calculations, reports are turned on and routed into the lambda, which keeps
        // only the first Error-kind text and ignores other kinds. OnReport is cleared right after,
        // because the lambda refers to a local string that goes away when RunExtract returns.
        In.Quiet = false;
        In.OnReport = [&CalibrationError](TObject*, const std::string& Text, TMsgKind Kind, TMsgButtons, TModalResult&) {
            if (Kind == TMsgKind::Error && CalibrationError.empty())
                CalibrationError = Text;
        };
        In.CalcAngles();
        In.CalcFactors();
        In.OnReport = nullptr;
        if (!CalibrationError.empty())
            throw std::runtime_error("the session's calibration cannot be used: " + CalibrationError);

        const QImage& Picture = Doc.Picture.Image();
        // Without --region the search covers only the rectangle of the calibration points, so a
        // curve drawn beyond the axis points is not found.
        const TRect Region = Options.HaveRegion ? Options.Region : CalibrationRectangle(In);
        std::vector<TPointF> Points;
        if (Options.Markers)
        {
            // The markers found are sorted by x afterwards. stable_sort keeps markers with equal x
            // in the order the extractor returned them.
            Extract::TMarkerOptions M;
            M.Color = Options.Color;
            M.Tolerance = Options.Tolerance;
            M.Region = Region;
            M.MinSize = Options.MinSize;
            M.MaxSize = Options.MaxSize;
            Points = Extract::ExtractMarkers(Picture, M);
            // Markers are read off in rows; a series runs along x.
            std::stable_sort(Points.begin(), Points.end(), [](const TPointF& A, const TPointF& B) { return A.x < B.x; });
        }
        else
        {
            Extract::TLineOptions L;
            L.Color = Options.Color;
            L.Tolerance = Options.Tolerance;
            L.Region = Region;
            L.Step = Options.Step;
            Points = Extract::ExtractLine(Picture, L);
        }
        // Finding no points is only a warning: the empty series is still added, and the CSV and
        // the session are still written.
        if (Points.empty())
            PrintErr("warning: no points found\n");

        // The session keeps the exact positions (with whole pixels beside
        // them for older readers).
        TDataSet* Series = In.AddSeries();
        // The series is added to In before the export below is built from In, and that step takes
        // the export's last entry as this series.
        Series->SetName(Options.Name);
        Series->Points.assign(Points.begin(), Points.end());
        if (!Options.Csv.empty())
        {
            // The export is built from the whole input and then cut down to one entry. It copies
            // the last entry, replaces its values with the calibrated values of the exact points,
            // and keeps only that entry, so the CSV holds just the new series in the export's
            // usual layout.
            TDataExport Export(In);
            TExportSeries Entry = Export.Entries.back();
            Entry.Values.clear();
            for (const TPointF& P : Points)
                Entry.Values.push_back(In.PositionToValue(P));
            Export.Entries = {Entry};
            Export.BuildTable();
            Export.SaveToCsv(Options.Csv);
        }
        // The session remembers how the series was made, so that apply can
        // make it again on other pictures of this layout.
        TRecipe Recipe;
        Recipe.Series = Options.Name;
        Recipe.Mode = Options.Markers ? TRecipe::TMode::Markers : TRecipe::TMode::Line;
        Recipe.Color = Options.Color;
        Recipe.Tolerance = Options.Tolerance;
        Recipe.Step = Options.Step;
        Recipe.MinSize = Options.MinSize;
        Recipe.MaxSize = Options.MaxSize;
        // Units are pixels because Region is in picture pixels. Step and the marker sizes are
        // stored whichever mode was used.
        Recipe.Units = TRecipe::TUnits::Pixels;
        Recipe.Left = Region.Left;
        Recipe.Top = Region.Top;
        Recipe.Right = Region.Right;
        Recipe.Bottom = Region.Bottom;
        // The recipe is added even with --csv alone, but without --output the session file on disk
        // is left unchanged.
        Doc.AddRecipe(Recipe);
        if (!Options.Output.empty())
            Doc.SaveToFile(Options.Output);
        return ExitOk;
    }
    catch (const std::exception& E)
    {
        // Any std::exception from loading, extraction, export or saving ends up here, after Doc
        // has been destroyed.
        PrintErr(std::string("error: ") + E.what() + "\n");
        return ExitFailure;
    }
}
