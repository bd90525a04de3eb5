// extract SESSION --color #RRGGBB ...: reads a curve or the markers of one
// colour off the session's picture into a new series; with --error-bars, the
// whiskers of that colour on a series' points into its error bars.

#include "cli/cli.h"

#include "cli/barnames.h"
#include "cli/stderrfilter.h"
#include "core/dataexport.h"
#include "document/document.h"
#include "document/extraction.h"
#include "document/newseriesstyle.h"
#include "document/paintbox.h"
#include "document/sessionlock.h"
#include "extract/colormatch.h"
#include "extract/errorbars.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Parses after trimming and accepts only finite results, so text that parses to infinity or NaN
// fails as well as text that does not parse; V is written even when the answer is false.
bool ReadNumber(const std::string& Text, double& V)
{
    bool Ok = false;
    V = QString::fromStdString(Text).trimmed().toDouble(&Ok);
    return Ok && std::isfinite(V);
}

// The command's settings once ReadOptions has checked them; a field keeps its default here when
// its option is not given, e.g. tolerance 20, step 1, sizes 3 to 30, name "Extracted", plot 1.
struct TExtractOptions
{
    std::string Session;
    TColor Color = 0;
    double Tolerance = 20.0;
    double Step = 1.0;
    int Points = 0; // evenly spaced along the curve instead of Step; 0 for Step
    bool Markers = false;
    bool All = false; // every curve and marker set, named by colour
    bool Bars = false; // every bar of the colour, on a bar plot
    double MinSize = 3.0;
    double MaxSize = 30.0;
    // Region means something only while this is true; otherwise RunExtract takes the region from
    // the calibration.
    bool HaveRegion = false;
    // Held as left, top, right, bottom: --region 10,20,100,50 becomes {10, 20, 110, 70}.
    TRect Region;
    // A point on the wanted curve, in picture pixels, where several curves
    // of the colour cross or lie near each other.
    std::optional<TPointF> Seed;
    std::string Name = "Extracted";
    std::string Output;
    std::string Csv;
    bool KeepGoing = false;
    int LockWait = DefaultLockWaitSeconds;
    int Plot = 1; // counted from 1
    bool ErrorBars = false; // error bars on the points of ErrorSeries instead of a new series
    std::string ErrorSeries;
};

