/*
 * Writes recipes as blocks of Key=Value lines, each block opened by a Series line, and reads them
 * back, checking every value. ParseRecipes keeps what can run and replaces or ignores values that
 * cannot. It drops blocks that cannot run at all and, when Problems is given, reports replaced
 * values and skipped lines there. Numbers go through to_chars and from_chars, so the text does not
 * depend on the locale. RegionOn and ErrorRegionOn turn stored regions into pixel rectangles, and
 * FitRecipeRegion falls back to the whole picture when a region misses it.
 */
#include "core/recipe.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

void Line(std::string& Out, std::string_view Key, std::string_view Value)
{
    // Lines end in CR LF; the reader splits at either character and skips the empty piece between
    // them.
    Out.append(Key).append("=").append(Value).append("\r\n");
}

std::string Number(double V)
{
    char Buf[32];
    // The shortest text that reads back to the same double; any double's shortest form fits in 32
    // bytes.
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    return std::string(Buf, R.ptr);
}

bool ReadNumber(std::string_view Text, double& V)
{
    // The whole text must be one number: no blanks, no leading plus and nothing after it; inf and
    // nan parse but fail the isfinite test.
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), V);
    return R.ec == std::errc() && R.ptr == Text.data() + Text.size() && std::isfinite(V);
}

bool ReadColor(std::string_view Text, TColor& C)
{
    // Exactly "#" and six hexadecimal digits in either case; "#12345g" stops at g and fails the
    // end check.
    if (Text.size() != 7 || Text[0] != '#')
        return false;
    unsigned V = 0;
    const auto R = std::from_chars(Text.data() + 1, Text.data() + 7, V, 16);
    if (R.ec != std::errc() || R.ptr != Text.data() + 7)
        return false;
    C = TColor(V);
    return true;
}

std::string RegionText(const TRecipe& R)
{
    return Number(R.Left) + "," + Number(R.Top) + "," + Number(R.Right) + "," + Number(R.Bottom);
}

const char* ModeName(TRecipe::TMode M)
{
    switch (M) {
    case TRecipe::TMode::Markers:
        return "Markers";
    case TRecipe::TMode::Vector:
        return "Vector";
    case TRecipe::TMode::Bars:
        return "Bars";
    case TRecipe::TMode::Line:
        break;
    }
    return "Line";
}

bool ReadInteger(std::string_view Text, int64_t& V)
{
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), V);
    return R.ec == std::errc() && R.ptr == Text.data() + Text.size();
}

} // namespace

TRect TRecipe::RegionOn(int Width, int Height, int TemplateWidth, int TemplateHeight) const
{
    // With no region set, the default TRect is returned.
    if (WholePicture())
        return {};
    // Relative units are fractions and scale by the picture size. Pixel units were measured on a
    // template picture and scale by picture / template, or by 1 when a template side is 0 or less.
    double SX = Width, SY = Height;
    if (Units == TUnits::Pixels) {
        SX = TemplateWidth > 0 ? double(Width) / TemplateWidth : 1.0;
        SY = TemplateHeight > 0 ? double(Height) / TemplateHeight : 1.0;
    }
    const auto Clamp
        = [](double V, int Max) { return int32_t(std::lround(std::fmin(std::fmax(V, 0.0), Max))); };
    // Each edge is rounded and clamped to 0..Width or 0..Height. Example: Pixels Left = 100 on a
    // 1000-wide template and a 500-wide picture gives 50; Relative Right = 1.2 on 800 pixels
    // clamps to 800.
    return { Clamp(Left * SX, Width), Clamp(Top * SY, Height), Clamp(Right * SX, Width),
        Clamp(Bottom * SY, Height) };
}

TRect TRecipe::ErrorRegionOn(int Width, int Height) const
{
    // An empty or inverted error region gives the default rectangle; these edges are always
    // fractions of the picture, whatever Units says.
    if (ErrorRight <= ErrorLeft || ErrorBottom <= ErrorTop)
        return {};
    const auto Clamp
        = [](double V, int Max) { return int32_t(std::lround(std::fmin(std::fmax(V, 0.0), Max))); };
    return { Clamp(ErrorLeft * Width, Width), Clamp(ErrorTop * Height, Height),
        Clamp(ErrorRight * Width, Width), Clamp(ErrorBottom * Height, Height) };
}

