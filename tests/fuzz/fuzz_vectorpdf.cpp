// libFuzzer target: PDF bytes through the reader of a page's drawing and the
// analysis of what it shows. Each input gives a drawing or fails with an
// exception; what the analysis gives points at paths the drawing has.

#include "document/vectorpdf/vectorpage.h"
#include "document/vectorpdf/vectorparts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TVecReadOptions Options;
    // A small input may still draw a great deal (loops of forms); the
    // limit is what keeps such a page in bounds.
    Options.MaxPoints = 2'000'000;
    TVectorPage Page;
    try {
        Page = ReadVectorPage(
            std::string_view(reinterpret_cast<const char*>(Data), Size), 1, "fuzz.pdf", Options);
    } catch (const std::exception&) {
        return 0;
    }
    for (size_t i = 0; i < Page.Paths.size(); ++i)
        if (Page.Paths[i].Shape >= Page.Shapes.size() || Page.Paths[i].Style >= Page.Styles.size())
            std::abort();
    const TVecFigure Figure = AnalyzeVectorPage(Page);
    for (const TVecFrame& F : Figure.Frames) {
        for (const TVecCurve& C : F.Curves)
            if (C.Path >= Page.Paths.size())
                std::abort();
        for (const TVecMarkerSet& M : F.Markers)
            if (M.Paths.empty() || M.Paths.size() != M.Centres.size())
                std::abort();
        if (F.X.Fit.Ok && !(F.X.Fit.B != 0))
            std::abort();
    }
    return 0;
}
