/*
 * Converts between text and integers, pixel points, doubles, exact positions and angles, with
 * readers that either report failure or fall back to a caller's default. Integer and point readers
 * share TryStrToInt, the exact readers share TryExactNumber, and the default-taking readers and
 * the angle reader go through TryNumberText. Every Try function writes its output only on success,
 * leaving it untouched otherwise.
 */
#include "document/textforms.h"

#include "core/numtext.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// Only ASCII a to z are folded, so bytes of multibyte UTF-8 characters must match exactly.
bool SameLetter(char A, char B)
{
    auto Fold = [](char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; };
    return Fold(A) == Fold(B);
}

} // namespace

std::string PrintableText(std::string_view Text)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out;
    Out.reserve(Text.size());
    for (const char C : Text) {
        const auto U = static_cast<unsigned char>(C);
        // Bytes from 0x80 up pass unchanged, keeping UTF-8 intact; a line feed becomes "\x0A".
        if (U < 0x20 || U == 0x7F) {
            Out += "\\x";
            Out += Hex[U >> 4];
            Out += Hex[U & 15];
        } else {
            Out += C;
        }
    }
    return Out;
}

std::string_view TrimText(std::string_view Text)
{
    // Any byte of code 32 or lower counts as blank, NUL and tabs included.
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= 32)
        Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= 32)
        Text.remove_suffix(1);
    return Text;
}