// The command's options from the command line, the values it cannot use
// being errors of the command line.
TExtractOptions ReadOptions(const TCliCall& Call)
{
    TExtractOptions Options;
    Options.Session = Call.Args[0];
    Options.KeepGoing = Call.KeepGoing;
    Options.Markers = Call.IsSet("markers");
    Options.All = Call.IsSet("all");
    Options.ErrorBars = Call.IsSet("error-bars");
    // Checked before any other combination, so a run with --error-bars meets this message first;
    // the series options that make no sense for whiskers are refused by name.
    if (Options.ErrorBars) {
        for (const char* Other :
            { "all", "markers", "bars", "points", "step", "name", "min-size", "max-size" })
            if (Call.IsSet(Other))
                throw TCliUsageError { std::string(
                                           "extract: --error-bars finds whiskers on a series' points; --")
                    + Other + " is for extracting a series" };
        if (!Call.IsSet("series"))
            throw TCliUsageError {
                "extract: --error-bars needs --series NAME, the series whose points get them"
            };
        Options.ErrorSeries = Call.Value("series");
    } else if (Call.IsSet("series")) {
        throw TCliUsageError { "extract: --series is for --error-bars" };
    }
    Options.Bars = Call.IsSet("bars");
    // Bars read each bar of one colour as a point, so the curve and marker options are refused
    // with it.
    if (Options.Bars && (Options.All || Options.Markers || Call.IsSet("points") || Call.IsSet("step")))
        throw TCliUsageError {
            "extract: --bars finds the bars of one colour; --all, --markers, --points and --step "
            "are not for it"
        };
    if (Options.All && Call.IsSet("color"))
        throw TCliUsageError { "extract: give --color or --all, not both" };
    if (Options.All && (Options.Markers || Call.IsSet("points") || Call.IsSet("name")))
        throw TCliUsageError { "extract: --all finds curves and markers and names them itself; "
                               "--markers, --points and --name are for one colour" };
    if (!Options.All && !Call.IsSet("color"))
        throw TCliUsageError { "extract: --color is needed" };
    // With --all no colour is given, so a fixed one is parsed only to fill Options.Color; the
    // later checks still see a valid value.
    const std::string Color = Options.All ? std::string("#000000") : Call.Value("color");
    if (!Extract::ParseColor(QString::fromStdString(Color), Options.Color))
        throw TCliUsageError { "extract: unknown colour \"" + Color + "\" (give it as #RRGGBB)" };
    // Each numeric option paired with its field, so one loop checks all four alike: none may be
    // below 0, and --step must be at least 0.05, e.g. "--step 0.01" is refused.
    const std::pair<const char*, double*> Numbers[] = { { "tolerance", &Options.Tolerance },
        { "step", &Options.Step }, { "min-size", &Options.MinSize }, { "max-size", &Options.MaxSize } };
    for (const auto& [Option, Target] : Numbers) {
        if (!Call.IsSet(Option))
            continue;
        const std::string Value = Call.Value(Option);
        const bool Step = std::string_view(Option) == "step";
        double V = 0.0;
        if (!ReadNumber(Value, V) || V < 0.0 || (Step && V < 0.05))
            throw TCliUsageError { std::string("extract: --") + Option + " needs a number"
                + (Step ? " of at least 0.05" : " not below 0") + ", not \"" + Value + "\"" };
        *Target = V;
    }
    if (Call.IsSet("points")) {
        const std::string Value = Call.Value("points");
        double V = 0.0;
        // A whole number from 2 to 1e7, so the int conversion below cannot overflow; "2.5" fails
        // because its floor differs. The number is checked before the clashes with --step and
        // --markers.
        if (!ReadNumber(Value, V) || V < 2 || V > 1e7 || V != std::floor(V))
            throw TCliUsageError { "extract: --points needs a whole number of at least 2, not \"" + Value
                + "\"" };
        if (Call.IsSet("step"))
            throw TCliUsageError { "extract: give --step or --points, not both" };
        if (Options.Markers)
            throw TCliUsageError { "extract: --points is for curves, not --markers" };
        Options.Points = int(V);
    }
    if (Call.IsSet("region")) {
        const std::string Value = Call.Value("region");
        // Exactly four comma-separated integers; the loop stops at the first part that does not
        // parse.
        const QStringList Parts = QString::fromStdString(Value).split(QLatin1Char(','));
        bool Ok = Parts.size() == 4;
        int N[4] = { 0, 0, 0, 0 };
        for (int k = 0; Ok && k < 4; ++k)
            N[k] = Parts[k].trimmed().toInt(&Ok);
        // Only W and H must be above 0; X and Y may be negative.
        if (!Ok || N[2] <= 0 || N[3] <= 0)
            throw TCliUsageError {
                "extract: --region needs X,Y,W,H in whole pixels with W and H above 0, not \"" + Value + "\""
            };
        Options.HaveRegion = true;
        Options.Region = { N[0], N[1], N[0] + N[2], N[1] + N[3] };
    }
    if (Call.IsSet("seed")) {
        const std::string Value = Call.Value("seed");
        const QStringList Parts = QString::fromStdString(Value).split(QLatin1Char(','));
        // Two finite numbers, which may have fractions, unlike the region's.
        double V[2] = { 0.0, 0.0 };
        bool Ok = Parts.size() == 2;
        for (int k = 0; Ok && k < 2; ++k)
            Ok = ReadNumber(Parts[k].toStdString(), V[k]);
        if (!Ok)
            throw TCliUsageError { "extract: --seed needs X,Y in picture pixels, not \"" + Value + "\"" };
        // The seed is checked for clashes only after its value parses, so a bad value is reported
        // first.
        if (Options.All || Options.Markers)
            throw TCliUsageError {
                "extract: --seed picks one curve; it goes with --color, without --markers or --all"
            };
        Options.Seed = TPointF { V[0], V[1] };
    }
    if (Call.IsSet("plot")) {
        // All values are read so that a repeated --plot is an error rather than one of them being
        // picked silently.
        const std::vector<std::string> Plots = Call.Values("plot");
        if (Plots.size() > 1)
            throw TCliUsageError { "--plot given twice" };
        bool Ok = false;
        Options.Plot = QString::fromStdString(Plots[0]).trimmed().toInt(&Ok);
        if (!Ok || Options.Plot < 1)
            throw TCliUsageError { "extract: --plot needs a plot number from 1, not \"" + Plots[0] + "\"" };
    }
    if (Call.IsSet("name"))
        Options.Name = Call.Value("name");
    Options.Output = Call.Value("output");
    Options.Csv = Call.Value("csv");
    Options.LockWait = CliLockWait(Call);
    // At least one destination must be nonempty, otherwise the run would write nothing.
    if (Options.Output.empty() && Options.Csv.empty())
        throw TCliUsageError { "extract: give --output, --csv or both" };
    // Only checked with --markers, the one mode of this command that uses the size range.
    if (Options.Markers && Options.MaxSize < Options.MinSize)
        throw TCliUsageError { "extract: --max-size is below --min-size" };
    return Options;
}

