// new PICTURE --origin X,Y=VX,VY --x-point X,Y=VX --y-point X,Y=VY ... --output
// OUT.phs: a session from a picture and a calibration given as numbers, for
// scripts that know where their axes are. With --plot NAME before each
// calibration, one plot per --plot. With --auto instead of the three points,
// the calibration read off the picture's own axes and tick labels. A PDF page
// is rendered to be the picture; its drawing may give the series (--vectors)
// and the calibration (--auto) instead, one plot per plot frame.

#include "cli/cli.h"

#include "autocal/autocal.h"
#include "cli/newkinds.h"
#include "cli/stderrfilter.h"
#include "core/calibration.h"
#include "core/datainput.h"
#include "core/datetext.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/pdfpages.h"
#include "document/picture.h"
#include "document/sessionlock.h"
#include "document/vectorimport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <type_traits>

namespace {

// A number as scripts write it (point, exponent), whatever the locale.
bool ReadNumber(std::string_view Text, double& V)
{
    if (!Text.empty() && Text.front() == '+')
        Text.remove_prefix(1);
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), V);
    return R.ec == std::errc() && R.ptr == Text.data() + Text.size() && std::isfinite(V);
}

// "A,B" (or "A" when Count is 1) into Out.
bool ReadNumbers(std::string_view Text, size_t Count, double* Out)
{
    for (size_t i = 0; i < Count; ++i) {
        const size_t Comma = i + 1 < Count ? Text.find(',') : std::string_view::npos;
        if (i + 1 < Count && Comma == std::string_view::npos)
            return false;
        if (!ReadNumber(Text.substr(0, Comma), Out[i]))
            return false;
        Text = Comma == std::string_view::npos ? std::string_view() : Text.substr(Comma + 1);
    }
    return true;
}

struct TReference
{
    double X = 0, Y = 0; // picture position
    double V[2] = { 0, 0 }; // the values there
};

// The calibration options of one plot, as given on the command line.
struct TPlotOptions
{
    std::string Name; // empty: the default name
    std::map<std::string, std::vector<std::string>> Given;

    bool IsSet(const std::string& Option) const { return Given.count(Option) > 0; }
    std::string Value(const std::string& Option) const
    {
        const auto It = Given.find(Option);
        return It == Given.end() ? std::string() : It->second.back();
    }
    // Where the message says which plot is meant.
    std::string Of() const { return Name.empty() ? std::string() : " of plot \"" + Name + "\""; }
};

const char* const PlotOptions[]
    = { "origin", "x-point", "y-point", "log-x", "log-y", "date-x", "date-y", "affine", "right-angled",
          "xlabel", "ylabel", "kind", "center", "radius-point", "angle0", "clockwise", "radians", "log-r" };

// The plots of the command line: one per --plot, each with the calibration
// options after it; without --plot, one plot of all of them.
std::vector<TPlotOptions> ReadPlots(const TCliCall& Call)
{
    TPlotOptions Before;
    std::vector<TPlotOptions> Plots;
    for (size_t i = 0; i < Call.Line.size(); ++i) {
        const std::string& A = Call.Line[i];
        if (A == "--")
            break;
        if (A.size() < 2 || A[0] != '-')
            continue;
        const bool Long = A[1] == '-';
        const size_t Eq = Long ? A.find('=') : std::string::npos;
        const std::string Name
            = Long ? A.substr(2, Eq == std::string::npos ? std::string::npos : Eq - 2) : A.substr(1, 1);
        std::string Value;
        if (CliOptionTakesValue(Name)) {
            if (Eq != std::string::npos)
                Value = A.substr(Eq + 1);
            else if (!Long && A.size() > 2)
                Value = A.substr(2);
            else if (i + 1 < Call.Line.size())
                Value = Call.Line[++i];
        }
        if (Name == "plot") {
            Plots.push_back({});
            Plots.back().Name = Value;
            if (Value.empty())
                throw TCliUsageError { "new: --plot needs a name" };
            continue;
        }
        if (std::find(std::begin(PlotOptions), std::end(PlotOptions), Name) == std::end(PlotOptions))
            continue;
        TPlotOptions& To = Plots.empty() ? Before : Plots.back();
        std::vector<std::string>& Values = To.Given[Name];
        if (!Values.empty())
            throw TCliUsageError { "--" + Name + " given twice" + To.Of() };
        Values.push_back(Value);
    }
    if (Plots.empty())
        return { Before };
    if (!Before.Given.empty())
        throw TCliUsageError { "new: --" + Before.Given.begin()->first + " comes before the first --plot" };
    return Plots;
}

