#pragma once
// A Windows metafile (.wmf) or enhanced metafile (.emf) as a picture: turned
// into SVG (metafile_svg.h) and drawn by Qt SVG on white paper at whatever
// resolution is asked. The picture keeps the metafile's own bytes; only the
// drawing depends on the resolution.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <string>
#include <string_view>

class TMetafile
{
public:
    // The resolution a metafile is drawn at until someone picks another.
    static constexpr int DefaultDpi = 96;

    // Extension "wmf" or "emf" (any case, with or without the dot). Throws
    // std::runtime_error with the reason when the bytes are no sound
    // metafile of that kind.
    TMetafile(const uint8_t* Bytes, size_t Size, std::string_view Extension);

    // The picture's size on paper.
    QSizeF SizeInches() const { return Inches; }
    // Its size in pixels at Dpi, at least one pixel either way.
    QSize PixelsAt(int Dpi) const { return PixelsAt(Inches, Dpi); }
    static QSize PixelsAt(QSizeF Inches, int Dpi);
    // The size on paper of the metafile Bytes hold, after the same checks as
    // the constructor's but without converting or drawing it (a metafile of
    // many records takes long to draw): an enhanced metafile's from its
    // header, a Windows metafile's from a scan of its records. Throws as the
    // constructor does.
    static QSizeF SizeInchesOf(const uint8_t* Bytes, size_t Size, std::string_view Extension);
    // Drawn to fill Pixels, on white paper; a null image when Pixels is
    // empty.
    QImage Render(QSize Pixels) const;
    // Drawn within MaxSide pixels either way.
    QImage Thumbnail(int MaxSide) const;
    const QByteArray& Svg() const { return SvgText; }

private:
    QByteArray SvgText;
    QSizeF Frame; // in the SVG's user units
    QSizeF Inches;
};
