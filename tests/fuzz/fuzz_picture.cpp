// libFuzzer target: picture files of every format through the picture
// loader and through its reader of the header alone, size checks included.
// The first byte picks the format (as a file name's extension would), the
// rest is the file. Each gives a picture (a size) or fails with an
// exception; what they give stays within the size limit.

#include "document/picture.h"
#include "document/picturelimits.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

// The largest picture allowed here: 16 megapixels decode to 64 MB at 4
// bytes a pixel (128 MB at 8), so with run.sh's -malloc_limit_mb=256 any
// larger allocation means a picture got past the size checks.
constexpr int64_t FuzzMegapixels = 16;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication App(*argc, *argv);
    TPicture::SetMaxMegapixels(FuzzMegapixels);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const std::vector<TPictureFormat>& Formats = PictureFormats();
    const TPictureFormat& F = Formats[Data[0] % Formats.size()];
    std::vector<uint8_t> Bytes(Data + 1, Data + Size);
    const bool TooSmall = PictureTooSmallForItsSize(F, Bytes).has_value();
    // The header alone (the batch tool's info): a size or an exception.
    try {
        const QSize Declared = TPicture::DeclaredSize(Bytes, F.Extensions.front(), "fuzz");
        if (TooSmall || int64_t(Declared.width()) * Declared.height() > FuzzMegapixels * 1000000)
            std::abort();
    } catch (const std::exception&) { }
    TPicture P;
    try {
        P.LoadFromBytes(Bytes, F.Extensions.front(), "fuzz");
    } catch (const std::exception&) {
        if (!P.Empty())
            std::abort(); // a failed load leaves no picture
        return 0;
    }
    if (TooSmall || P.Empty() || int64_t(P.Width()) * P.Height() > FuzzMegapixels * 1000000)
        std::abort();
    return 0;
}
