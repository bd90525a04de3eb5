// apply TEMPLATE.phs PICTURE... --outdir DIR [--format FMT] [--sessions] [-j N]:
// the template's calibration and recipes run on every picture, each picture
// on its own thread; one picture's failure never stops the others.

#include "cli.h"

#include "dataexport.h"
#include "datainput.h"
#include "document.h"
#include "lineextract.h"
#include "markerextract.h"
#include "colormatch.h"
#include "paintbox.h"
#include "picture.h"
#include "recipe.h"
#include "stderrfilter.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <type_traits>
#include <unistd.h>

namespace {

// A position in the calibration's and the series' own type: whole pixels
// are rounded, exact positions kept.
template <class TPos>
TPos PositionAs(double X, double Y)
{
    if constexpr (std::is_integral_v<decltype(TPos::x)>)
        return TPos { decltype(TPos::x)(std::lround(X)), decltype(TPos::y)(std::lround(Y)) };
    else
        return TPos { X, Y };
}

struct TTemplate
{
    const TDataInput* Input = nullptr;
    std::vector<TRecipe> Recipes;
    int Width = 0;
    int Height = 0;
};

struct TOutcome
{
    std::vector<std::string> Warnings;
    std::string Error; // empty when the picture is done
};

// The template's calibration on a picture SX, SY times its size.
void CopyCalibration(const TDataInput& From, TDataInput& To, double SX, double SY)
{
    using TPos = decltype(From.Origin);
    const auto Scaled = [&](TPos P) { return PositionAs<TPos>(double(P.x) * SX, double(P.y) * SY); };
    To.Quiet = true;
    To.XLabel = From.XLabel;
    To.YLabel = From.YLabel;
    if (From.OriginSet)
        To.SetOrigin(Scaled(From.Origin));
    if (From.PointXSet)
        To.SetPointX(Scaled(From.PointX));
    if (From.PointYSet)
        To.SetPointY(Scaled(From.PointY));
    if (From.ScaleXSet)
        To.SetScaleX(From.ScaleX);
    if (From.ScaleYSet)
        To.SetScaleY(From.ScaleY);
    To.SetOriginValues(From.OriginValueX, From.OriginValueY);
    To.SetAxisKinds(From.KindX, From.KindY);
    To.SetMapping(From.Mapping);
}

class TApply
{
public:
    TApply(const TTemplate& ATemplate, const std::string& AOutDir, TExportFormat AFormat, bool ASessions)
        : Template(ATemplate)
        , OutDir(AOutDir)
        , Format(AFormat)
        , Sessions(ASessions)
    { }

