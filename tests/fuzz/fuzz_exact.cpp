// libFuzzer target: the exact-position series stream ("Serie%dF") read over
// the whole pixels of its series. The first input byte says how many whole
// pixels the series holds (taken from the next bytes); the rest is the
// stream. Whatever the bytes, the reader either takes positions that each lie
// within half a pixel of their whole pixel, or changes nothing.

#include "core/bytestream.h"
#include "core/datainput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const size_t Count = Data[0] % 16;
    if (Size < 1 + 2 * Count)
        return 0;
    TDataInput In;
    TDataSet* S = In.AddSeries();
    std::vector<TPoint> Whole;
    for (size_t k = 0; k < Count; ++k) {
        // Small signed coordinates, so a hostile stream has something to agree with.
        Whole.push_back({ int8_t(Data[1 + 2 * k]), int8_t(Data[2 + 2 * k]) });
        S->Points.push_back(Whole.back());
    }
    TMemoryStream Stream(std::vector<uint8_t>(Data + 1 + 2 * Count, Data + Size));
    const bool Taken = S->LoadExactFromStream(Stream);
    Check(S->Points.size() == Count);
    for (size_t k = 0; k < Count; ++k) {
        const TPointF P = S->Points[k];
        if (Taken) {
            Check(std::isfinite(P.x) && std::isfinite(P.y));
            Check(std::fabs(P.x - Whole[k].x) <= 0.5 && std::fabs(P.y - Whole[k].y) <= 0.5);
            // The whole pixel written for older readers is the one it came from.
            Check(RoundPoint(P) == Whole[k] || std::fabs(P.x - Whole[k].x) == 0.5
                || std::fabs(P.y - Whole[k].y) == 0.5);
        } else {
            Check(P == TPointF(Whole[k]));
        }
    }
    return 0;
}
