#include "recipe.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

void Line(std::string& Out, std::string_view Key, std::string_view Value)
{
    Out.append(Key).append("=").append(Value).append("\r\n");
}

std::string Number(double V)
{
    char Buf[32];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    return std::string(Buf, R.ptr);
}

bool ReadNumber(std::string_view Text, double& V)
{
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), V);
    return R.ec == std::errc() && R.ptr == Text.data() + Text.size() && std::isfinite(V);
}

bool ReadColor(std::string_view Text, TColor& C)
{
    if (Text.size() != 7 || Text[0] != '#')
        return false;
    unsigned V = 0;
    const auto R = std::from_chars(Text.data() + 1, Text.data() + 7, V, 16);
    if (R.ec != std::errc() || R.ptr != Text.data() + 7)
        return false;
    C = TColor(V);
    return true;
}

const char* ModeName(TRecipe::TMode M)
{
    switch (M) {
    case TRecipe::TMode::Markers:
        return "Markers";
    case TRecipe::TMode::Vector:
        return "Vector";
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
    if (WholePicture())
        return {};
    double SX = Width, SY = Height;
    if (Units == TUnits::Pixels) {
        SX = TemplateWidth > 0 ? double(Width) / TemplateWidth : 1.0;
        SY = TemplateHeight > 0 ? double(Height) / TemplateHeight : 1.0;
    }
    const auto Clamp = [](double V, int Max) { return int32_t(std::lround(std::fmin(std::fmax(V, 0.0), Max))); };
    return { Clamp(Left * SX, Width), Clamp(Top * SY, Height), Clamp(Right * SX, Width), Clamp(Bottom * SY, Height) };
}

std::string RecipesText(const std::vector<TRecipe>& Recipes)
{
    std::string Out;
    for (const TRecipe& R : Recipes) {
        Line(Out, "Series", R.Series);
        Line(Out, "Mode", ModeName(R.Mode));
        char Color[8];
        std::snprintf(Color, sizeof Color, "#%02x%02x%02x", ColorRed(R.Color), ColorGreen(R.Color),
            ColorBlue(R.Color));
        Line(Out, "Color", Color);
        Line(Out, "Tolerance", Number(R.Tolerance));
        Line(Out, "Step", Number(R.Step));
        Line(Out, "MaxGap", Number(R.MaxGap));
        Line(Out, "Units", R.Units == TRecipe::TUnits::Relative ? "Relative" : "Pixels");
        Line(Out, "Region",
            Number(R.Left) + "," + Number(R.Top) + "," + Number(R.Right) + "," + Number(R.Bottom));
        Line(Out, "MinSize", Number(R.MinSize));
        Line(Out, "MaxSize", Number(R.MaxSize));
        if (R.Mode == TRecipe::TMode::Vector) {
            Line(Out, "Page", std::to_string(R.Page));
            Line(Out, "Path", std::to_string(R.Path));
        }
    }
    return Out;
}

std::vector<TRecipe> ParseRecipes(std::string_view Text, std::vector<std::string>* Problems)
{
    std::vector<TRecipe> Out;
    bool InBlock = false, Usable = false;
    const auto Finish = [&] {
        // A vector recipe that does not say where its path is cannot run.
        if (InBlock && (!Usable || (Out.back().Mode == TRecipe::TMode::Vector && (Out.back().Page < 1 || Out.back().Path < 0))))
            Out.pop_back();
        InBlock = false;
    };
    const auto Skip = [&](std::string_view L) {
        if (Problems)
            Problems->push_back("Recipes: line \"" + std::string(L) + "\" skipped");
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
        const std::string_view Key = L.substr(0, Eq), Value = L.substr(Eq + 1);
        if (Key == "Series") {
            Finish();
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
        double V = 0;
        bool Ok = true;
        if (Key == "Mode") {
            Ok = Value == "Line" || Value == "Markers" || Value == "Vector";
            R.Mode = Value == "Markers" ? TRecipe::TMode::Markers
                : Value == "Vector"     ? TRecipe::TMode::Vector
                                        : TRecipe::TMode::Line;
            Usable = Usable || Ok;
        } else if (Key == "Color") {
            Ok = ReadColor(Value, R.Color);
        } else if (Key == "Units") {
            Ok = Value == "Relative" || Value == "Pixels";
            R.Units = Value == "Pixels" ? TRecipe::TUnits::Pixels : TRecipe::TUnits::Relative;
        } else if (Key == "Region") {
            double P[4];
            std::string_view Rest = Value;
            for (int i = 0; i < 4 && Ok; ++i) {
                const size_t Comma = i < 3 ? Rest.find(',') : Rest.size();
                Ok = Comma != std::string_view::npos && ReadNumber(Rest.substr(0, Comma), P[i]);
                if (Ok)
                    Rest = Comma < Rest.size() ? Rest.substr(Comma + 1) : std::string_view();
            }
            if (Ok) {
                R.Left = P[0];
                R.Top = P[1];
                R.Right = P[2];
                R.Bottom = P[3];
            }
        } else if (Key == "Tolerance" || Key == "Step" || Key == "MaxGap" || Key == "MinSize" || Key == "MaxSize") {
            Ok = ReadNumber(Value, V) && V >= 0 && V < 1e6;
            if (Ok) {
                if (Key == "Tolerance")
                    R.Tolerance = V;
                else if (Key == "Step")
                    Ok = V > 0 && (R.Step = V, true);
                else if (Key == "MaxGap")
                    R.MaxGap = int(V);
                else if (Key == "MinSize")
                    R.MinSize = V;
                else
                    R.MaxSize = V;
            }
        } else if (Key == "Page" || Key == "Path") {
            int64_t N = 0;
            Ok = ReadInteger(Value, N) && N >= (Key == "Page" ? 1 : 0) && N <= (Key == "Page" ? 1000000 : INT64_C(1) << 40);
            if (Ok && Key == "Page")
                R.Page = int(N);
            else if (Ok)
                R.Path = N;
        } // other keys: from a later version, ignored
        if (!Ok)
            Skip(L);
    }
    Finish();
    return Out;
}