// "--origin X,Y=VX,VY": Kinds are the axes of the values after the "=",
// one per value; a date axis takes a date there.
TReference ReadReference(
    const TPlotOptions& Plot, const char* Option, std::vector<TAxisKind> Kinds, const char* Form)
{
    if (!Plot.IsSet(Option))
        throw TCliUsageError { std::string("new: missing --") + Option + " " + Form + Plot.Of() };
    const std::string Text = Plot.Value(Option);
    const size_t Eq = Text.find('=');
    TReference R;
    double P[2];
    const bool Dates = std::find(Kinds.begin(), Kinds.end(), TAxisKind::Date) != Kinds.end();
    bool ValuesRead = false;
    if (Eq != std::string::npos && !Dates)
        ValuesRead = ReadNumbers(std::string_view(Text).substr(Eq + 1), Kinds.size(), R.V);
    else if (Eq != std::string::npos) {
        // No date text holds a comma.
        std::string_view Rest = std::string_view(Text).substr(Eq + 1);
        ValuesRead = true;
        for (size_t i = 0; i < Kinds.size() && ValuesRead; ++i) {
            const size_t Comma = i + 1 < Kinds.size() ? Rest.find(',') : std::string_view::npos;
            if (i + 1 < Kinds.size() && Comma == std::string_view::npos) {
                ValuesRead = false;
                break;
            }
            const std::string_view One = Rest.substr(0, Comma);
            if (Kinds[i] == TAxisKind::Date) {
                std::string Problem;
                if (!ParseDateText(One, R.V[i], Problem))
                    throw TCliUsageError { std::string("new: --") + Option + " \"" + Text + "\": " + Problem
                        + Plot.Of() };
            } else {
                ValuesRead = ReadNumber(One, R.V[i]);
            }
            Rest = Comma == std::string_view::npos ? std::string_view() : Rest.substr(Comma + 1);
        }
    }
    if (!ValuesRead || !ReadNumbers(std::string_view(Text).substr(0, Eq), 2, P))
        throw TCliUsageError { std::string("new: --") + Option + " \"" + Text + "\" is not " + Form
            + Plot.Of() };
    R.X = P[0];
    R.Y = P[1];
    return R;
}

// The position type of the calibration: whole pixels take only whole numbers.
template <class TPos> TPos Position(const TReference& R, const char* Option)
{
    if constexpr (std::is_integral_v<decltype(TPos::x)>) {
        if (R.X != std::floor(R.X) || R.Y != std::floor(R.Y) || std::fabs(R.X) > 1e9 || std::fabs(R.Y) > 1e9)
            throw TCliUsageError { std::string("new: --") + Option + " needs whole pixel positions" };
        return TPos { decltype(TPos::x)(R.X), decltype(TPos::y)(R.Y) };
    } else {
        return TPos { R.X, R.Y };
    }
}

// One plot's calibration and labels from its options.
struct TPlotSetup
{
    std::string Name;
    TInputState State;
    std::string XLabel = "x";
    std::string YLabel = "y";
};