// What a series holds and how sure it is, one line of stdout:
// "Wave: 538 points, seen over 99.6% of its x range, 3 points bridged".
std::string SeriesLine(const std::string& Name, size_t Count, bool Markers, const TExtractReport& Report)
{
    // Count 1 gives "1 point", 538 gives "538 points"; markers read "marker" instead.
    std::string Line
        = Name + ": " + std::to_string(Count) + (Markers ? " marker" : " point") + (Count == 1 ? "" : "s");
    // The certainty text is appended only when ReportText gives something.
    if (const std::string Sure = ReportText(Report); !Sure.empty())
        Line += ", " + Sure;
    return Line + "\n";
}

// --all: every series found, in the session (with their recipes) and as
// one CSV of them all, one line of stdout each.
int ExtractAll(
    TDocument& Doc, const TExtractSettings& Settings, const TRect& Region, const TExtractOptions& Options)
{
    TDataInput& In = *Doc.Input;
    const auto Found = ExtractAllSeries(Doc.Picture.Image(), Settings, Region);
    if (Found.empty())
        CliPrintErr("warning: no curves or markers found\n");
    std::string Lines;
    // Worked out once from the picture and passed to each new series' style with its index, the
    // last one after AddSeries.
    const std::vector<TColor> PictureColors = MarkBackgroundColors(Doc.Picture.Image());
    for (const auto& [Points, Recipe] : Found) {
        TDataSet* Series = In.AddSeries();
        Series->SetName(Recipe.Series);
        Series->Style = NewSeriesStyle(PictureColors, In, In.SeriesCount() - 1, Recipe.Color);
        Series->Points.assign(Points.begin(), Points.end());
        // The recipe takes the name the series holds after SetName, so the two match in the
        // session.
        TRecipe Made = Recipe;
        Made.Series = Series->Name;
        Doc.AddRecipe(Made);
        TExtractReport Report;
        Report.Line = Recipe.Mode == TRecipe::TMode::Line;
        // Negative coverage or bridged counts from the recipe are shown as 0.
        Report.Covered = std::max(0.0, Recipe.Covered);
        Report.Bridged = std::max(0, Recipe.Bridged);
        Lines += SeriesLine(Series->Name, Points.size(), !Report.Line, Report);
    }
    if (!Options.Csv.empty()) {
        TDataExport All(In);
        // Only the series made here, in the order made.
        const size_t Made = Found.size();
        // Keeps the last Made entries of the export, one per series added above; min guards
        // against fewer entries than series found.
        std::vector<TExportSeries> Kept(
            All.Entries.end() - long(std::min(Made, All.Entries.size())), All.Entries.end());
        for (size_t k = 0; k < Kept.size(); ++k) {
            // Values are recomputed from the found positions through the calibration, Kept[k]
            // paired with Found[k] in the order found.
            Kept[k].Values.clear();
            for (const TPointF& P : Found[k].first)
                Kept[k].Values.push_back(In.PositionToValue(P));
        }
        All.Entries = Kept;
        All.BuildTable();
        All.SaveToCsv(Options.Csv);
    }
    if (!Options.Output.empty())
        Doc.SaveToFile(Options.Output);
    CliWriteOut(Lines);
    return ExitOk;
}

