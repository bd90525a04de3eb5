/*
 * Formats doubles as text with a given decimal separator, either to a number of significant digits
 * or to fixed decimals, and reads such text back. The forms without a separator use the current
 * QLocale's decimal point. NumberText chooses plain or E notation from the exponent of to_chars'
 * scientific output.
 */
#include "core/numtext.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

std::string LocaleDecimalSeparator()
{
    return QLocale().decimalPoint().toStdString();
}

void AppendNumberText(std::string& Out, double V, int Precision, std::string_view Separator)
{
    if (std::isnan(V)) {
        Out += "NAN";
        return;
    }
    if (std::isinf(V)) {
        Out += V < 0 ? "-INF" : "INF";
        return;
    }
    if (V == 0.0) {
        Out += '0';
        return;
    }
    if (Precision < 1)
        Precision = 1;
    // At most 17 significant digits, which also keeps them within Digits[20].
    if (Precision > 17)
        Precision = 17;

    // "d.ddddde[+-]xx": the rounding to Precision digits is done by to_chars.
    char Buf[64];
    // One byte is kept back for the terminator written below.
    auto Res = std::to_chars(Buf, Buf + sizeof Buf - 1, V, std::chars_format::scientific, Precision - 1);
    *Res.ptr = '\0'; // the exponent is read with atoi
    const char* P = Buf;
    const char* End = Res.ptr;
    if (*P == '-') {
        Out += '-';
        ++P;
    }
    char Digits[20];
    int N = 0;
    while (P < End && *P != 'e') {
        if (*P != '.')
            Digits[N++] = *P;
        ++P;
    }
    int Exp = std::atoi(P + 1);
    // Trailing zeros are dropped: 2.500 at Precision 4 leaves the digits 25.
    while (N > 1 && Digits[N - 1] == '0')
        --N;

    const int D = Exp + 1; // exponent of the 0.d1d2.. form
    // Plain notation for D from -3 to Precision: 0.00012 (D -3) prints as 0.00012, 0.000012 (D -4)
    // as 1.2E-5, and 123456 at Precision 5 (D 6) as 1.2346E5.
    if (D >= -3 && D <= Precision) {
        if (Exp >= 0) {
            // The integer part runs to the place of Exp, padded with zeros: 1.5e+03 gives 1500.
            for (int i = 0; i <= Exp; ++i)
                Out += i < N ? Digits[i] : '0';
            if (N > Exp + 1) {
                Out += Separator;
                Out.append(Digits + Exp + 1, N - Exp - 1);
            }
        } else {
            Out += '0';
            Out += Separator;
            Out.append(size_t(-Exp - 1), '0');
            Out.append(Digits, N);
        }
    } else {
        Out += Digits[0];
        if (N > 1) {
            Out += Separator;
            Out.append(Digits + 1, N - 1);
        }
        Out += 'E';
        if (Exp < 0) {
            Out += '-';
            Exp = -Exp;
        }
        char E[8];
        auto ER = std::to_chars(E, E + sizeof E, Exp);
        Out.append(E, ER.ptr);
    }
}

std::string NumberText(double V, int Precision, std::string_view Separator)
{
    std::string S;
    AppendNumberText(S, V, Precision, Separator);
    return S;
}

std::string NumberText(double V, int Precision)
{
    return NumberText(V, Precision, LocaleDecimalSeparator());
}

std::string FixedText(double V, int Decimals, std::string_view Separator)
{
    if (std::isnan(V))
        return "NAN";
    if (std::isinf(V))
        return V < 0 ? "-INF" : "INF";
    char Buf[400];
    auto Res = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed, Decimals);
    std::string S(Buf, Res.ptr);
    auto Dot = S.find('.');
    if (Dot != std::string::npos)
        S.replace(Dot, 1, Separator);
    return S;
}

std::string FixedText(double V, int Decimals)
{
    return FixedText(V, Decimals, LocaleDecimalSeparator());
}

bool TryNumberText(std::string_view Text, double& V, std::string_view Separator)
{
    // Only spaces are trimmed, not tabs.
    size_t i = 0, n = Text.size();
    while (i < n && Text[i] == ' ')
        ++i;
    while (n > i && Text[n - 1] == ' ')
        --n;

    // Rebuild the number in the form from_chars reads, checking the grammar on the way.
    std::string C;
    C.reserve(n - i + 1);
    if (i < n && (Text[i] == '+' || Text[i] == '-')) {
        if (Text[i] == '-')
            C += '-';
        ++i;
    }
    auto Digit = [&](size_t k) { return k < n && Text[k] >= '0' && Text[k] <= '9'; };
    int Mantissa = 0;
    while (Digit(i)) {
        C += Text[i++];
        ++Mantissa;
    }
    // The separator may be several characters; an empty one allows no fraction.
    if (!Separator.empty() && i < n && Text.substr(i, Separator.size()) == Separator) {
        i += Separator.size();
        C += '.';
        while (Digit(i)) {
            C += Text[i++];
            ++Mantissa;
        }
    }
    // One digit on either side of the separator is enough: ",5" and "5," are read, a lone "," is
    // not.
    if (Mantissa == 0)
        return false;
    if (i < n && (Text[i] == 'e' || Text[i] == 'E')) {
        C += 'e';
        ++i;
        if (i < n && (Text[i] == '+' || Text[i] == '-'))
            C += Text[i++];
        // An exponent mark needs a digit: "1e" and "1e+" fail.
        if (!Digit(i))
            return false;
        while (Digit(i))
            C += Text[i++];
    }
    if (i != n)
        return false;

    double R = 0;
    // A value out of range, such as "1e999", fails here and leaves V unchanged.
    auto Res = std::from_chars(C.data(), C.data() + C.size(), R);
    if (Res.ec != std::errc() || Res.ptr != C.data() + C.size())
        return false;
    V = R;
    return true;
}

bool TryNumberText(std::string_view Text, double& V)
{
    return TryNumberText(Text, V, LocaleDecimalSeparator());
}
