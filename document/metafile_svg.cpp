#include "document/metafile_svg.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// The converters keep state of their own (font tables); one conversion at a
// time, whatever thread asks.
std::mutex ConverterLock;

uint32_t LE16(const uint8_t* B)
{
    return uint32_t(B[0]) | uint32_t(B[1]) << 8;
}
uint32_t LE32(const uint8_t* B)
{
    return LE16(B) | LE16(B + 2) << 16;
}
int32_t SLE32(const uint8_t* B)
{
    return int32_t(LE32(B));
}

[[noreturn]] void Bad(const std::string& Reason)
{
    throw std::runtime_error(Reason);
}

// An enhanced metafile: a header record, then records of at least 8 bytes,
// each a multiple of 4, ending with EMR_EOF at the end of the data.
void CheckEmf(const uint8_t* B, size_t N)
{
    if (N < 88 || LE32(B) != 1 || LE32(B + 40) != 0x464D4520)
        Bad("it is not an enhanced metafile");
    size_t Pos = 0;
    size_t Records = 0;
    for (;;) {
        if (Pos + 8 > N)
            Bad("the file is cut short");
        const uint32_t Type = LE32(B + Pos);
        const uint32_t Size = LE32(B + Pos + 4);
        if (Size < 8 || Size % 4 != 0 || Size > N - Pos)
            Bad("record " + std::to_string(Records + 1) + " is damaged");
        if (Pos == 0 && Size < 88)
            Bad("the header is damaged");
        Pos += Size;
        ++Records;
        if (Type == 14) // EMR_EOF
            return;
    }
}

// A Windows metafile: an optional placeable header, the header, then records
// of at least 3 words ending with the end-of-file record.
size_t CheckWmf(const uint8_t* B, size_t N)
{
    size_t Pos = 0;
    if (N >= 22 && LE32(B) == 0x9AC6CDD7u) {
        const int Width = int16_t(LE16(B + 10)) - int16_t(LE16(B + 6));
        const int Height = int16_t(LE16(B + 12)) - int16_t(LE16(B + 8));
        if (Width == 0 || Height == 0 || LE16(B + 14) == 0)
            Bad("the placeable header is damaged");
        Pos = 22;
    }
    if (N < Pos + 18)
        Bad("it is not a Windows metafile");
    const uint32_t Type = LE16(B + Pos);
    const uint32_t HeaderWords = LE16(B + Pos + 2);
    const uint32_t Version = LE16(B + Pos + 4);
    if ((Type != 1 && Type != 2) || HeaderWords != 9 || (Version != 0x0100 && Version != 0x0300))
        Bad("it is not a Windows metafile");
    size_t At = Pos + 18;
    size_t Records = 0;
    for (;;) {
        if (At + 6 > N)
            Bad("the file is cut short");
        const uint64_t Words = LE32(B + At);
        const uint32_t Function = LE16(B + At + 4);
        if (Words < 3 || Words * 2 > N - At)
            Bad("record " + std::to_string(Records + 1) + " is damaged");
        At += size_t(Words) * 2;
        ++Records;
        if (Function == 0)
            return Pos;
    }
}

} // namespace

TMetafileSvg EmfSize(const uint8_t* Bytes, size_t Size)
{
    CheckEmf(Bytes, Size);
    TMetafileSvg R;
    // The frame, in 0.01 mm, is the picture's physical size; the reference
    // device's pixels per millimetre turn it into the SVG's units, which are
    // the device's pixels from the bounds' corner.
    const double FrameW = SLE32(Bytes + 32) - double(SLE32(Bytes + 24));
    const double FrameH = SLE32(Bytes + 36) - double(SLE32(Bytes + 28));
    const double DevX = SLE32(Bytes + 72), DevY = SLE32(Bytes + 76);
    const double MmX = SLE32(Bytes + 80), MmY = SLE32(Bytes + 84);
    const double BoundsW = SLE32(Bytes + 16) - double(SLE32(Bytes + 8)) + 1;
    const double BoundsH = SLE32(Bytes + 20) - double(SLE32(Bytes + 12)) + 1;
    if (!(DevX > 0 && DevY > 0 && MmX > 0 && MmY > 0))
        Bad("the header is damaged (no reference device)");
    if (FrameW > 0 && FrameH > 0) {
        R.WidthInches = FrameW / 2540.0;
        R.HeightInches = FrameH / 2540.0;
        R.FrameWidth = FrameW / 100.0 * DevX / MmX;
        R.FrameHeight = FrameH / 100.0 * DevY / MmY;
    } else if (BoundsW > 0 && BoundsH > 0) {
        R.FrameWidth = BoundsW;
        R.FrameHeight = BoundsH;
        R.WidthInches = BoundsW / DevX * MmX / 25.4;
        R.HeightInches = BoundsH / DevY * MmY / 25.4;
    } else {
        Bad("the header gives the picture no size");
    }
    return R;
}

