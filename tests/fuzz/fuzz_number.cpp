// libFuzzer target: the number readers of the session file, the grid and the
// dialogs. Any text converts or does not; what converts is a finite number
// that, written with 17 digits, reads back exactly.

#include "core/numtext.h"
#include "document/textforms.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        std::abort();
}

void RoundTrip(double V, std::string_view Separator)
{
    Check(std::isfinite(V));
    double Back = 0;
    Check(TryNumberText(NumberText(V, 17, Separator), Back, Separator));
    Check(Back == V || (V == 0 && Back == 0));
    // Every precision writes a number that reads, unless rounding to fewer
    // digits takes it beyond the largest double (1.8E308 does not read).
    if (std::fabs(V) < 1e308)
        for (int P : { 1, 6, 15 })
            Check(TryNumberText(NumberText(V, P, Separator), Back, Separator) && std::isfinite(Back));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    for (std::string_view Sep :
        { std::string_view("."), std::string_view(","), std::string_view("\xD9\xAB") }) {
        double V = 0;
        if (TryNumberText(Text, V, Sep))
            RoundTrip(V, Sep);
    }
    int32_t I = 0;
    if (TryStrToInt(Text, I)) {
        int32_t Back = 1;
        Check(TryStrToInt(std::to_string(I), Back) && Back == I);
    }
    (void)StrToIntDefault(Text, 7);
    (void)StrToFloatDefault(Text, 1.5);
    TPoint P {};
    if (TryStrToPoint(Text, P)) {
        TPoint Back {};
        Check(TryStrToPoint(PointToStr(P, false), Back) && Back.x == P.x && Back.y == P.y);
    }
    (void)StrToPointDefault(Text, 320, 240);
    double A = 0;
    for (bool Radians : { false, true })
        if (TryStrToAngle(Text, A, Radians))
            Check(std::isfinite(A));
    (void)TrimText(Text);
    (void)LineValue(Text);
    return 0;
}
