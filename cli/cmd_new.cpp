// new PICTURE --origin X,Y=VX,VY --x-point X,Y=VX --y-point X,Y=VY ... --output
// OUT.phs: a session from a picture and a calibration given as numbers, for
// scripts that know where their axes are. With --auto instead of the three
// points, the calibration read off the picture's own axes and tick labels.

#include "cli.h"

#include "autocal.h"
#include "calibration.h"
#include "datainput.h"
#include "document.h"
#include "paintbox.h"
#include "picture.h"
#include "stderrfilter.h"

#include <charconv>
#include <cmath>
#include <filesystem>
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

// The proposal for the first frame found; nothing is written unless both
// axes were read with confidence.
int RunNewAuto(const TCliCall& Call)
{
    for (const char* Option : { "origin", "x-point", "y-point", "log-x", "log-y", "affine" })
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
    const TAutoFrame* Frame = Found.Best();
    if (!Frame)
        throw std::runtime_error(PictureFile + ": " + Found.Summary());
    const TCalibration& C = Frame->Calibration;
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(Picture, std::filesystem::path(PictureFile).filename().string(), true);
    TDataInput& In = *Doc.Input;
    In.SetOrigin(C.Origin);
    In.SetPointX(C.PointX);
    In.SetPointY(C.PointY);
    In.SetOriginValues(C.OriginValueX, C.OriginValueY);
    In.SetScaleX(C.ValueX);
    In.SetScaleY(C.ValueY);
    In.SetAxisKinds(C.KindX, C.KindY);
    In.SetMapping(C.Mapping);
    if (Call.IsSet("xlabel"))
        In.SetXLabel(Call.Value("xlabel"));
    if (Call.IsSet("ylabel"))
        In.SetYLabel(Call.Value("ylabel"));
    Doc.SaveToFile(Call.Value("output"));
    return ExitOk;
}

} // namespace

int RunNew(const TCliCall& Call)
{
    if (Call.IsSet("auto"))
        return RunNewAuto(Call);
    const TReference Origin = ReadReference(Call, "origin", 2, "X,Y=VX,VY");
    const TReference AxisX = ReadReference(Call, "x-point", 1, "X,Y=VX");
    const TReference AxisY = ReadReference(Call, "y-point", 1, "X,Y=VY");
    if (!Call.IsSet("output"))
        throw TCliUsageError { "new: missing --output OUT.phs" };
    const TAxisKind KindX = Call.IsSet("log-x") ? TAxisKind::Log10 : TAxisKind::Linear;
    const TAxisKind KindY = Call.IsSet("log-y") ? TAxisKind::Log10 : TAxisKind::Linear;
    for (const std::string& Problem : { AxisValuesProblem("X", KindX, Origin.V[0], AxisX.V[0]),
             AxisValuesProblem("Y", KindY, Origin.V[1], AxisY.V[0]) })
        if (!Problem.empty())
            throw std::runtime_error(Problem);

    const std::string& PictureFile = Call.Args[0];
    TPicture Picture;
    {
        TStderrFilter Filter;
        Picture.LoadFromFile(PictureFile);
    }
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(Picture, std::filesystem::path(PictureFile).filename().string(), true);
    TDataInput& In = *Doc.Input;
    using TPos = decltype(In.Origin);
    In.SetOrigin(Position<TPos>(Origin, "origin"));
    In.SetPointX(Position<TPos>(AxisX, "x-point"));
    In.SetPointY(Position<TPos>(AxisY, "y-point"));
    In.SetOriginValues(Origin.V[0], Origin.V[1]);
    In.SetScaleX(AxisX.V[0]);
    In.SetScaleY(AxisY.V[0]);
    In.SetAxisKinds(KindX, KindY);
    In.SetMapping(Call.IsSet("affine") ? TMapping::Affine : TMapping::Turned);
    if (Call.IsSet("xlabel"))
        In.SetXLabel(Call.Value("xlabel"));
    if (Call.IsSet("ylabel"))
        In.SetYLabel(Call.Value("ylabel"));
    Doc.SaveToFile(Call.Value("output"));
    return ExitOk;
}