TPlotSetup ReadPlot(const TPlotOptions& Plot)
{
    // A bar or polar plot (newkinds.h).
    const TKindOptions KindOptions { [&Plot](const char* O) { return Plot.IsSet(O); },
        [&Plot](const char* O) { return Plot.Value(O); }, Plot.Of() };
    if (WantsKind(KindOptions)) {
        TPlotSetup S { Plot.Name, ReadKindCalibration(KindOptions) };
        if (Plot.IsSet("xlabel"))
            S.XLabel = Plot.Value("xlabel");
        if (Plot.IsSet("ylabel"))
            S.YLabel = Plot.Value("ylabel");
        return S;
    }
    const auto Kind = [&Plot](const char* Axis, const char* Log, const char* Date) {
        if (Plot.IsSet(Log) && Plot.IsSet(Date))
            throw std::runtime_error(LogAxisProblem(Axis, TAxisKind::Date) + Plot.Of());
        return Plot.IsSet(Log) ? TAxisKind::Log10 : Plot.IsSet(Date) ? TAxisKind::Date : TAxisKind::Linear;
    };
    const TAxisKind KindX = Kind("X", "log-x", "date-x");
    const TAxisKind KindY = Kind("Y", "log-y", "date-y");
    const TReference Origin = ReadReference(Plot, "origin", { KindX, KindY }, "X,Y=VX,VY");
    const TReference AxisX = ReadReference(Plot, "x-point", { KindX }, "X,Y=VX");
    const TReference AxisY = ReadReference(Plot, "y-point", { KindY }, "X,Y=VY");
    for (const std::string& Problem : { AxisValuesProblem("X", KindX, Origin.V[0], AxisX.V[0]),
             AxisValuesProblem("Y", KindY, Origin.V[1], AxisY.V[0]) })
        if (!Problem.empty())
            throw std::runtime_error(Problem + Plot.Of());
    using TPos = decltype(TCalibration::Origin);
    TPlotSetup S;
    S.Name = Plot.Name;
    TCalibration& C = S.State.Calibration;
    C.Origin = Position<TPos>(Origin, "origin");
    C.PointX = Position<TPos>(AxisX, "x-point");
    C.PointY = Position<TPos>(AxisY, "y-point");
    C.OriginValueX = Origin.V[0];
    C.OriginValueY = Origin.V[1];
    C.ValueX = AxisX.V[0];
    C.ValueY = AxisY.V[0];
    C.KindX = KindX;
    C.KindY = KindY;
    if (Plot.IsSet("affine") && Plot.IsSet("right-angled"))
        throw TCliUsageError { "new: --affine and --right-angled exclude each other" + Plot.Of() };
    C.Mapping = Plot.IsSet("right-angled") ? TMapping::Turned
        : Plot.IsSet("affine")             ? TMapping::Affine
                                           : NewCalibrationMapping;
    S.State.OriginSet = S.State.PointXSet = S.State.PointYSet = S.State.ScaleXSet = S.State.ScaleYSet = true;
    if (Plot.IsSet("xlabel"))
        S.XLabel = Plot.Value("xlabel");
    if (Plot.IsSet("ylabel"))
        S.YLabel = Plot.Value("ylabel");
    return S;
}

