/*
 * Turns a colour and tolerance into a map of weights over a clipped region: the picture is brought
 * to the common layout, a match is built from the colours read in that region, and each pixel's
 * weight is stored row by row for At to read back.
 */
#include "extract/colormask.h"

#include "extract/colormatch.h"

namespace Extract {

float TMask::At(int x, int y) const
{
    // Anything outside the region reads as none of the colour, so neighbours past the edge may be
    // probed freely.
    if (x < Region.Left || y < Region.Top || x >= Region.Right || y >= Region.Bottom)
        return 0.0f;
    return Weights[size_t(y - Region.Top) * size_t(Region.Width()) + size_t(x - Region.Left)];
}

TMask ColorMask(const QImage& APicture, TColor Color, double Tolerance, const TRect& Region)
{
    const QImage Picture = PreparePicture(APicture);
    TMask M;
    M.Region = ClipRegion(Picture, Region);
    M.Weights.assign(size_t(M.Region.Width()) * size_t(M.Region.Height()), 0.0f);
    if (M.Weights.empty())
        return M;
    const TColorMatch Match = MatchOnPicture(Picture, M.Region, Color, Tolerance);
    size_t k = 0;
    for (int y = M.Region.Top; y < M.Region.Bottom; ++y) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
        for (int x = M.Region.Left; x < M.Region.Right; ++x)
            M.Weights[k++] = Line[x] == Match.Background() ? 0.0f : Match.Weight(Line[x]);
    }
    return M;
}

} // namespace Extract
