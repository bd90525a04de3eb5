#pragma once
// Text forms of pixel points, integers, numbers and angles, and the readers
// that fall back to a caller's default. Pure functions: they read only their
// arguments and, for numbers, the locale's decimal separator.

#include "core/types.h"

#include <string>
#include <string_view>

int32_t StrToIntDefault(std::string_view Text, int32_t Default);
double StrToFloatDefault(std::string_view Text, double Default);
std::string PointToStr(TPoint P, bool WithUnit);
TPoint StrToPointDefault(std::string_view Text, int32_t DefaultX, int32_t DefaultY);
std::string StrDefault(const std::string& Text, const std::string& Default);
bool TryStrToPoint(std::string_view Text, TPoint& P);
// An exact position as the editor shows it: "(x,y)" with whole numbers as
// integers and others in their shortest exact form with ".".
std::string PointFToStr(TPointF P);
// The shortest text that reads back as the same double, always with "."
// whatever the locale; and its reader, which takes exactly such text.
std::string ExactNumberText(double V);
bool TryExactNumber(std::string_view Text, double& V);
// "x;y" of the exact-position keys of the session file.
std::string ExactPointText(TPointF P);
bool TryExactPoint(std::string_view Text, TPointF& P);
bool TryStrToAngle(std::string_view Text, double& A, bool RadiansByDefault);
std::string LineValue(std::string_view Line);
bool EndsWithText(std::string_view Suffix, std::string_view Text);

// Integer conversion shared by the readers: optional leading blanks, an
// optional sign and decimal digits that fit 32 bits; nothing else.
bool TryStrToInt(std::string_view Text, int32_t& V);
// Text from a file as it may be shown in a message: every control character
// (codes 0 to 31 and 127) written as "\xNN", so a NUL cannot cut the message
// short and a line break cannot split it. Everything else stays as it is.
std::string PrintableText(std::string_view Text);
// Removes every character of code 32 or lower from both ends.
std::string_view TrimText(std::string_view Text);