TMetafileSvg EmfToSvg(const uint8_t* Bytes, size_t Size)
{
    TMetafileSvg R = EmfSize(Bytes, Size);
    std::vector<char> Copy(Bytes, Bytes + Size); // the converter takes a non-const buffer
    generatorOptions Options {};
    Options.nameSpace = nullptr;
    Options.verbose = false;
    Options.emfplus = true;
    Options.svgDelimiter = true;
    char* Out = nullptr;
    size_t OutLength = 0;
    int Ok = 0;
    {
        const std::lock_guard<std::mutex> Lock(ConverterLock);
        Ok = emf2svg(Copy.data(), Copy.size(), &Out, &OutLength, &Options);
    }
    if (Out) {
        R.Svg.assign(Out, OutLength);
        std::free(Out);
    }
    if (!Ok || R.Svg.find("<svg") == std::string::npos)
        Bad("the enhanced metafile cannot be converted");
    return R;
}

namespace {

// Reads a Windows metafile's size in points, then plays it to Device when
// one is asked for. The caller holds ConverterLock.
TMetafileSvg ReadWmf(const uint8_t* Bytes, size_t Size, bool Convert)
{
    CheckWmf(Bytes, Size);
    TMetafileSvg R;
    wmfAPI_Options Options;
    std::memset(&Options, 0, sizeof Options);
    Options.function = wmf_svg_function;
    wmfAPI* Api = nullptr;
    const unsigned long Flags
        = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&Api, Flags, &Options) != wmf_E_None) {
        if (Api)
            wmf_api_destroy(Api);
        Bad("the Windows metafile reader cannot start");
    }
    struct TDestroy
    {
        wmfAPI* A;
        ~TDestroy() { wmf_api_destroy(A); }
    } Destroy { Api };

    std::vector<unsigned char> Copy(Bytes, Bytes + Size);
    wmfD_Rect Scanned;
    if (wmf_mem_open(Api, Copy.data(), long(Copy.size())) != wmf_E_None
        || wmf_scan(Api, 0, &Scanned) != wmf_E_None)
        Bad("the Windows metafile cannot be read");
    // The picture's size in points. Its whole frame is drawn, not only the
    // box around what is drawn in it, so positions keep their place.
    // Asked at 7200 dpi for a size to a hundredth of a point.
    unsigned int Fine = 0, FineH = 0;
    if (wmf_display_size(Api, &Fine, &FineH, 7200, 7200) != wmf_E_None || Fine == 0 || FineH == 0)
        Bad("the Windows metafile gives the picture no size");
    const double Width = Fine / 100.0;
    const double Height = FineH / 100.0;
    R.FrameWidth = Width;
    R.FrameHeight = Height;
    R.WidthInches = Width / 72.0;
    R.HeightInches = Height / 72.0;
    if (!Convert)
        return R;
    wmf_svg_t* Device = WMF_SVG_GetData(Api);
    Device->out = wmf_stream_create(Api, nullptr);
    static char Description[] = "Curve Gleaner";
    Device->Description = Description;
    Device->bbox.TL.x = 0;
    Device->bbox.TL.y = 0;
    Device->bbox.BR.x = float(Width);
    Device->bbox.BR.y = float(Height);
    Device->width = unsigned(Width + 0.5);
    Device->height = unsigned(Height + 0.5);
    wmfD_Rect Played;
    const wmf_error_t Played_ = wmf_play(Api, 0, &Played);
    char* Out = nullptr;
    unsigned long OutLength = 0;
    wmf_stream_destroy(Api, Device->out, &Out, &OutLength);
    if (Played_ != wmf_E_None || !Out)
        Bad("the Windows metafile cannot be converted");
    R.Svg.assign(Out, OutLength);
    return R;
}

} // namespace

TMetafileSvg WmfSize(const uint8_t* Bytes, size_t Size)
{
    const std::lock_guard<std::mutex> Lock(ConverterLock);
    return ReadWmf(Bytes, Size, false);
}

TMetafileSvg WmfToSvg(const uint8_t* Bytes, size_t Size)
{
    const std::lock_guard<std::mutex> Lock(ConverterLock);
    return ReadWmf(Bytes, Size, true);
}
