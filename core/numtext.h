#pragma once
// Number text: how every number is written for and read from the user, the
// session file, the grid, the clipboard and the exports.
//
// Writing uses the general format with P significant digits: fixed notation
// when the decimal exponent d of the rounded value (written as 0.d1d2.. x 10^d)
// lies in -3 .. P, scientific ("1.23E-5") otherwise; trailing zeros and a
// trailing separator are dropped; NAN, INF and -INF for the special values.
// The decimal separator is QLocale()'s unless one is passed explicitly (callers
// writing many numbers fetch it once).

#include <string>
#include <string_view>

// The decimal separator of the user's locale (QLocale()), as UTF-8.
std::string LocaleDecimalSeparator();

// Appends V to Out; the fast path for exports and grids.
void AppendNumberText(std::string& Out, double V, int Precision, std::string_view Separator);
std::string NumberText(double V, int Precision, std::string_view Separator);
std::string NumberText(double V, int Precision = 15);

// Fixed notation with exactly Decimals digits after the separator ("%.2f").
std::string FixedText(double V, int Decimals, std::string_view Separator);
std::string FixedText(double V, int Decimals);

// Reads optional blanks, an optional sign, digits with an optional fraction
// after Separator, an optional exponent and optional trailing blanks. Any other
// text (another separator, thousands marks, NAN, an overflow) does not convert.
bool TryNumberText(std::string_view Text, double& V, std::string_view Separator);
bool TryNumberText(std::string_view Text, double& V);
