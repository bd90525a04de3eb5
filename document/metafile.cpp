#include "metafile.h"

#include "metafile_svg.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

TMetafile::TMetafile(const uint8_t* Bytes, size_t Size, std::string_view Extension)
{
    std::string Ext(Extension);
    if (!Ext.empty() && Ext.front() == '.')
        Ext.erase(0, 1);
    for (char& C : Ext)
        C = char(std::tolower(static_cast<unsigned char>(C)));
    TMetafileSvg Converted;
    if (Ext == "emf")
        Converted = EmfToSvg(Bytes, Size);
    else if (Ext == "wmf")
        Converted = WmfToSvg(Bytes, Size);
    else
        throw std::runtime_error("no metafile extension");
    if (!(Converted.WidthInches > 0 && Converted.HeightInches > 0 && Converted.FrameWidth > 0
            && Converted.FrameHeight > 0)
        || Converted.WidthInches > 1000 || Converted.HeightInches > 1000)
        throw std::runtime_error("the metafile gives the picture no sensible size");
    SvgText = QByteArray::fromStdString(Converted.Svg);
    Frame = QSizeF(Converted.FrameWidth, Converted.FrameHeight);
    Inches = QSizeF(Converted.WidthInches, Converted.HeightInches);
    QSvgRenderer Check(SvgText);
    if (!Check.isValid())
        throw std::runtime_error("the metafile's drawing cannot be read");
}

QSize TMetafile::PixelsAt(int Dpi) const
{
    return QSize(std::max(1, int(std::lround(Inches.width() * Dpi))),
        std::max(1, int(std::lround(Inches.height() * Dpi))));
}

QImage TMetafile::Render(QSize Pixels) const
{
    if (Pixels.isEmpty())
        return {};
    QImage Image(Pixels, QImage::Format_RGB32);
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
    return Render(QSize(std::max(1, int(std::lround(Inches.width() / Longest * MaxSide))),
        std::max(1, int(std::lround(Inches.height() / Longest * MaxSide)))));
}
