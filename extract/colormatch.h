#pragma once
// How much of a chosen colour each pixel of the picture holds. Lines and
// markers are drawn anti-aliased, so a pixel on their edge is a blend of the
// drawn colour and whatever lies behind it; the blend fraction is what makes
// positions finer than a pixel possible.

#include "core/types.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Extract {

// The one pixel layout every extraction reads (32-bit 0xffRRGGBB), with
// transparent parts laid on white as the user sees them. Cheap for pictures
// already in that layout.
QImage PreparePicture(const QImage& Picture);

// The part of Region inside the picture; an empty Region means the whole picture.
TRect ClipRegion(const QImage& Picture, const TRect& Region);

// The most common colour of the region: the paper the chart is drawn on.
QRgb BackgroundColor(const QImage& Prepared, const TRect& Region);

// What a match reads from the picture besides its target: the paper colour
// of the region and the other colours the chart is drawn in there. Reading
// them is most of the work of extracting one series from a small chart, so a
// caller extracting several series from one picture and region reads them
// once and hands them to each extraction.
struct TPictureColors
{
    QRgb Background = 0xffffffffu;
    std::vector<QRgb> Others;
};
TPictureColors ReadPictureColors(const QImage& Prepared, const TRect& Region);

// The colour a line is drawn in that Picked stands for. A pick on the pale
// anti-aliased edge of a line gives a blend of the line's colour with the
// paper, a pick on the paper beside it the paper itself; neither is drawn
// anywhere in its own right, and following it traces the fringe beside the
// line instead of its centre. Such a pick stands for the chart colour it is
// a blend of (for the paper: of the drawing nearest to Near, when given).
// A colour the region holds in its own right is itself.
TColor InkFor(const QImage& Prepared, const TRect& Region, TColor Picked, const TPictureColors& Colors,
    const TPointF* Near = nullptr);

struct TLab
{
    double L = 0.0;
    double A = 0.0;
    double B = 0.0;
};
TLab ToLab(QRgb Color);
TLab ToLab(double R, double G, double B);
double LabDistance(const TLab& P, const TLab& Q);
double LabDistance(QRgb P, QRgb Q);

// Parses "#RRGGBB" (or "RRGGBB"); false when the text is no such colour.
bool ParseColor(const QString& Text, TColor& Color);

class TColorMatch
{
public:
    // Tolerance is the largest CIELAB distance (CIE76) between a pixel and
    // the nearest blend of Target and the background still taken as a match.
    // Others are further colours the chart is drawn in (grid, frame, other
    // curves): a pixel that is a blend of the target with one of them counts
    // by its share of the target, and a pixel of such a colour by nothing.
    // CacheBits sizes the memory of weights per colour (0: none): a whole
    // picture wants a large one, a few pixels none.
    TColorMatch(TColor Target, double Tolerance, QRgb Background, const std::vector<QRgb>& Others = {},
        int CacheBits = 16);

    // Pixels at least this much target colour seed a run or a marker; less
    // only counts beside one, so faint grid lines never start anything.
    static constexpr float SeedWeight = 0.3f;

    QRgb Background() const { return Back; }
    QRgb Target() const { return Line; }

    // Fraction 0..1 of the target colour in P, taking P as a blend of the
    // target and Behind; 0 when P is no such blend within the tolerance.
    float Weight(QRgb P, QRgb Behind) const;
    // The same against the picture's background, remembered per colour.
    float Weight(QRgb P) const;
    // The blend fraction alone, with no colour check (quick).
    float Fraction(QRgb P, QRgb Behind) const;
    // True when P holds at least SeedWeight of the target (quick for the
    // background and for pixels far from the target).
    bool IsSeed(QRgb P) const;

private:
    // Fraction of the target and the CIELAB distance of P from that blend with Behind.
    std::pair<double, double> Blend(QRgb P, const TLab& PLab, QRgb Behind) const;
    float Compute(QRgb P, QRgb Behind, bool WithOthers) const;
    double HueShare(QRgb P) const;
    static constexpr double PaleWeight = 0.35;
    static constexpr double PaleShare = 0.8;

    QRgb Line;
    QRgb Back;
    std::vector<QRgb> Others;
    double Tolerance;
    TLab LineLab;
    // Direct-mapped memory of Weight(P): key is colour + 1 (0 = empty).
    int CacheBits;
    mutable std::vector<uint32_t> CacheKey;
    mutable std::vector<float> CacheWeight;
};

// The match for Target on a prepared picture, with its background and the
// other colours of the region read from the picture.
TColorMatch MatchOnPicture(
    const QImage& Prepared, const TRect& Region, TColor Target, double Tolerance, int CacheBits = 16);
// The same with the colours already read by ReadPictureColors.
TColorMatch MatchOnPicture(const TPictureColors& Colors, TColor Target, double Tolerance, int CacheBits = 16);

} // namespace Extract