std::string RecipesText(const std::vector<TRecipe>& Recipes)
{
    std::string Out;
    // Optional keys (Points, Page, Path, BarDirection, Baseline, Covered, Bridged and the
    // error-bar keys) are written only when they carry something; a recipe read back keeps
    // TRecipe's defaults for the rest.
    for (const TRecipe& R : Recipes) {
        Line(Out, "Series", R.Series);
        Line(Out, "Mode", ModeName(R.Mode));
        char Color[8];
        std::snprintf(
            Color, sizeof Color, "#%02x%02x%02x", ColorRed(R.Color), ColorGreen(R.Color), ColorBlue(R.Color));
        Line(Out, "Color", Color);
        Line(Out, "Tolerance", Number(R.Tolerance));
        Line(Out, "Step", Number(R.Step));
        if (R.Points > 0)
            Line(Out, "Points", Number(R.Points));
        Line(Out, "MaxGap", Number(R.MaxGap));
        Line(Out, "Units", R.Units == TRecipe::TUnits::Relative ? "Relative" : "Pixels");
        Line(Out, "Region", RegionText(R));
        Line(Out, "MinSize", Number(R.MinSize));
        Line(Out, "MaxSize", Number(R.MaxSize));
        if (R.Mode == TRecipe::TMode::Vector) {
            Line(Out, "Page", std::to_string(R.Page));
            Line(Out, "Path", std::to_string(R.Path));
        }
        if (R.Mode == TRecipe::TMode::Bars && R.BarsHorizontal)
            Line(Out, "BarDirection", "Horizontal");
        if (R.Mode == TRecipe::TMode::Bars && R.HasBaseline)
            Line(Out, "Baseline", Number(R.Baseline));
        if (R.Covered >= 0.0)
            Line(Out, "Covered", Number(R.Covered));
        if (R.Bridged >= 0)
            Line(Out, "Bridged", std::to_string(R.Bridged));
        if (R.ErrorBars) {
            Line(Out, "ErrorBars", "1");
            char Error[8];
            std::snprintf(Error, sizeof Error, "#%02x%02x%02x", ColorRed(R.ErrorColor),
                ColorGreen(R.ErrorColor), ColorBlue(R.ErrorColor));
            Line(Out, "ErrorColor", Error);
            Line(Out, "ErrorTolerance", Number(R.ErrorTolerance));
            Line(Out, "ErrorRegion",
                Number(R.ErrorLeft) + "," + Number(R.ErrorTop) + "," + Number(R.ErrorRight) + ","
                    + Number(R.ErrorBottom));
        }
    }
    return Out;
}