// --error-bars: the whiskers on the points of the named series become
// their error bars, and the series' recipe remembers how, so that apply
// finds them again once it has found the points.
int ExtractErrorBars(
    TDocument& Doc, const TRect& Region, const TExtractOptions& Options, const std::string& OfPlot)
{
    TDataInput& In = *Doc.Input;
    TDataSet* Series = nullptr;
    // The first series with the name wins; later ones with the same name are not touched.
    for (int i = 0; i < In.SeriesCount() && !Series; ++i)
        if (In.GetSeries(i)->Name == Options.ErrorSeries)
            Series = In.GetSeries(i);
    if (!Series)
        throw std::runtime_error(
            "the session " + Options.Session + OfPlot + " has no series \"" + Options.ErrorSeries + "\"");
    Extract::TErrorBarOptions O;
    O.Color = Options.Color;
    O.Tolerance = Options.Tolerance;
    O.Region = Region;
    Extract::TErrorBarCount Count;
    const QImage& Picture = Doc.Picture.Image();
    // The series' bounds are replaced by what the search returns, and Count is filled with what it
    // found.
    Series->SetBounds(Extract::FindSeriesErrorBars(Picture, In, *Series, O, Count));
    if (Count.Found == 0)
        CliPrintErr("warning: no error bars found\n");
    bool Recorded = false;
    // Every recipe naming the series gets the settings, so apply can find the whiskers again after
    // finding the points.
    for (TRecipe& R : Doc.Recipes)
        if (R.Series == Series->Name) {
            R.ErrorBars = true;
            R.ErrorColor = Options.Color;
            R.ErrorTolerance = Options.Tolerance;
            // Region edges are kept as fractions of the picture's size, clamped to 0..1: left 50
            // on a width of 200 gives 0.25; max with 1 avoids dividing by zero, and all four stay
            // 0 when no region was given.
            const double W = std::max(1, Picture.width()), H = std::max(1, Picture.height());
            R.ErrorLeft = R.ErrorTop = R.ErrorRight = R.ErrorBottom = 0.0;
            if (Options.HaveRegion) {
                R.ErrorLeft = std::clamp(Region.Left / W, 0.0, 1.0);
                R.ErrorTop = std::clamp(Region.Top / H, 0.0, 1.0);
                R.ErrorRight = std::clamp(Region.Right / W, 0.0, 1.0);
                R.ErrorBottom = std::clamp(Region.Bottom / H, 0.0, 1.0);
            }
            Recorded = true;
        }
    if (!Recorded)
        CliPrintErr("note: series \"" + Series->Name
            + "\" has no recipe (its points were not extracted), so apply cannot find its error bars "
              "again\n");
    if (!Options.Csv.empty()) {
        TDataExport Export(In);
        // Narrows the export to the entry at the series' index, so the CSV holds this series and
        // its bounds only.
        for (int i = 0; i < In.SeriesCount(); ++i)
            if (In.GetSeries(i) == Series)
                Export.Entries = { Export.Entries[size_t(i)] };
        Export.BuildTable();
        Export.SaveToCsv(Options.Csv);
    }
    if (!Options.Output.empty())
        Doc.SaveToFile(Options.Output);
    // One line of stdout: the series and how many error bars were found.
    CliWriteOut(Series->Name + ": " + Extract::ErrorBarCountText(Count) + "\n");
    return ExitOk;
}

} // namespace