bool TryStrToInt(std::string_view Text, int32_t& V)
{
    size_t i = 0;
    // Only spaces are skipped, and only in front; a trailing space or a tab makes the text fail.
    while (i < Text.size() && Text[i] == ' ')
        ++i;
    bool Negative = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-'))
        Negative = Text[i++] == '-';
    // An empty text or a lone sign has no digits and fails.
    if (i == Text.size())
        return false;
    int64_t R = 0;
    for (; i < Text.size(); ++i) {
        char C = Text[i];
        if (C < '0' || C > '9')
            return false;
        R = R * 10 + (C - '0');
        // Allowing one past INT32_MAX lets "-2147483648" through, and stopping here keeps a long
        // digit string from overflowing R; the check below then rejects "2147483648".
        if (R > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (Negative)
        R = -R;
    if (R > INT32_MAX || R < INT32_MIN)
        return false;
    V = int32_t(R);
    return true;
}

int32_t StrToIntDefault(std::string_view Text, int32_t Default)
{
    int32_t V;
    return TryStrToInt(Text, V) ? V : Default;
}

double StrToFloatDefault(std::string_view Text, double Default)
{
    double V;
    return TryNumberText(Text, V) ? V : Default;
}

std::string PointToStr(TPoint P, bool WithUnit)
{
    const char* Unit = WithUnit ? "px" : "";
    std::string S = "(";
    S += std::to_string(P.x);
    S += Unit;
    S += ',';
    S += std::to_string(P.y);
    S += Unit;
    S += ')';
    return S;
}

TPoint StrToPointDefault(std::string_view Text, int32_t DefaultX, int32_t DefaultY)
{
    TPoint P;
    return TryStrToPoint(Text, P) ? P : TPoint { DefaultX, DefaultY };
}

std::string StrDefault(const std::string& Text, const std::string& Default)
{
    // Only an empty text takes the default; blanks alone are kept.
    return Text.empty() ? Default : Text;
}

bool TryStrToPoint(std::string_view Text, TPoint& P)
{
    Text = TrimText(Text);
    // Blanks around the parentheses and around each number are allowed: " ( 3 , -4 ) " gives x 3,
    // y -4.
    if (Text.size() < 2 || Text.front() != '(' || Text.back() != ')')
        return false;
    Text = Text.substr(1, Text.size() - 2);
    // The first comma splits, so "(1,2,3)" fails on the y part "2,3".
    auto Comma = Text.find(',');
    if (Text.empty() || Comma == std::string_view::npos)
        return false;
    TPoint R;
    if (!TryStrToInt(TrimText(Text.substr(0, Comma)), R.x))
        return false;
    if (!TryStrToInt(TrimText(Text.substr(Comma + 1)), R.y))
        return false;
    P = R;
    return true;
}

std::string ExactNumberText(double V)
{
    char Buf[32];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    return std::string(Buf, R.ptr);
}

bool TryExactNumber(std::string_view Text, double& V)
{
    Text = TrimText(Text);
    if (Text.empty())
        return false;
    // from_chars takes no "+" sign: a file of ours never writes one.
    double R = 0.0;
    const auto [Ptr, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), R);
    // The whole text must be consumed, and "inf" or "nan", which from_chars accepts, are refused
    // as not finite.
    if (Ec != std::errc() || Ptr != Text.data() + Text.size() || !std::isfinite(R))
        return false;
    V = R;
    return true;
}

std::string ExactPointText(TPointF P)
{
    return ExactNumberText(P.x) + ';' + ExactNumberText(P.y);
}

bool TryExactPoint(std::string_view Text, TPointF& P)
{
    // The first semicolon splits; each half is trimmed by TryExactNumber.
    const size_t Semi = Text.find(';');
    if (Semi == std::string_view::npos)
        return false;
    TPointF R;
    if (!TryExactNumber(Text.substr(0, Semi), R.x) || !TryExactNumber(Text.substr(Semi + 1), R.y))
        return false;
    P = R;
    return true;
}

std::string PointFToStr(TPointF P)
{
    // Whole values in 32-bit range print as integers, (3.0,-2.0) giving "(3,-2)"; otherwise both
    // use the exact form, (2.5,1.0) giving "(2.5,1)".
    if (P.IsWhole() && std::fabs(P.x) <= 2147483647.0 && std::fabs(P.y) <= 2147483647.0)
        return PointToStr(RoundPoint(P), false);
    return "(" + ExactNumberText(P.x) + "," + ExactNumberText(P.y) + ")";
}

bool EndsWithText(std::string_view Suffix, std::string_view Text)
{
    // An empty suffix never matches; letters compare without regard to ASCII case.
    if (Suffix.empty() || Text.empty() || Text.size() < Suffix.size())
        return false;
    auto Tail = Text.substr(Text.size() - Suffix.size());
    for (size_t i = 0; i < Suffix.size(); ++i)
        if (!SameLetter(Tail[i], Suffix[i]))
            return false;
    return true;
}

bool TryStrToAngle(std::string_view Text, double& A, bool RadiansByDefault)
{
    static constexpr std::string_view Degree = "\xC2\xB0"; // the degree sign in UTF-8
    double Factor;
    // Suffixes are tried in this order on the untrimmed text: "90°" gives 90·pi/180, "0.5pi" gives
    // pi/2, and a bare number uses RadiansByDefault.
    if (EndsWithText(Degree, Text)) {
        Text.remove_suffix(Degree.size());
        Factor = std::numbers::pi / 180.0;
    } else if (EndsWithText("rad", Text)) {
        Text.remove_suffix(3);
        Factor = 1.0;
    } else if (EndsWithText("pi", Text)) {
        Text.remove_suffix(2);
        Factor = std::numbers::pi;
    } else {
        Factor = RadiansByDefault ? 1.0 : std::numbers::pi / 180.0;
    }
    double V;
    // Trimming after the suffix is removed allows a blank before it, as in "90 rad".
    if (!TryNumberText(TrimText(Text), V))
        return false;
    // A number near the largest double times pi is no angle: refuse it
    // rather than hand on an infinity.
    if (!std::isfinite(V * Factor))
        return false;
    A = V * Factor;
    return true;
}

std::string LineValue(std::string_view Line)
{
    // The value runs from the first '=', so "a=b=c" gives "b=c"; a line without '=' gives the same
    // empty string as "a=".
    auto Eq = Line.find('=');
    return Eq == std::string_view::npos ? std::string() : std::string(Line.substr(Eq + 1));
}