std::vector<TRecipe> ParseRecipes(std::string_view Text, std::vector<std::string>* Problems)
{
    using namespace RecipeLimits;
    std::vector<TRecipe> Out;
    // InBlock: a Series line has opened the recipe at Out.back(). Usable: that block has had a
    // valid Mode line.
    bool InBlock = false, Usable = false;
    const auto Problem = [&](std::string Message) {
        if (Problems)
            Problems->push_back(std::move(Message));
    };
    const auto Series = [&] { return "Recipe of series \"" + Out.back().Series + "\": "; };
    // Runs before each new Series and at the end. It removes a block that never got a valid Mode,
    // and a vector block whose Page is below 1 or Path below 0.
    const auto Finish = [&] {
        // A vector recipe that does not say where its path is cannot run.
        if (InBlock && Usable && Out.back().Mode == TRecipe::TMode::Vector
            && (Out.back().Page < 1 || Out.back().Path < 0)) {
            Problem(Series() + "Mode=Vector without Page and Path; the recipe is skipped");
            Out.pop_back();
        } else if (InBlock && !Usable) {
            Problem(Series() + "no Mode (Line, Markers, Vector or Bars); the recipe is skipped");
            Out.pop_back();
        }
        InBlock = false;
    };
    const auto Skip
        = [&](std::string_view L) { Problem("Recipes: line \"" + std::string(L) + "\" skipped"); };
    // A value that cannot run: what runs instead is said.
    const auto Replaced = [&](std::string_view Key, std::string_view Value, const std::string& Needs,
                              const std::string& Used) {
        Problem(Series() + std::string(Key) + "=" + std::string(Value) + " cannot be used (" + Needs + "); "
            + Used + " is used");
    };
    while (!Text.empty()) {
        size_t End = Text.find_first_of("\r\n");
        std::string_view L = Text.substr(0, End);
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        if (L.empty())
            continue;
        const size_t Eq = L.find('=');
        if (Eq == std::string_view::npos) {
            Skip(L);
            continue;
        }
        // Only the first '=' splits, so a value may contain '='. Keys match exactly, case and
        // blanks included, and a repeated key overrides the earlier one.
        const std::string_view Key = L.substr(0, Eq), Value = L.substr(Eq + 1);
        if (Key == "Series") {
            Finish();
            // At the limit the function returns at once, and the rest of the text is not read.
            if (Out.size() >= MaxRecipes) {
                Problem("Recipes: more than " + std::to_string(MaxRecipes) + " recipes; only the first "
                    + std::to_string(MaxRecipes) + " are read");
                return Out;
            }
            Out.emplace_back();
            Out.back().Series = std::string(Value);
            InBlock = true;
            Usable = false;
            continue;
        }
        if (!InBlock) {
            Skip(L);
            continue;
        }
        TRecipe& R = Out.back();
        const TRecipe Default;
        double V = 0;
        if (Key == "Mode") {
            // An unknown Mode is reported and leaves the mode and Usable as they were.
            if (Value == "Line" || Value == "Markers" || Value == "Vector" || Value == "Bars") {
                R.Mode = Value == "Markers" ? TRecipe::TMode::Markers
                    : Value == "Vector"     ? TRecipe::TMode::Vector
                    : Value == "Bars"       ? TRecipe::TMode::Bars
                                            : TRecipe::TMode::Line;
                Usable = true;
            } else {
                Skip(L);
            }
        } else if (Key == "Color") {
            if (!ReadColor(Value, R.Color)) {
                R.Color = Default.Color;
                Replaced(Key, Value, "a colour as #RRGGBB", "#000000");
            }
        } else if (Key == "Units") {
            if (Value == "Relative" || Value == "Pixels")
                R.Units = Value == "Pixels" ? TRecipe::TUnits::Pixels : TRecipe::TUnits::Relative;
            else
                Replaced(Key, Value, "Relative or Pixels",
                    R.Units == TRecipe::TUnits::Pixels ? "Pixels" : "Relative");
        } else if (Key == "Region") {
            double P[4];
            bool Ok = true;
            std::string_view Rest = Value;
            // The first three parts must end at a comma and the fourth takes the rest.
            // "10,20,300,200" gives Left 10, Top 20, Right 300 and Bottom 200. "1,2,3" fails at
            // its third part, which has no comma after it.
            for (int i = 0; i < 4 && Ok; ++i) {
                const size_t Comma = i < 3 ? Rest.find(',') : Rest.size();
                Ok = Comma != std::string_view::npos && ReadNumber(Rest.substr(0, Comma), P[i])
                    && std::fabs(P[i]) < MaxNumber;
                if (Ok)
                    Rest = Comma < Rest.size() ? Rest.substr(Comma + 1) : std::string_view();
            }
            if (Ok) {
                R.Left = P[0];
                R.Top = P[1];
                R.Right = P[2];
                R.Bottom = P[3];
            } else {
                R.Left = R.Top = R.Right = R.Bottom = 0.0;
                Replaced(Key, Value, "four numbers: left, top, right, bottom", "the whole picture");
            }
        } else if (Key == "Points") {
            // A whole count of at least 2; 0 is the step again.
            if (ReadNumber(Value, V) && V >= 0 && V < 1e7 && V == std::floor(V) && V != 1)
                R.Points = int(V);
            else {
                // Only 0 or whole numbers from 2 to below 1e7 pass, so 1 or 2.5 end here.
                R.Points = Default.Points;
                Replaced(Key, Value, "a whole number of points, 0 or from 2", Number(Default.Points));
            }
        } else if (Key == "Tolerance") {
            if (ReadNumber(Value, V) && V >= 0 && V <= MaxTolerance)
                R.Tolerance = V;
            else {
                R.Tolerance = Default.Tolerance;
                Replaced(Key, Value, "a number from 0 to " + Number(MaxTolerance), Number(Default.Tolerance));
            }
        } else if (Key == "Step") {
            // A positive step finer than LeastStep is raised to it; zero, negative or unreadable
            // steps take the default.
            if (ReadNumber(Value, V) && V >= LeastStep && V < MaxNumber)
                R.Step = V;
            else if (ReadNumber(Value, V) && V > 0 && V < LeastStep) {
                R.Step = LeastStep; // the extraction's finest step
                Replaced(
                    Key, Value, "the finest step is " + Number(LeastStep) + " pixels", Number(LeastStep));
            } else {
                R.Step = Default.Step;
                Replaced(Key, Value,
                    "a number of pixels from " + Number(LeastStep) + " to below "
                        + std::to_string(int64_t(MaxNumber)),
                    Number(Default.Step));
            }
        } else if (Key == "MaxGap" || Key == "MinSize" || Key == "MaxSize") {
            // One test serves all three keys. MaxGap is then cut to a whole number, so 2.7 gives 2
            // with a problem naming 2. An invalid value of any of the three takes its default.
            const bool Ok = ReadNumber(Value, V) && V >= 0 && V < MaxNumber;
            if (Key == "MaxGap") {
                R.MaxGap = Ok ? int(V) : Default.MaxGap;
                if (Ok && double(R.MaxGap) != V)
                    Replaced(Key, Value, "a whole number of pixels", Number(R.MaxGap));
            } else if (Key == "MinSize")
                R.MinSize = Ok ? V : Default.MinSize;
            else
                R.MaxSize = Ok ? V : Default.MaxSize;
            if (!Ok)
                Replaced(Key, Value,
                    "a number of pixels from 0 to below " + std::to_string(int64_t(MaxNumber)),
                    Number(Key == "MaxGap"     ? double(Default.MaxGap)
                            : Key == "MinSize" ? Default.MinSize
                                               : Default.MaxSize));
        } else if (Key == "Page" || Key == "Path") {
            int64_t N = 0;
            // Page runs 1 to 1000000 and Path 0 to 2^40; anything else leaves the field as it was,
            // so Finish removes a vector block that never gets both.
            if (ReadInteger(Value, N) && N >= (Key == "Page" ? 1 : 0)
                && N <= (Key == "Page" ? 1000000 : INT64_C(1) << 40)) {
                if (Key == "Page")
                    R.Page = int(N);
                else
                    R.Path = N;
            } else
                Replaced(Key, Value, Key == "Page" ? "a page number from 1" : "a path number from 0", "none");
        } else if (Key == "Covered") {
            // Only said, never run: a value that cannot be is dropped.
            if (ReadNumber(Value, V) && V >= 0.0 && V <= 1.0)
                R.Covered = V;
            else {
                R.Covered = Default.Covered;
                Replaced(Key, Value, "a share from 0 to 1", "nothing");
            }
        } else if (Key == "Bridged") {
            int64_t N = 0;
            if (ReadInteger(Value, N) && N >= 0 && N <= INT32_MAX)
                R.Bridged = int(N);
            else {
                R.Bridged = Default.Bridged;
                Replaced(Key, Value, "a whole number from 0", "nothing");
            }
        } else if (Key == "ErrorBars") {
            if (Value == "1" || Value == "0")
                R.ErrorBars = Value == "1";
            else
                Replaced(Key, Value, "1 or 0", "0 (no error bars)");
        } else if (Key == "ErrorColor") {
            if (!ReadColor(Value, R.ErrorColor)) {
                R.ErrorColor = Default.ErrorColor;
                Replaced(Key, Value, "a colour as #RRGGBB", "#000000");
            }
        } else if (Key == "ErrorTolerance") {
            if (ReadNumber(Value, V) && V >= 0 && V <= MaxTolerance)
                R.ErrorTolerance = V;
            else {
                R.ErrorTolerance = Default.ErrorTolerance;
                Replaced(
                    Key, Value, "a number from 0 to " + Number(MaxTolerance), Number(Default.ErrorTolerance));
            }
        } else if (Key == "ErrorRegion") {
            double P[4];
            bool Ok = true;
            std::string_view Rest = Value;
            for (int i = 0; i < 4 && Ok; ++i) {
                const size_t Comma = i < 3 ? Rest.find(',') : Rest.size();
                // Split as for Region, but each part must be a fraction from 0 to 1, since
                // ErrorRegionOn always scales by the picture size.
                Ok = Comma != std::string_view::npos && ReadNumber(Rest.substr(0, Comma), P[i]) && P[i] >= 0.0
                    && P[i] <= 1.0;
                if (Ok)
                    Rest = Comma < Rest.size() ? Rest.substr(Comma + 1) : std::string_view();
            }
            if (Ok) {
                R.ErrorLeft = P[0];
                R.ErrorTop = P[1];
                R.ErrorRight = P[2];
                R.ErrorBottom = P[3];
            } else {
                R.ErrorLeft = R.ErrorTop = R.ErrorRight = R.ErrorBottom = 0.0;
                Replaced(Key, Value, "four fractions 0..1 of the picture: left, top, right, bottom",
                    "the whole picture");
            }
        } else if (Key == "BarDirection") {
            if (Value == "Horizontal" || Value == "Vertical")
                R.BarsHorizontal = Value == "Horizontal";
            else
                Replaced(Key, Value, "Horizontal or Vertical", "Vertical");
        } else if (Key == "Baseline") {
            // Only a readable Baseline sets HasBaseline, which RecipesText needs before writing it
            // back for bars.
            if (ReadNumber(Value, V) && std::fabs(V) < MaxNumber) {
                R.Baseline = V;
                R.HasBaseline = true;
            } else
                Replaced(Key, Value, "a picture position in pixels", "none");
        } // other keys: from a later version, ignored
    }
    Finish();
    // A marker would have to be smaller than the smallest and larger than
    // the largest: nothing would ever be found.
    const TRecipe Default;
    // Runs after all blocks are read and only for marker recipes; both sizes return to their
    // defaults together.
    for (TRecipe& R : Out)
        if (R.Mode == TRecipe::TMode::Markers && R.MinSize > R.MaxSize) {
            Problem("Recipe of series \"" + R.Series + "\": MinSize=" + Number(R.MinSize)
                + " is larger than MaxSize=" + Number(R.MaxSize) + "; " + Number(Default.MinSize) + " and "
                + Number(Default.MaxSize) + " are used");
            R.MinSize = Default.MinSize;
            R.MaxSize = Default.MaxSize;
        }
    return Out;
}

std::string FitRecipeRegion(TRecipe& R, int Width, int Height)
{
    if (R.WholePicture())
        return {};
    const bool Relative = R.Units == TRecipe::TUnits::Relative;
    const double W = Relative ? 1.0 : Width, H = Relative ? 1.0 : Height;
    // A region is kept when it reaches into the picture at all: the unit square for Relative,
    // Width x Height for Pixels. Example: Pixels 700,0,900,100 on a 640-wide picture has Left 700
    // >= 640 and is reset. An empty result means R is unchanged.
    if (R.Left < W && R.Top < H && R.Right > 0 && R.Bottom > 0)
        return {};
    // Taken before the reset, so the message names the region the recipe had.
    const std::string Region = RegionText(R);
    R.Left = R.Top = R.Right = R.Bottom = 0.0;
    return "Recipe of series \"" + R.Series + "\": Region=" + Region + " lies wholly outside the picture ("
        + (Relative ? std::string("0,0,1,1 in Relative units")
                    : std::to_string(Width) + " x " + std::to_string(Height) + " pixels")
        + "); the whole picture is used";
}
