#pragma once
// Windows metafiles to SVG text through Debian's converters: libemf2svg for
// enhanced metafiles, libwmf's SVG device for Windows metafiles. Kept free of
// Qt headers, as the converters' own headers define names of their own.
//
// Both check the record structure first, so a damaged file is refused with a
// reason before a converter reads it.

#include <cstddef>
#include <cstdint>
#include <string>

struct TMetafileSvg
{
    std::string Svg;
    // The picture's frame in the SVG's user units and in inches.
    double FrameWidth = 0, FrameHeight = 0;
    double WidthInches = 0, HeightInches = 0;
};

// Throw std::runtime_error with the reason (no file name) when the bytes are
// not a sound metafile of that kind or the converter fails.
TMetafileSvg EmfToSvg(const uint8_t* Bytes, size_t Size);
TMetafileSvg WmfToSvg(const uint8_t* Bytes, size_t Size);

// The picture's size alone, in the same units as the conversions give it,
// after the same record checks, without converting or drawing anything: an
// enhanced metafile's from its header, a Windows metafile's from the
// reader's scan of its records (without playing them). Throw as the
// conversions do.
TMetafileSvg EmfSize(const uint8_t* Bytes, size_t Size);
TMetafileSvg WmfSize(const uint8_t* Bytes, size_t Size);
