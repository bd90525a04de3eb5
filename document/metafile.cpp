/*
 * Turns metafile bytes into a picture held as SVG text. The extension picks the EMF or WMF
 * converter, and the resulting size is refused unless it is sensible. The constructor parses the
 * SVG once with Qt, so a drawing Qt cannot read fails right away rather than on a later Render.
 * Render stretches the whole frame over any pixel size on white, and Thumbnail works that size out
 * from the inches.
 */
#include "document/metafile.h"

#include "document/metafile_svg.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// "emf" or "wmf"; throws for any other extension.
std::string MetafileKind(std::string_view Extension)
{
    std::string Ext(Extension);
    // Drops one leading dot and lowercases, so ".EMF" and "emf" both give "emf".
    if (!Ext.empty() && Ext.front() == '.')
        Ext.erase(0, 1);
    for (char& C : Ext)
        C = char(std::tolower(static_cast<unsigned char>(C)));
    if (Ext != "emf" && Ext != "wmf")
        throw std::runtime_error("no metafile extension");
    return Ext;
}

void CheckSensibleSize(const TMetafileSvg& M)
{
    // Written as a negated test so NaN sizes are refused too; any side above 1000 inches is
    // refused as well.
    if (!(M.WidthInches > 0 && M.HeightInches > 0 && M.FrameWidth > 0 && M.FrameHeight > 0)
        || M.WidthInches > 1000 || M.HeightInches > 1000)
        throw std::runtime_error("the metafile gives the picture no sensible size");
}

} // namespace

QSizeF TMetafile::SizeInchesOf(const uint8_t* Bytes, size_t Size, std::string_view Extension)
{
    // Reads the size alone, without converting, but with the same record and size checks as the
    // constructor.
    const TMetafileSvg M = MetafileKind(Extension) == "emf" ? EmfSize(Bytes, Size) : WmfSize(Bytes, Size);
    CheckSensibleSize(M);
    return QSizeF(M.WidthInches, M.HeightInches);
}

TMetafile::TMetafile(const uint8_t* Bytes, size_t Size, std::string_view Extension)
{
    const TMetafileSvg Converted
        = MetafileKind(Extension) == "emf" ? EmfToSvg(Bytes, Size) : WmfToSvg(Bytes, Size);
    CheckSensibleSize(Converted);
    SvgText = QByteArray::fromStdString(Converted.Svg);
    Frame = QSizeF(Converted.FrameWidth, Converted.FrameHeight);
    Inches = QSizeF(Converted.WidthInches, Converted.HeightInches);
    QSvgRenderer Check(SvgText);
    if (!Check.isValid())
        throw std::runtime_error("the metafile's drawing cannot be read");
}

QSize TMetafile::PixelsAt(QSizeF Inches, int Dpi)
{
    // 2.5 inches at 96 dpi gives 240 pixels; a size that rounds to 0 is raised to 1.
    return QSize(std::max(1, int(std::lround(Inches.width() * Dpi))),
        std::max(1, int(std::lround(Inches.height() * Dpi))));
}

QImage TMetafile::Render(QSize Pixels) const
{
    if (Pixels.isEmpty())
        return {};
    QImage Image(Pixels, QImage::Format_RGB32);
    // A size too large to allocate gives a null QImage, returned as is.
    if (Image.isNull())
        return {};
    Image.fill(Qt::white);
    QSvgRenderer Renderer(SvgText);
    // The whole frame fills the image, whatever the SVG claims as its size:
    // a point keeps its place in the picture at every resolution.
    Renderer.setViewBox(QRectF(QPointF(0, 0), Frame));
    Renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Renderer.render(&P, QRectF(QPointF(0, 0), QSizeF(Pixels)));
    P.end();
    return Image;
}

QImage TMetafile::Thumbnail(int MaxSide) const
{
    const double Longest = std::max(Inches.width(), Inches.height());
    if (MaxSide < 1 || !(Longest > 0))
        return {};
    // A 4 x 3 inch picture with MaxSide 200 gives 200 x 150.
    return Render(QSize(std::max(1, int(std::lround(Inches.width() / Longest * MaxSide))),
        std::max(1, int(std::lround(Inches.height() / Longest * MaxSide)))));
}
