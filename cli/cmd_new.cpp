// new PICTURE --origin X,Y=VX,VY --x-point X,Y=VX --y-point X,Y=VY ... --output
// OUT.phs: a session from a picture and a calibration given as numbers, for
// scripts that know where their axes are. A PDF page is rendered to be the
// picture; its drawing may give the series (--vectors) and the calibration
// (--auto) instead.

#include "cli.h"

#include "calibration.h"
#include "datainput.h"
#include "document.h"
#include "paintbox.h"
#include "pdfpages.h"
#include "picture.h"
#include "stderrfilter.h"
#include "vectorimport.h"

#include <charconv>
#include <cmath>
#include <filesystem>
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

// "--origin X,Y=VX,VY": Values is how many numbers follow the "=".
TReference ReadReference(const TCliCall& Call, const char* Option, size_t Values, const char* Form)
{
    if (!Call.IsSet(Option))
        throw TCliUsageError { std::string("new: missing --") + Option + " " + Form };
    const std::string Text = Call.Value(Option);
    const size_t Eq = Text.find('=');
    TReference R;
    double P[2];
    if (Eq == std::string::npos || !ReadNumbers(std::string_view(Text).substr(0, Eq), 2, P)
        || !ReadNumbers(std::string_view(Text).substr(Eq + 1), Values, R.V))
        throw TCliUsageError { std::string("new: --") + Option + " \"" + Text + "\" is not " + Form };
    R.X = P[0];
    R.Y = P[1];
    return R;
}

// The position type of the calibration: whole pixels take only whole numbers.
template <class TPos>
TPos Position(const TReference& R, const char* Option)
{
    if constexpr (std::is_integral_v<decltype(TPos::x)>) {
        if (R.X != std::floor(R.X) || R.Y != std::floor(R.Y) || std::fabs(R.X) > 1e9 || std::fabs(R.Y) > 1e9)
            throw TCliUsageError { std::string("new: --") + Option + " needs whole pixel positions" };
        return TPos { decltype(TPos::x)(R.X), decltype(TPos::y)(R.Y) };
    } else {
        return TPos { R.X, R.Y };
    }
}

// The page's drawing into Doc: the first frame's series (--vectors) and
// calibration (--auto). One frame per session until a session holds several
// plots: the frames left out are named in a warning.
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
    for (size_t f = 1; f < Figure.Frames.size(); ++f)
        CliPrintErr("warning: " + Where + ": " + VectorFrameName(Figure.Frames[f], f)
            + " is left out (a session holds one plot)\n");
    const TVecFrame& Frame = Figure.Frames[0];
    if (Series && AddVectorSeries(Doc, Drawing, Frame, Page, Dpi) == 0)
        CliPrintErr("warning: " + Where + ": " + VectorFrameName(Frame, 0) + " holds no curve or markers\n");
    std::string Problem;
    if (Calibrate && !CalibrateFromVectorFrame(*Doc.Input, Frame, Dpi, Problem))
        CliPrintErr("warning: " + Where + ": " + VectorFrameName(Frame, 0) + " is left uncalibrated: " + Problem + "\n");
}

int ReadDpi(const TCliCall& Call)
{
    if (!Call.IsSet("dpi"))
        return TPdfPages::DefaultDpi;
    const std::string T = Call.Value("dpi");
    double V = 0;
    if (!ReadNumber(T, V) || V != std::floor(V) || V < TPdfPages::MinDpi || V > TPdfPages::MaxDpi)
        throw TCliUsageError { "new: --dpi \"" + T + "\" is not a whole number from " + std::to_string(TPdfPages::MinDpi)
            + " to " + std::to_string(TPdfPages::MaxDpi) };
    return int(V);
}

} // namespace

int RunNew(const TCliCall& Call)
{
    const bool Vectors = Call.IsSet("vectors"), Auto = Call.IsSet("auto");
    const bool Manual = Call.IsSet("origin") || Call.IsSet("x-point") || Call.IsSet("y-point");
    if (Auto && Manual)
        throw TCliUsageError { "new: --auto calibrates from the drawing; give it or --origin, --x-point, --y-point" };
    const bool Calibrated = !Auto && (Manual || !Vectors);
    TReference Origin, AxisX, AxisY;
    if (Calibrated) {
        Origin = ReadReference(Call, "origin", 2, "X,Y=VX,VY");
        AxisX = ReadReference(Call, "x-point", 1, "X,Y=VX");
        AxisY = ReadReference(Call, "y-point", 1, "X,Y=VY");
    }
    if (!Call.IsSet("output"))
        throw TCliUsageError { "new: missing --output OUT.phs" };
    const TAxisKind KindX = Call.IsSet("log-x") ? TAxisKind::Log10 : TAxisKind::Linear;
    const TAxisKind KindY = Call.IsSet("log-y") ? TAxisKind::Log10 : TAxisKind::Linear;
    if (Calibrated)
        for (const std::string& Problem : { AxisValuesProblem("X", KindX, Origin.V[0], AxisX.V[0]),
                 AxisValuesProblem("Y", KindY, Origin.V[1], AxisY.V[0]) })
            if (!Problem.empty())
                throw std::runtime_error(Problem);

    const std::string& PictureFile = Call.Args[0];
    const TPictureFormat* Format = FindPictureFormat(std::filesystem::path(PictureFile).extension().string());
    const bool Paged = Format && Format->Paged;
    if (!Paged && (Vectors || Auto || Call.IsSet("page") || Call.IsSet("dpi")))
        throw TCliUsageError { "new: --page, --dpi, --vectors and --auto are for PDF files only" };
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
    TDataInput& In = *Doc.Input;
    if (Calibrated) {
        using TPos = decltype(In.Origin);
        In.SetOrigin(Position<TPos>(Origin, "origin"));
        In.SetPointX(Position<TPos>(AxisX, "x-point"));
        In.SetPointY(Position<TPos>(AxisY, "y-point"));
        In.SetOriginValues(Origin.V[0], Origin.V[1]);
        In.SetScaleX(AxisX.V[0]);
        In.SetScaleY(AxisY.V[0]);
        In.SetAxisKinds(KindX, KindY);
    }
    In.SetMapping(Call.IsSet("affine") ? TMapping::Affine : TMapping::Turned);
    if (Call.IsSet("xlabel"))
        In.SetXLabel(Call.Value("xlabel"));
    if (Call.IsSet("ylabel"))
        In.SetYLabel(Call.Value("ylabel"));
    if (Vectors || Auto)
        TakeVectors(Doc, *Pdf, Page, Dpi, Vectors, Auto);
    Doc.SaveToFile(Call.Value("output"));
    return ExitOk;
}