// One plot per panel found, in reading order ("Plot 1", "Plot 2", ...): each
// calibrated from its own axes, a panel whose labels cannot be read left
// uncalibrated with a warning. Nothing is written unless at least one
// panel's axes were read with confidence.
int RunNewAuto(const TCliCall& Call)
{
    for (const char* Option : { "plot", "origin", "x-point", "y-point", "log-x", "log-y", "date-x", "date-y",
             "affine", "right-angled", "kind", "center", "radius-point" })
        if (Call.IsSet(Option))
            throw TCliUsageError { std::string("new: --auto and --") + Option + " cannot be used together" };
    if (!Call.IsSet("output"))
        throw TCliUsageError { "new: missing --output OUT.phs" };
    const std::string& PictureFile = Call.Args[0];
    TPicture Picture;
    {
        TStderrFilter Filter;
        Picture.LoadFromFile(PictureFile);
    }
    const TAutoCalResult Found = ProposeCalibrations(Picture.Image());
    const std::vector<const TAutoFrame*> Panels = Found.Panels();
    if (Panels.empty())
        throw std::runtime_error(PictureFile + ": " + Found.Summary());
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(Picture, std::filesystem::path(PictureFile).filename().string(), true);
    const std::string XLabel = Call.IsSet("xlabel") ? Call.Value("xlabel") : "x";
    const std::string YLabel = Call.IsSet("ylabel") ? Call.Value("ylabel") : "y";
    for (size_t p = 0; p < Panels.size(); ++p) {
        const TAutoFrame& F = *Panels[p];
        // A panel is named by the title printed over it, when it has one.
        const std::string Name = F.Title.empty() ? DefaultPlotName(int(p)) : F.Title;
        TInputState State;
        if (F.Ok) {
            State.Calibration = F.Calibration;
            State.OriginSet = State.PointXSet = State.PointYSet = State.ScaleXSet = State.ScaleYSet = true;
        } else {
            CliPrintErr("warning: " + PictureFile + ": the panel with its axes' corner at ("
                + std::to_string(std::lround(F.Corner.x)) + ", " + std::to_string(std::lround(F.Corner.y))
                + ") is left uncalibrated (plot \"" + Name + "\"): " + F.Problem + "\n");
            State.Calibration.Mapping = NewCalibrationMapping;
        }
        if (p > 0) {
            Doc.AddPlot(Name, State, XLabel, YLabel);
            continue;
        }
        if (!F.Title.empty())
            Doc.SetPlotName(0, Name);
        // The first panel as the one plot always was: through the setters,
        // so a session of one panel is what it was before.
        TDataInput& In = *Doc.Input;
        if (F.Ok) {
            const TCalibration& C = F.Calibration;
            In.SetOrigin(C.Origin);
            In.SetPointX(C.PointX);
            In.SetPointY(C.PointY);
            In.SetOriginValues(C.OriginValueX, C.OriginValueY);
            In.SetScaleX(C.ValueX);
            In.SetScaleY(C.ValueY);
            In.SetAxisKinds(C.KindX, C.KindY);
            In.SetMapping(C.Mapping);
        }
        if (Call.IsSet("xlabel"))
            In.SetXLabel(Call.Value("xlabel"));
        if (Call.IsSet("ylabel"))
            In.SetYLabel(Call.Value("ylabel"));
    }
    const auto Lock = CliLockSession(Call.Value("output"), CliLockWait(Call));
    Doc.SaveToFile(Call.Value("output"));
    return ExitOk;
}

// The page's drawing into Doc: one plot per frame, with its series
// (--vectors) and calibration (--auto). A frame left uncalibrated or
// without series is named in a warning.
void TakeVectors(TDocument& Doc, const TPdfPages& Pdf, int Page, int Dpi, bool Series, bool Calibrate)
{
    const std::string& File = Pdf.FileName();
    const TVectorPage Drawing
        = ReadVectorPage(std::string_view(Pdf.Bytes().constData(), size_t(Pdf.Bytes().size())), Page, File);
    const std::string Where = File + " page " + std::to_string(Page);
    if (!Drawing.HasDrawing()) {
        CliPrintErr("warning: " + Where + ": " + TextNoVectorDrawing + "\n");
        return;
    }
    const TVecFigure Figure = AnalyzeVectorPage(Drawing);
    if (Figure.Frames.empty()) {
        CliPrintErr("warning: " + Where + ": no plot frame found in the drawing\n");
        return;
    }
    const std::vector<TVectorPlotPlan> Plans = PlanVectorPlots(Drawing, Figure, Page, Dpi, Series, Calibrate);
    for (const TVectorPlotPlan& P : Plans) {
        const std::string Name = P.Frame + " (plot \"" + P.Name + "\")";
        if (Series && P.Series.empty())
            CliPrintErr("warning: " + Where + ": " + Name + " holds no curve or markers\n");
        if (Calibrate && !P.Calibrated)
            CliPrintErr("warning: " + Where + ": " + P.Frame + " is left uncalibrated: " + P.Problem
                + " (plot \"" + P.Name + "\")\n");
    }
    AddVectorPlots(Doc, Plans);
}