int RunExtract(const TCliCall& Call)
{
    // Read outside the try, so a TCliUsageError is not caught here as "error:" but goes to the
    // caller.
    const TExtractOptions Options = ReadOptions(Call);
    try {
        const std::unique_ptr<TPrompter> Prompts = MakeCliPrompter(Options.KeepGoing);
        // Held from before the session is read until it is written back:
        // a second writer of the same file waits for it, and then reads what
        // this one wrote.
        std::unique_ptr<TSessionLock> Lock;
        // Only a run that writes a session takes its lock.
        if (!Options.Output.empty())
            Lock = CliLockSession(Options.Output, Options.LockWait);
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        {
            // The filter lives only while the file loads; its block ends before any of the
            // command's own messages.
            TStderrFilter Filter;
            Doc.LoadFromFile(Options.Session);
        }
        // The name is set after loading, so the document knows the file it came from.
        Doc.FileName = Options.Session;
        if (!Doc.Picture.HasGraphic())
            throw std::runtime_error("the session " + Options.Session + " has no picture to extract from");
        // Plots are counted from 1 on the command line and from 0 by SetCurrentPlot.
        if (Options.Plot > Doc.PlotCount())
            throw std::runtime_error("the session " + Options.Session + " has "
                + std::to_string(Doc.PlotCount()) + (Doc.PlotCount() == 1 ? " plot" : " plots") + ", no plot "
                + std::to_string(Options.Plot));
        // The plot's calibration reads the points; the series goes to it.
        Doc.SetCurrentPlot(Options.Plot - 1);
        const std::string OfPlot = Doc.PlotCount() > 1
            ? " (plot " + std::to_string(Options.Plot) + ", \"" + Doc.PlotName(Options.Plot - 1) + "\")"
            : "";
        TDataInput& In = *Doc.Input;
        if (!In.IsComplete())
            throw std::runtime_error("the session " + Options.Session + OfPlot
                + (In.Shape.Kind == TPlotKind::XY
                        ? " has no complete calibration (origin, both axis points and both scales)"
                        : " has no complete calibration"));
        // Keeps the first error the calibration reports while the angles and factors are worked
        // out; OnReport is cleared straight after, so the handler, which refers to this local
        // string, is not called once it is gone.
        std::string CalibrationError;
        In.Quiet = false;
        In.OnReport = [&CalibrationError](
                          TObject*, const std::string& Text, TMsgKind Kind, TMsgButtons, TModalResult&) {
            if (Kind == TMsgKind::Error && CalibrationError.empty())
                CalibrationError = Text;
        };
        In.CalcAngles();
        In.CalcFactors();
        In.OnReport = nullptr;
        if (!CalibrationError.empty())
            throw std::runtime_error("the session's calibration cannot be used: " + CalibrationError);

        if (Options.Bars && !In.Shape.IsBars())
            throw std::runtime_error("--bars needs a bar plot; the session " + Options.Session + OfPlot
                + " holds " + (In.Shape.IsPolar() ? "a polar" : "an x-y") + " plot");
        const QImage& Picture = Doc.Picture.Image();
        // Error bars do not use the calibration region: with no --region they get an empty
        // rectangle.
        const TRect Region
            = Options.HaveRegion ? Options.Region : CalibrationRegion(In, Picture.width(), Picture.height());
        if (Options.ErrorBars)
            return ExtractErrorBars(Doc, Options.HaveRegion ? Options.Region : TRect {}, Options, OfPlot);
        // The bar settings are the base; the mode is replaced unless bars were asked for.
        TExtractSettings Settings = BarSettingsFor(In, Options.Color, Options.Tolerance);
        if (!Options.Bars)
            Settings.Mode = Options.Markers ? TRecipe::TMode::Markers : TRecipe::TMode::Line;
        Settings.Step = Options.Step;
        Settings.Points = Options.Points;
        Settings.MinSize = Options.MinSize;
        Settings.MaxSize = Options.MaxSize;
        Settings.Start = Options.Seed;
        // The same run the window's panel makes.
        if (Options.All)
            return ExtractAll(Doc, Settings, Region, Options);
        TExtractReport Report;
        // Fills Report as it runs; the recipe below is built from that report, so it must come
        // after this call.
        const std::vector<TPointF> Points
            = RunExtraction(Picture, Settings, Region, {}, nullptr, nullptr, &Report);
        if (Points.empty())
            CliPrintErr(Options.Bars ? "warning: no bars found\n" : "warning: no points found\n");

        // The session keeps the exact positions (with whole pixels beside
        // them for older readers).
        // Marked apart from the picture and from the curve it was read off.
        const TRecipe Recipe = [&] {
            // The recipe carries the series name given on the command line.
            TRecipe R = RecipeFor(Settings, Region, Report);
            R.Series = Options.Name;
            return R;
        }();
        // Bars are named from the labels under them.
        if (Options.Bars && !Points.empty())
            NameBarCategories(In, Picture, Options.Color, Options.Tolerance, Settings.BarsHorizontal,
                Settings.Baseline, Region);
        // The new series is styled against the picture's background colours, with its index as the
        // last series.
        TDataSet* Series = In.AddSeries();
        Series->SetName(Options.Name);
        Series->Style = NewSeriesStyle(MarkBackgroundColors(Picture), In, In.SeriesCount() - 1, Recipe.Color);
        Series->Points.assign(Points.begin(), Points.end());
        if (!Options.Csv.empty()) {
            TDataExport Export(In);
            // The CSV holds only the new series: the export's last entry with its values taken
            // straight from the series.
            TExportSeries Entry = Export.Entries.back();
            Entry.Values.clear();
            Entry.Values = In.SeriesValues(*Series);
            Export.Entries = { Entry };
            Export.BuildTable();
            Export.SaveToCsv(Options.Csv);
        }
        // The session remembers how the series was made, so that apply can
        // make it again on other pictures of this layout.
        Doc.AddRecipe(Recipe);
        // The session is written after the recipe is added, so the file holds both the series and
        // how it was made.
        if (!Options.Output.empty())
            Doc.SaveToFile(Options.Output);
        // Bars report a count only; curves and markers also report how sure the reading is.
        if (Options.Bars)
            CliWriteOut(Options.Name + ": " + std::to_string(Points.size())
                + (Points.size() == 1 ? " bar\n" : " bars\n"));
        else
            CliWriteOut(SeriesLine(Options.Name, Points.size(), Options.Markers, Report));
        return ExitOk;
    } catch (const std::exception& E) {
        CliPrintErr(std::string("error: ") + E.what() + "\n");
        return ExitFailure;
    }
}