    // Name is the picture as given; Base the name its outputs take.
    TOutcome Run(const std::string& Name, const std::string& Base) const
    {
        TOutcome O;
        try {
            TPicture Picture;
            Picture.LoadFromFile(Name);
            const QImage Image = Extract::PreparePicture(Picture.Image());
            const int W = Image.width(), H = Image.height();
            double SX = 1.0, SY = 1.0;
            if (Template.Width > 0 && Template.Height > 0 && (W != Template.Width || H != Template.Height)) {
                SX = double(W) / Template.Width;
                SY = double(H) / Template.Height;
                O.Warnings.push_back(Name + ": " + std::to_string(W) + " x " + std::to_string(H)
                    + " pixels, the template's picture has " + std::to_string(Template.Width) + " x "
                    + std::to_string(Template.Height) + "; positions scaled");
            }
            TDataInput In;
            CopyCalibration(*Template.Input, In, SX, SY);
            std::vector<TColor> Colors;
            // The picture's colours are read once for every region the recipes share.
            std::vector<std::pair<TRect, Extract::TPictureColors>> Read;
            auto ColorsOf = [&](const TRect& Region) {
                const TRect On = Extract::ClipRegion(Image, Region);
                for (const auto& [Rect, C] : Read)
                    if (Rect == On)
                        return C;
                Read.emplace_back(On, Extract::ReadPictureColors(Image, On));
                return Read.back().second;
            };
            for (const TRecipe& R : Template.Recipes) {
                if (R.Mode == TRecipe::TMode::Vector) {
                    // Its points came from a PDF page's drawing, which a
                    // picture does not have.
                    O.Warnings.push_back(Name + ": series \"" + R.Series
                        + "\" was read from a PDF page's drawing and is left out");
                    continue;
                }
                const TRect Region = R.RegionOn(W, H, Template.Width, Template.Height);
                std::vector<TPointF> Found;
                if (R.Mode == TRecipe::TMode::Line) {
                    Extract::TLineOptions L;
                    L.Color = R.Color;
                    L.Tolerance = R.Tolerance;
                    L.Region = Region;
                    L.Step = R.Step * std::sqrt(SX * SY);
                    L.MaxGap = int(std::lround(R.MaxGap * std::sqrt(SX * SY)));
                    L.Colors = ColorsOf(Region);
                    Found = Extract::ExtractLine(Image, L);
                } else {
                    Extract::TMarkerOptions M;
                    M.Color = R.Color;
                    M.Tolerance = R.Tolerance;
                    M.Region = Region;
                    M.MinSize = R.MinSize * std::sqrt(SX * SY);
                    M.MaxSize = R.MaxSize * std::sqrt(SX * SY);
                    M.Colors = ColorsOf(Region);
                    Found = Extract::ExtractMarkers(Image, M);
                }
                if (Found.empty()) {
                    O.Error = Name + ": no points found for series \"" + R.Series + "\"";
                    return O;
                }
                TDataSet* S = In.AddSeries();
                S->Name = R.Series;
                using TPos = typename decltype(S->Points)::value_type;
                for (const TPointF& P : Found)
                    S->Points.push_back(PositionAs<TPos>(P.x, P.y));
                Colors.push_back(R.Color);
            }
            In.Update();

            TDataExport Export(In);
            for (size_t i = 0; i < Colors.size(); ++i)
                Export.Entries[i].Color = Colors[i];
            Export.SaveAs(Format, OutDir + "/" + Base + ExportExtension(Format));
            if (Sessions)
                SaveSession(Picture, Name, In);
        } catch (const std::exception& E) {
            O.Error = E.what();
            // The picture loader's messages name the file already.
            if (O.Error.find(Name) == std::string::npos
                && O.Error.find(std::filesystem::path(Name).filename().string()) == std::string::npos)
                O.Error = Name + ": " + O.Error;
        }
        return O;
    }

private:
    const TTemplate& Template;
    std::string OutDir;
    TExportFormat Format;
    bool Sessions;
    // The compound-file library is not known to be safe across threads.
    mutable std::mutex SessionLock;

    void SaveSession(const TPicture& Picture, const std::string& Name, const TDataInput& In) const
    {
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        // The document draws itself again on every change; the calibration
        // and the series go in before the picture, so that the picture is
        // drawn once, not once for each of them.
        CopyCalibration(In, *Doc.Input, 1.0, 1.0);
        for (int i = 0; i < In.SeriesCount(); ++i) {
            TDataSet* S = Doc.Input->AddSeries();
            S->Name = In.GetSeries(i)->Name;
            S->Points = In.GetSeries(i)->Points;
        }
        Doc.SetPicture(Picture, std::filesystem::path(Name).filename().string(), true);
        Doc.Recipes = Template.Recipes;
        const std::lock_guard<std::mutex> Lock(SessionLock);
        Doc.SaveToFile(OutDir + "/" + std::filesystem::path(Name).stem().string() + ".phs");
    }
};

// Progress on stderr: a bar redrawn in place on a terminal, a line per
// picture otherwise (a log, a pipe, a batch system's output file).
class TProgress
{
public:
    explicit TProgress(size_t ATotal)
        : Total(ATotal)
        , Terminal(isatty(STDERR_FILENO) != 0)
    { }

