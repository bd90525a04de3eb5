/*
 * Writes a marker style as space-separated key=value text and reads it back, and picks a palette
 * colour for a new series that stands apart from the picture's colours. MarkStyleText and
 * ParseMarkStyle share the names of MarkShapeNames; StyleAvoiding compares colours by squared RGB
 * distance through Near and NearAny.
 */
#include "core/markstyle.h"

#include "core/palette.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

const char* MarkShapeName(TMarkShape S)
{
    for (const TMarkShapeName& N : MarkShapeNames)
        if (N.Shape == S)
            return N.Name;
    // A shape missing from MarkShapeNames is written as plus.
    return "plus";
}

std::string MarkStyleText(const TMarkStyle& S)
{
    std::string T = std::string("shape=") + MarkShapeName(S.Shape) + " size=" + std::to_string(S.Size)
        + " width=" + std::to_string(S.Width);
    if (S.HasColor) {
        char Hex[8];
        std::snprintf(
            Hex, sizeof Hex, "#%02x%02x%02x", ColorRed(S.Color), ColorGreen(S.Color), ColorBlue(S.Color));
        T += " color=";
        T += Hex;
    }
    return T;
}

namespace {

bool ParseInt(std::string_view V, int& Out)
{
    const char* End = V.data() + V.size();
    const auto R = std::from_chars(V.data(), End, Out);
    // The whole value must be read: "9px", an empty value or one out of int's range fails.
    return R.ec == std::errc() && R.ptr == End;
}

bool ParseColor(std::string_view V, TColor& Out)
{
    if (V.size() != 7 || V[0] != '#')
        return false;
    unsigned Value = 0;
    const char* End = V.data() + V.size();
    const auto R = std::from_chars(V.data() + 1, End, Value, 16);
    if (R.ec != std::errc() || R.ptr != End)
        return false;
    Out = TColor(Value);
    return true;
}

} // namespace

bool ParseMarkStyle(std::string_view Text, TMarkStyle& Style, std::string* Problem)
{
    // Parsing fills a fresh default style, so keys absent from Text keep their defaults and Style
    // is written only on success.
    TMarkStyle S;
    const auto Fail = [&](std::string_view Part) {
        if (Problem)
            *Problem = "unreadable marker part \"" + std::string(Part) + "\"";
        return false;
    };
    size_t At = 0;
    while (At < Text.size()) {
        if (Text[At] == ' ') {
            ++At;
            continue;
        }
        // find gives npos for the last part; min turns it into the text's end.
        const size_t End = std::min(Text.find(' ', At), Text.size());
        const std::string_view Part = Text.substr(At, End - At);
        At = End;
        const size_t Eq = Part.find('=');
        if (Eq == std::string_view::npos)
            return Fail(Part);
        const std::string_view Key = Part.substr(0, Eq), Value = Part.substr(Eq + 1);
        if (Key == "shape") {
            const auto* N = std::find_if(std::begin(MarkShapeNames), std::end(MarkShapeNames),
                [&](const TMarkShapeName& M) { return Value == M.Name; });
            if (N == std::end(MarkShapeNames))
                return Fail(Part);
            S.Shape = N->Shape;
        } else if (Key == "size") {
            if (!ParseInt(Value, S.Size))
                return Fail(Part);
        } else if (Key == "width") {
            if (!ParseInt(Value, S.Width))
                return Fail(Part);
        } else if (Key == "color") {
            if (!ParseColor(Value, S.Color))
                return Fail(Part);
            S.HasColor = true;
        }
        // Other keys are from a later version: left alone.
    }
    // Clamped, then made odd: size 8 becomes 9, 22 becomes 21, 2 becomes 3.
    S.Size = std::clamp(S.Size, TMarkStyle::MinSize, TMarkStyle::MaxSize) | 1;
    S.Width = std::clamp(S.Width, 1, TMarkStyle::MaxWidth);
    Style = S;
    return true;
}

namespace {

// Colours nearer than this (in RGB, each part 0..255) are told apart only
// with effort on a screen.
constexpr int NearColorDistance = 100;

bool Near(TColor A, TColor B)
{
    const int R = int(ColorRed(A)) - int(ColorRed(B));
    const int G = int(ColorGreen(A)) - int(ColorGreen(B));
    const int Bl = int(ColorBlue(A)) - int(ColorBlue(B));
    // Squared distance, no square root: differences of 60 in red and 60 in green give 7200, under
    // 10000, so the colours are near.
    return R * R + G * G + Bl * Bl < NearColorDistance * NearColorDistance;
}

bool NearAny(const std::vector<TColor>& Colors, TColor C)
{
    return std::any_of(Colors.begin(), Colors.end(), [C](TColor P) { return Near(P, C); });
}

} // namespace

TMarkStyle StyleAvoiding(const std::vector<TColor>& PictureColors, int Index)
{
    TMarkStyle Style;
    if (!NearAny(PictureColors, SeriesColor(Index)))
        return Style;
    // Tries the next SeriesColorCount - 1 palette places after Index; when every one is near a
    // picture colour, the default style is returned.
    for (int k = 1; k < SeriesColorCount; ++k) {
        const TColor C = SeriesColor(Index + k);
        if (!NearAny(PictureColors, C)) {
            Style.HasColor = true;
            Style.Color = C;
            break;
        }
    }
    return Style;
}