int ReadDpi(const TCliCall& Call)
{
    if (!Call.IsSet("dpi"))
        return TPdfPages::DefaultDpi;
    const std::string T = Call.Value("dpi");
    double V = 0;
    if (!ReadNumber(T, V) || V != std::floor(V) || V < TPdfPages::MinDpi || V > TPdfPages::MaxDpi)
        throw TCliUsageError { "new: --dpi \"" + T + "\" is not a whole number from "
            + std::to_string(TPdfPages::MinDpi) + " to " + std::to_string(TPdfPages::MaxDpi) };
    return int(V);
}

} // namespace

int RunNew(const TCliCall& Call)
{
    const std::string& PictureFile = Call.Args[0];
    const TPictureFormat* Format = FindPictureFormat(std::filesystem::path(PictureFile).extension().string());
    const bool Paged = Format && Format->Paged;
    const bool Vectors = Call.IsSet("vectors"), Auto = Call.IsSet("auto");
    // On a picture, --auto reads its axes and tick labels off the pixels; on
    // a PDF page, off the page's drawing.
    if (Auto && !Paged)
        return RunNewAuto(Call);
    if (!Paged && (Vectors || Call.IsSet("page") || Call.IsSet("dpi")))
        throw TCliUsageError { "new: --page, --dpi and --vectors are for PDF files only" };
    const bool Manual = Call.IsSet("origin") || Call.IsSet("x-point") || Call.IsSet("y-point")
        || Call.IsSet("plot") || Call.IsSet("kind") || Call.IsSet("center");
    if (Auto && Manual)
        throw TCliUsageError {
            "new: --auto calibrates from the drawing; give it or --origin, --x-point, --y-point"
        };
    const bool Calibrated = !Auto && (Manual || !Vectors);
    std::vector<TPlotSetup> Plots;
    if (Calibrated)
        for (const TPlotOptions& P : ReadPlots(Call))
            Plots.push_back(ReadPlot(P));
    if (!Call.IsSet("output"))
        throw TCliUsageError { "new: missing --output OUT.phs" };

    TPicture Picture;
    std::string PictureName = std::filesystem::path(PictureFile).filename().string();
    std::optional<TPdfPages> Pdf;
    const int Page = ReadPageOption(Call, "new");
    const int Dpi = ReadDpi(Call);
    if (Paged) {
        Pdf.emplace(TPdfPages::FromFile(PictureFile));
        Picture.SetGenerated(TPdfPages::RenderPage(Pdf->Bytes(), Page, Dpi, PictureFile));
        PictureName = TPdfPages::PageFileName(PictureFile, Page);
    } else {
        TStderrFilter Filter;
        Picture.LoadFromFile(PictureFile);
    }
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(Picture, PictureName, true);
    if (Paged) {
        // The window's Read Vector Data finds the page again through these.
        Doc.PdfFile = std::filesystem::absolute(PictureFile).string();
        Doc.PdfPage = Page;
        Doc.PdfDpi = Dpi;
    }
    for (size_t p = 0; p < Plots.size(); ++p) {
        const TPlotSetup& S = Plots[p];
        if (p > 0) {
            Doc.AddPlot(S.Name, S.State, S.XLabel, S.YLabel);
            continue;
        }
        TDataInput& In = *Doc.Input;
        In.SetState(S.State);
        In.SetXLabel(S.XLabel);
        In.SetYLabel(S.YLabel);
        if (!S.Name.empty())
            Doc.SetPlotName(0, S.Name);
    }
    if (!Calibrated) {
        TDataInput& In = *Doc.Input;
        In.SetMapping(Call.IsSet("right-angled") ? TMapping::Turned : NewCalibrationMapping);
        if (Call.IsSet("xlabel"))
            In.SetXLabel(Call.Value("xlabel"));
        if (Call.IsSet("ylabel"))
            In.SetYLabel(Call.Value("ylabel"));
    }
    if (Vectors || Auto)
        TakeVectors(Doc, *Pdf, Page, Dpi, Vectors, Auto);
    const auto Lock = CliLockSession(Call.Value("output"), CliLockWait(Call));
    Doc.SaveToFile(Call.Value("output"));
    return ExitOk;
}