    void Done(const std::string& Name, const TOutcome& O)
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        ++Count;
        std::string Text = Terminal ? "\r\033[K" : "";
        for (const std::string& W : O.Warnings)
            Text += "warning: " + W + "\n";
        if (!O.Error.empty())
            Text += "error: " + O.Error + "\n";
        else if (!Terminal)
            Text += "done " + Name + " (" + std::to_string(Count) + "/" + std::to_string(Total) + ")\n";
        if (Terminal) {
            constexpr size_t Width = 30;
            const size_t Filled = Total ? Count * Width / Total : Width;
            Text += "[" + std::string(Filled, '#') + std::string(Width - Filled, ' ') + "] "
                + std::to_string(Count) + "/" + std::to_string(Total);
            if (Count == Total)
                Text += "\r\033[K";
        }
        CliPrintErr(Text);
    }

private:
    std::mutex Mutex;
    size_t Total;
    size_t Count = 0;
    bool Terminal;
};

int JobsOption(const TCliCall& Call)
{
    if (!Call.IsSet("jobs"))
        return std::max(1, QThread::idealThreadCount());
    const std::string Text = Call.Value("jobs");
    int N = 0;
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), N);
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || N < 1 || N > 1024)
        throw TCliUsageError { "apply: -j takes a number of threads from 1 to 1024, not \"" + Text + "\"" };
    return N;
}

} // namespace

int RunApply(const TCliCall& Call)
{
    if (!Call.IsSet("outdir"))
        throw TCliUsageError { "apply: missing --outdir DIR" };
    TExportFormat Format = TExportFormat::Csv;
    if (Call.IsSet("format")) {
        Format = ExportFormatByName(Call.Value("format"));
        if (Format == TExportFormat::None)
            throw TCliUsageError { "unknown format \"" + Call.Value("format") + "\" (" + ExportFormatNames() + ")" };
    }
    const int Jobs = JobsOption(Call);
    const std::string OutDir = Call.Value("outdir");

    // The template's picture is never decoded: its size is in the session.
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    CliLoadSession(Doc, Call.Args[0], Call.KeepGoing, TDocument::TPictureLoading::Skip);
    if (Doc.Recipes.empty())
        throw std::runtime_error(Call.Args[0] + " holds no recipes: extract its series first");
    if (!QDir().mkpath(QString::fromLocal8Bit(OutDir.c_str())))
        throw std::runtime_error("Cannot create the folder " + OutDir);
    TTemplate Template { Doc.Input.get(), Doc.Recipes, Doc.Width(), Doc.Height() };

    const std::vector<std::string> Pictures(Call.Args.begin() + 1, Call.Args.end());
    std::vector<TOutcome> Outcomes(Pictures.size());
    // Two pictures of one base name would write the same output file.
    std::map<std::string, std::string> ByBase;
    std::vector<std::string> Bases(Pictures.size());
    for (size_t i = 0; i < Pictures.size(); ++i) {
        Bases[i] = std::filesystem::path(Pictures[i]).stem().string();
        const auto [It, New] = ByBase.emplace(Bases[i], Pictures[i]);
        if (!New)
            Outcomes[i].Error = Pictures[i] + ": its output would replace that of " + It->second;
    }

    const TApply Apply(Template, OutDir, Format, Call.IsSet("sessions"));
    TProgress Progress(Pictures.size());
    {
        // Decoders' own complaints stay off stderr; each failure is reported once.
        TStderrFilter Filter;
        QThreadPool Pool;
        Pool.setMaxThreadCount(Jobs);
        for (size_t i = 0; i < Pictures.size(); ++i) {
            if (!Outcomes[i].Error.empty()) {
                Progress.Done(Pictures[i], Outcomes[i]);
                continue;
            }
            Pool.start([&, i] {
                Outcomes[i] = Apply.Run(Pictures[i], Bases[i]);
                Progress.Done(Pictures[i], Outcomes[i]);
            });
        }
        Pool.waitForDone();
    }

    size_t Failed = 0;
    for (const TOutcome& O : Outcomes)
        Failed += O.Error.empty() ? 0 : 1;
    CliPrintErr("apply: " + std::to_string(Pictures.size() - Failed) + " of " + std::to_string(Pictures.size())
        + " pictures done, " + std::to_string(Failed) + " failed\n");
    return Failed ? ExitFailure : ExitOk;
}
