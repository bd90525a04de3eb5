#include "autocal/labeltext.h"

#include <charconv>
#include <cmath>

namespace {

void ReplaceAll(std::string& S, const std::string& From, const std::string& To)
{
    for (size_t At = S.find(From); At != std::string::npos; At = S.find(From, At + To.size()))
        S.replace(At, From.size(), To);
}

// Spaces and the look-alikes of the sign and the times sign made plain.
std::string Plain(std::string S)
{
    std::string Out;
    for (char C : S)
        if (C != ' ' && C != '\n' && C != '\t' && C != '\r')
            Out += C;
    ReplaceAll(Out, "\xE2\x88\x92", "-"); // U+2212 minus sign
    ReplaceAll(Out, "\xE2\x80\x93", "-"); // en dash
    ReplaceAll(Out, "\xC3\x97", "x"); // U+00D7 times sign
    ReplaceAll(Out, "X", "x");
    return Out;
}

bool IsDigits(std::string_view S)
{
    if (S.empty())
        return false;
    for (char C : S)
        if (C < '0' || C > '9')
            return false;
    return true;
}

// A plain decimal number, optionally with an e-exponent; commas either group
// thousands (1,000) or, alone and not before three digits, mark decimals.
std::optional<double> Decimal(std::string S)
{
    if (S.empty())
        return std::nullopt;
    const size_t Comma = S.find(',');
    if (Comma != std::string::npos) {
        // Thousands: every comma followed by exactly three digits.
        bool Thousands = S.find('.') == std::string::npos || S.find('.') > S.rfind(',');
        size_t Start = S.front() == '-' ? 1 : 0;
        std::string Digits;
        size_t Pos = Start;
        bool First = true;
        while (Thousands && Pos <= S.size()) {
            const size_t Next = S.find(',', Pos);
            const std::string Group
                = S.substr(Pos, Next == std::string::npos ? std::string::npos : Next - Pos);
            if (Next == std::string::npos) {
                // The last group may carry decimals or an exponent after its three digits.
                Thousands = Group.size() >= 3 && IsDigits(Group.substr(0, 3))
                    && (Group.size() == 3 || Group[3] == '.' || Group[3] == 'e' || Group[3] == 'E');
                Digits += Group;
                break;
            }
            Thousands = First ? (Group.size() >= 1 && Group.size() <= 3 && IsDigits(Group))
                              : (Group.size() == 3 && IsDigits(Group));
            Digits += Group;
            First = false;
            Pos = Next + 1;
        }
        if (Thousands)
            S = S.substr(0, Start) + Digits;
        else if (S.find(',', Comma + 1) == std::string::npos && S.find('.') == std::string::npos)
            S[Comma] = '.';
        else
            return std::nullopt;
    }
    // The forms above and no other: from_chars would also take "inf", hex and so on.
    size_t i = 0;
    if (i < S.size() && S[i] == '-')
        ++i;
    const size_t IntStart = i;
    while (i < S.size() && S[i] >= '0' && S[i] <= '9')
        ++i;
    const size_t IntDigits = i - IntStart;
    size_t Digits = IntDigits;
    if (i < S.size() && S[i] == '.') {
        ++i;
        const size_t FracStart = i;
        while (i < S.size() && S[i] >= '0' && S[i] <= '9')
            ++i;
        Digits += i - FracStart;
    }
    // "05" is a lost point (0.5 or 0.05): not a number to trust.
    if (Digits == 0 || (IntDigits >= 2 && S[IntStart] == '0'))
        return std::nullopt;
    if (i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
        ++i;
        if (i < S.size() && (S[i] == '-' || S[i] == '+'))
            ++i;
        if (!IsDigits(std::string_view(S).substr(i)))
            return std::nullopt;
        i = S.size();
    }
    if (i != S.size())
        return std::nullopt;
    double V = 0;
    const char* Begin = S.data();
    const auto R = std::from_chars(Begin, Begin + S.size(), V);
    if (R.ec != std::errc() || R.ptr != Begin + S.size() || !std::isfinite(V))
        return std::nullopt;
    return V;
}

} // namespace

std::optional<double> LabelValue(std::string Main, std::string Exponent)
{
    Main = Plain(std::move(Main));
    Exponent = Plain(std::move(Exponent));
    if (Exponent.empty())
        return Decimal(Main);
    // A raised part only makes sense on a power of ten.
    if (Main.size() < 2 || Main.compare(Main.size() - 2, 2, "10") != 0)
        return std::nullopt;
    std::string Mantissa = Main.substr(0, Main.size() - 2);
    double M = 1.0;
    if (!Mantissa.empty()) {
        if (Mantissa == "-")
            M = -1.0;
        else {
            if (Mantissa.back() != 'x')
                return std::nullopt;
            Mantissa.pop_back();
            const auto V = Decimal(Mantissa);
            if (!V)
                return std::nullopt;
            M = *V;
        }
    }
    size_t i = Exponent.front() == '-' || Exponent.front() == '+' ? 1 : 0;
    if (!IsDigits(std::string_view(Exponent).substr(i)) || Exponent.size() - i > 3)
        return std::nullopt;
    const int E = std::stoi(Exponent);
    const double V = M * std::pow(10.0, E);
    if (!std::isfinite(V))
        return std::nullopt;
    return V;
}
