/*
 * Finds the few colours a picture is mostly drawn in. The first overload prepares the picture,
 * finds its background over the clipped region, and passes both to the second. The second samples
 * the region into coarse colour bins and ranks the bins by how many samples they hold. It then
 * keeps the most used bin means that are not the background, not a blend of an already chosen
 * colour with the background, and not close to a chosen colour.
 */
#include "extract/dominantcolors.h"

#include "extract/colormatch.h"

#include <algorithm>
#include <cmath>

namespace Extract {

std::vector<TColor> DominantColors(const QImage& APicture, int MaxCount, const TRect& Region)
{
    const QImage Picture = PreparePicture(APicture);
    return DominantColors(Picture, BackgroundColor(Picture, ClipRegion(Picture, Region)), MaxCount, Region);
}

std::vector<TColor> DominantColors(const QImage& Picture, QRgb Back, int MaxCount, const TRect& Region)
{
    const TRect R = ClipRegion(Picture, Region);
    const int64_t Area = int64_t(R.Width()) * R.Height();
    if (Area <= 0 || MaxCount <= 0)
        return {};
    // Colours binned at 4 bits a channel, each bin remembering its mean.
    // At most a million samples: 32-bit sums cannot overflow.
    struct TBin
    {
        int32_t Count = 0;
        int32_t R = 0, G = 0, B = 0;
    };
    std::vector<TBin> Bins(4096);
    // The stride grows with the square root of the area, so 4,000,000 pixels give a stride of 2
    // (every second row and column), which is about 1,000,000 samples.
    const int Stride = std::max(1, int(std::sqrt(double(Area) / 1000000.0)));
    int64_t Samples = 0;
    for (int y = R.Top; y < R.Bottom; y += Stride) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
        // Runs of one colour (the paper, mostly) go into their bin at once.
        auto Put = [&](QRgb C, int N) {
            // The top four bits of red go to bits 8–11, green to 4–7 and blue to 0–3, so the 4096
            // bins cover every colour.
            TBin& B = Bins[size_t(((qRed(C) >> 4) << 8) | ((qGreen(C) >> 4) << 4) | (qBlue(C) >> 4))];
            B.Count += N;
            B.R += N * qRed(C);
            B.G += N * qGreen(C);
            B.B += N * qBlue(C);
            Samples += N;
        };
        QRgb Last = 0;
        int Run = 0;
        for (int x = R.Left; x < R.Right; x += Stride) {
            const QRgb C = Line[x];
            if (Run > 0 && C == Last) {
                ++Run;
                continue;
            }
            if (Run > 0)
                Put(Last, Run);
            Last = C;
            Run = 1;
        }
        if (Run > 0)
            Put(Last, Run);
    }
    std::vector<QRgb> Mean;
    std::vector<int64_t> Count;
    for (const TBin& B : Bins)
        if (B.Count > 0) {
            // Each bin stands for the mean of the colours that fell into it, not for the bin's
            // corner colour.
            Mean.push_back(qRgb(int(B.R / B.Count), int(B.G / B.Count), int(B.B / B.Count)));
            Count.push_back(B.Count);
        }
    std::vector<size_t> Order(Mean.size());
    for (size_t i = 0; i < Order.size(); ++i)
        Order[i] = i;
    std::sort(Order.begin(), Order.end(), [&](size_t a, size_t b) { return Count[a] > Count[b]; });
    // Bins with fewer samples than this are ignored: 1,000,000 samples give a floor of 50. Because
    // Order is sorted by count, the first such bin ends the loop.
    const int64_t Least = std::max<int64_t>(3, Samples / 20000);
    std::vector<QRgb> Chosen;
    for (size_t i : Order) {
        if (int(Chosen.size()) >= MaxCount || Count[i] < Least)
            break;
        const QRgb C = Mean[i];
        // Anything within Lab distance 10 of the background is counted as background.
        if (LabDistance(C, Back) < 10.0)
            continue;
        bool Known = false;
        for (QRgb K : Chosen) {
            // Near a chosen colour, or a blend of one with the background.
            const TColorMatch Blend(TColor(K & 0xFFFFFFu), 8.0, Back, {}, 0);
            if (LabDistance(C, K) < 15.0 || Blend.Weight(C) > 0.0f)
                Known = true;
        }
        if (!Known)
            Chosen.push_back(C);
    }
    std::vector<TColor> Out;
    for (QRgb C : Chosen)
        Out.push_back(TColor(C & 0xFFFFFFu));
    return Out;
}

} // namespace Extract
