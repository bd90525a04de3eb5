#include "extract/colormatch.h"

#include "extract/dominantcolors.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace Extract {

namespace {

const std::array<double, 256>& LinearTable()
{
    static const std::array<double, 256> Table = [] {
        std::array<double, 256> T {};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            T[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return T;
    }();
    return Table;
}

// Blends fall between whole channel values: a finer table, read with
// linear interpolation, keeps pow() out of the per-pixel work.
constexpr int FineSteps = 4;

const std::array<double, 255 * FineSteps + 2>& FineTable()
{
    static const std::array<double, 255 * FineSteps + 2> Table = [] {
        std::array<double, 255 * FineSteps + 2> T {};
        for (size_t i = 0; i < T.size(); ++i) {
            const double c = std::min(1.0, double(i) / (255.0 * FineSteps));
            T[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return T;
    }();
    return Table;
}

double ToLinear(double c255)
{
    const double f = std::clamp(c255, 0.0, 255.0) * FineSteps;
    const size_t i = size_t(f);
    const auto& T = FineTable();
    return T[i] + (f - double(i)) * (T[i + 1] - T[i]);
}

double LabF(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

TLab LinearToLab(double r, double g, double b)
{
    // sRGB primaries, D65 white.
    const double X = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double Z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabF(X), fy = LabF(Y), fz = LabF(Z);
    return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
}

uint32_t CacheSlot(QRgb P, int Bits)
{
    const uint32_t c = P & 0xFFFFFFu;
    return (c * 2654435761u) >> (32 - Bits);
}

} // namespace

QImage PreparePicture(const QImage& Picture)
{
    if (Picture.format() == QImage::Format_RGB32)
        return Picture;
    if (!Picture.hasAlphaChannel())
        return Picture.convertToFormat(QImage::Format_RGB32);
    QImage Out(Picture.size(), QImage::Format_RGB32);
    Out.fill(Qt::white);
    QPainter P(&Out);
    P.drawImage(0, 0, Picture);
    P.end();
    return Out;
}

TRect ClipRegion(const QImage& Picture, const TRect& Region)
{
    if (Region.Width() <= 0 || Region.Height() <= 0)
        return { 0, 0, Picture.width(), Picture.height() };
    TRect R;
    R.Left = std::clamp(Region.Left, 0, Picture.width());
    R.Top = std::clamp(Region.Top, 0, Picture.height());
    R.Right = std::clamp(Region.Right, R.Left, Picture.width());
    R.Bottom = std::clamp(Region.Bottom, R.Top, Picture.height());
    return R;
}

namespace {

// Counts of colours in a table of open addressing: a picture's samples hold
// few colours, mostly the paper's, so a flat table beats a node per colour.
class TColorCounts
{
public:
    void Add(QRgb Key, int N)
    {
        if (2 * (Used + 1) > Keys.size())
            Grow();
        const size_t Mask = Keys.size() - 1;
        for (size_t i = Slot(Key, Mask);; i = (i + 1) & Mask) {
            if (Keys[i] == Key) {
                Counts[i] += N;
                return;
            }
            if (Keys[i] == 0) {
                Keys[i] = Key;
                Counts[i] = N;
                ++Used;
                return;
            }
        }
    }
    // The most counted colour, the larger value among equals (as any order of
    // counting gives it); White when nothing was counted.
    QRgb Most(QRgb White) const
    {
        QRgb Best = White;
        int BestCount = -1;
        for (size_t i = 0; i < Keys.size(); ++i)
            if (Keys[i] != 0 && (Counts[i] > BestCount || (Counts[i] == BestCount && Keys[i] > Best))) {
                Best = Keys[i];
                BestCount = Counts[i];
            }
        return Best;
    }

private:
    static size_t Slot(QRgb Key, size_t Mask)
    {
        return size_t((uint64_t(Key) * 0x9E3779B97F4A7C15ull) >> 32) & Mask;
    }
    void Grow()
    {
        std::vector<QRgb> OldKeys(std::max<size_t>(1024, 2 * Keys.size()), 0);
        std::vector<int> OldCounts(OldKeys.size(), 0);
        OldKeys.swap(Keys);
        OldCounts.swap(Counts);
        Used = 0;
        for (size_t i = 0; i < OldKeys.size(); ++i)
            if (OldKeys[i] != 0)
                Add(OldKeys[i], OldCounts[i]);
    }

    // Keys are opaque colours, never 0: 0 marks a free slot.
    std::vector<QRgb> Keys;
    std::vector<int> Counts;
    size_t Used = 0;
};

} // namespace

QRgb BackgroundColor(const QImage& Prepared, const TRect& Region)
{
    const TRect R = ClipRegion(Prepared, Region);
    const int64_t Area = int64_t(R.Width()) * R.Height();
    if (Area <= 0)
        return qRgb(255, 255, 255);
    // About a quarter of a million samples tell the paper colour of any picture.
    const int Stride = std::max(1, int(std::sqrt(double(Area) / 250000.0)));
    TColorCounts Count;
    for (int y = R.Top; y < R.Bottom; y += Stride) {
        const QRgb* Row = reinterpret_cast<const QRgb*>(Prepared.constScanLine(y));
        // Runs of one colour (the paper, mostly) are counted at once.
        QRgb Last = 0;
        int Run = 0;
        for (int x = R.Left; x < R.Right; x += Stride) {
            const QRgb C = Row[x] | 0xFF000000u;
            if (C == Last) {
                ++Run;
                continue;
            }
            if (Run > 0)
                Count.Add(Last, Run);
            Last = C;
            Run = 1;
        }
        if (Run > 0)
            Count.Add(Last, Run);
    }
    return Count.Most(qRgb(255, 255, 255));
}

TPictureColors ReadPictureColors(const QImage& Prepared, const TRect& Region)
{
    TPictureColors Colors;
    Colors.Background = BackgroundColor(Prepared, Region);
    for (TColor C : DominantColors(Prepared, Colors.Background, 8, Region))
        Colors.Others.push_back(qRgb(ColorRed(C), ColorGreen(C), ColorBlue(C)));
    return Colors;
}

namespace {

// The colour of the drawing nearest to P: square rings around it until a
// pixel clearly off the paper turns up.
std::optional<QRgb> NearestInk(const QImage& Prepared, const TRect& R, TPointF P, QRgb Back)
{
    const TLab BackLab = ToLab(Back);
    const int Cx = std::clamp(int(std::lround(P.x)), R.Left, R.Right - 1);
    const int Cy = std::clamp(int(std::lround(P.y)), R.Top, R.Bottom - 1);
    const int Reach = std::max({ Cx - R.Left, R.Right - 1 - Cx, Cy - R.Top, R.Bottom - 1 - Cy });
    auto At = [&](int x, int y) -> std::optional<QRgb> {
        if (x < R.Left || y < R.Top || x >= R.Right || y >= R.Bottom)
            return std::nullopt;
        const QRgb C = reinterpret_cast<const QRgb*>(Prepared.constScanLine(y))[x] | 0xFF000000u;
        if (C == Back || LabDistance(ToLab(C), BackLab) < 10.0)
            return std::nullopt;
        return C;
    };
    for (int d = 0; d <= Reach; ++d) {
        // The strongest pixel of the first ring holding any: the line's
        // core rather than its faint edge.
        std::optional<QRgb> Best;
        double BestDistance = 0.0;
        auto Consider = [&](int x, int y) {
            if (const auto C = At(x, y))
                if (const double D = LabDistance(ToLab(*C), BackLab); !Best || D > BestDistance) {
                    Best = C;
                    BestDistance = D;
                }
        };
        for (int i = -d; i <= d; ++i) {
            Consider(Cx + i, Cy - d);
            Consider(Cx + i, Cy + d);
            Consider(Cx - d, Cy + i);
            Consider(Cx + d, Cy + i);
        }
        if (Best) {
            // Its neighbours within 2 may hold more of the colour.
            for (int y = -2; y <= 2; ++y)
                for (int x = -2; x <= 2; ++x)
                    Consider(Cx + x, Cy + y);
            return Best;
        }
    }
    return std::nullopt;
}

} // namespace

TColor InkFor(const QImage& Prepared, const TRect& Region, TColor Picked, const TPictureColors& Colors,
    const TPointF* Near)
{
    const TRect R = ClipRegion(Prepared, Region);
    if (R.Width() <= 0 || R.Height() <= 0)
        return Picked;
    const QRgb Back = Colors.Background | 0xFF000000u;
    QRgb P = qRgb(ColorRed(Picked), ColorGreen(Picked), ColorBlue(Picked));
    if (LabDistance(P, Back) < 10.0) {
        const std::optional<QRgb> Ink = Near ? NearestInk(Prepared, R, *Near, Back) : std::nullopt;
        if (!Ink)
            return Picked;
        P = *Ink;
    }
    const TLab PLab = ToLab(P);
    const TColor Found = TColor(P & 0xFFFFFFu);
    // The colour of the blend: the drawn colour P is the palest blend of.
    std::optional<QRgb> Ink;
    double Least = 6.0;
    for (QRgb O : Colors.Others) {
        if (LabDistance(PLab, ToLab(O)) < 15.0)
            return Found; // a colour the chart is drawn in
        const int tr = qRed(O) - qRed(Back), tg = qGreen(O) - qGreen(Back), tb = qBlue(O) - qBlue(Back);
        const int tt = tr * tr + tg * tg + tb * tb;
        if (tt < 64)
            continue;
        const int dr = qRed(P) - qRed(Back), dg = qGreen(P) - qGreen(Back), db = qBlue(P) - qBlue(Back);
        const double a = double(dr * tr + dg * tg + db * tb) / double(tt);
        if (a <= 0.0 || a > 0.85)
            continue;
        const double Residual
            = LabDistance(PLab, ToLab(qRed(Back) + a * tr, qGreen(Back) + a * tg, qBlue(Back) + a * tb));
        if (Residual < Least) {
            Ink = O;
            Least = Residual;
        }
    }
    if (!Ink)
        return Found;
    // A pale colour drawn in its own right (a light line beside a dark one of
    // the same hue) fills many pixels with that very colour; an edge's blends
    // spread over every shade between the paper and the line.
    const int64_t Area = int64_t(R.Width()) * R.Height();
    const int Stride = std::max(1, int(std::sqrt(double(Area) / 250000.0)));
    int64_t Same = 0, Full = 0;
    auto Close = [](QRgb A, QRgb B, int Within) {
        const int dr = qRed(A) - qRed(B), dg = qGreen(A) - qGreen(B), db = qBlue(A) - qBlue(B);
        return dr * dr + dg * dg + db * db <= Within * Within;
    };
    for (int y = R.Top; y < R.Bottom; y += Stride) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Prepared.constScanLine(y));
        for (int x = R.Left; x < R.Right; x += Stride) {
            Same += Close(Line[x], P, 6);
            Full += Close(Line[x], *Ink, 24);
        }
    }
    if (Same >= std::max<int64_t>(8, Full / 3))
        return Found;
    return TColor(*Ink & 0xFFFFFFu);
}

TLab ToLab(QRgb Color)
{
    const auto& T = LinearTable();
    return LinearToLab(T[size_t(qRed(Color))], T[size_t(qGreen(Color))], T[size_t(qBlue(Color))]);
}

TLab ToLab(double R, double G, double B)
{
    return LinearToLab(ToLinear(R), ToLinear(G), ToLinear(B));
}

double LabDistance(const TLab& P, const TLab& Q)
{
    return std::sqrt((P.L - Q.L) * (P.L - Q.L) + (P.A - Q.A) * (P.A - Q.A) + (P.B - Q.B) * (P.B - Q.B));
}

double LabDistance(QRgb P, QRgb Q)
{
    return LabDistance(ToLab(P), ToLab(Q));
}

bool ParseColor(const QString& Text, TColor& Color)
{
    QString T = Text.trimmed();
    if (T.startsWith(QLatin1Char('#')))
        T.remove(0, 1);
    if (T.size() != 6)
        return false;
    bool Ok = false;
    const uint V = T.toUInt(&Ok, 16);
    if (!Ok)
        return false;
    Color = TColor(V);
    return true;
}

TColorMatch::TColorMatch(
    TColor Target, double ATolerance, QRgb Background, const std::vector<QRgb>& AOthers, int ACacheBits)
    : Line(qRgb(ColorRed(Target), ColorGreen(Target), ColorBlue(Target)))
    , Back(Background | 0xFF000000u)
    , Tolerance(std::max(0.0, ATolerance))
    , LineLab(ToLab(Line))
    , CacheBits(std::clamp(ACacheBits, 0, 20))
    , CacheKey(CacheBits > 0 ? size_t(1) << CacheBits : 0, 0)
    , CacheWeight(CacheKey.size(), 0.0f)
{
    for (QRgb C : AOthers) {
        // The target itself, or its blends with the paper, are no other
        // colour; a grey is, though pale target blends come near it.
        if (LabDistance(C, Line) < 15.0 || LabDistance(C, Back) < 3.0)
            continue;
        const double Residual = Blend(C, ToLab(C), Back).second;
        // A grey beside a coloured target is a colour of its own (a grid),
        // however near a pale blend of a dark target it comes: no blend of
        // the target with the paper is without the target's hue.
        const TLab CLab = ToLab(C), BackLab = ToLab(Back);
        const bool Neutral = std::hypot(CLab.A - BackLab.A, CLab.B - BackLab.B) < 2.5
            && std::hypot(LineLab.A - BackLab.A, LineLab.B - BackLab.B) > 20.0;
        if (Residual > Tolerance || (HueShare(C) < 0.25 && (Residual > 6.0 || Neutral)))
            Others.push_back(C | 0xFF000000u);
    }
}

float TColorMatch::Fraction(QRgb P, QRgb Behind) const
{
    const int tr = qRed(Line) - qRed(Behind), tg = qGreen(Line) - qGreen(Behind),
              tb = qBlue(Line) - qBlue(Behind);
    const int tt = tr * tr + tg * tg + tb * tb;
    if (tt < 64)
        return LabDistance(ToLab(P), LineLab) <= Tolerance ? 1.0f : 0.0f;
    const int dr = qRed(P) - qRed(Behind), dg = qGreen(P) - qGreen(Behind), db = qBlue(P) - qBlue(Behind);
    return std::clamp(float(dr * tr + dg * tg + db * tb) / float(tt), 0.0f, 1.0f);
}

std::pair<double, double> TColorMatch::Blend(QRgb P, const TLab& PLab, QRgb Behind) const
{
    const int tr = qRed(Line) - qRed(Behind), tg = qGreen(Line) - qGreen(Behind),
              tb = qBlue(Line) - qBlue(Behind);
    const int tt = tr * tr + tg * tg + tb * tb;
    if (tt < 64)
        // The target is nearly the colour behind it: no blend to measure.
        return { 1.0, LabDistance(PLab, LineLab) };
    const int dr = qRed(P) - qRed(Behind), dg = qGreen(P) - qGreen(Behind), db = qBlue(P) - qBlue(Behind);
    const double a = std::clamp(double(dr * tr + dg * tg + db * tb) / double(tt), 0.0, 1.0);
    const TLab Mix = ToLab(qRed(Behind) + a * tr, qGreen(Behind) + a * tg, qBlue(Behind) + a * tb);
    const TLab BackLab = ToLab(Behind);
    // JPEG keeps colour at half the resolution of brightness, so a thin line
    // comes out paler than the blend its brightness tells: a shortfall of
    // colour in the line's own hue counts for less than any other difference.
    const double ua = Mix.A - BackLab.A, ub = Mix.B - BackLab.B, un = std::hypot(ua, ub);
    const double dL = PLab.L - Mix.L, da = PLab.A - Mix.A, db2 = PLab.B - Mix.B;
    if (un < 1.0)
        return { a, std::sqrt(dL * dL + da * da + db2 * db2) };
    const double Along = (da * ua + db2 * ub) / un;
    const double Across = (-da * ub + db2 * ua) / un;
    // Forgiven down to a third of the colour the blend should hold; a
    // neutral grey is no pale version of a coloured line.
    const double Forgiven = std::max(Along, -PaleShare * un);
    const double Counted = PaleWeight * Forgiven + (Along - Forgiven);
    return { a, std::sqrt(dL * dL + Counted * Counted + Across * Across) };
}

double TColorMatch::HueShare(QRgb P) const
{
    const TLab PLab = ToLab(P), BackLab = ToLab(Back);
    const double ua = LineLab.A - BackLab.A, ub = LineLab.B - BackLab.B, un2 = ua * ua + ub * ub;
    if (un2 < 1.0)
        return 1.0;
    // How much of the target's colourfulness P holds for its blend fraction.
    const double a = std::max(0.05, double(Fraction(P, Back)));
    return ((PLab.A - BackLab.A) * ua + (PLab.B - BackLab.B) * ub) / un2 / a;
}

float TColorMatch::Compute(QRgb P, QRgb Behind, bool WithOthers) const
{
    const TLab PLab = ToLab(P);
    auto [a, Residual] = Blend(P, PLab, Behind);
    if (WithOthers)
        for (QRgb O : Others) {
            // The likeliest story for the pixel wins: a grid line pixel is
            // all grid, not a faint blend of the target with the paper.
            const auto [b, R] = Blend(P, PLab, O);
            if (R < Residual) {
                a = b;
                Residual = R;
            }
        }
    return Residual <= Tolerance ? float(a) : 0.0f;
}

float TColorMatch::Weight(QRgb P, QRgb Behind) const
{
    if (((Behind ^ Back) & 0xFFFFFFu) == 0)
        return Weight(P);
    return Compute(P, Behind, true);
}

float TColorMatch::Weight(QRgb P) const
{
    if (((P ^ Back) & 0xFFFFFFu) == 0)
        return Line == Back ? 1.0f : 0.0f;
    if (CacheBits == 0)
        return Compute(P, Back, true);
    const uint32_t Slot = CacheSlot(P, CacheBits);
    const uint32_t Key = (P & 0xFFFFFFu) + 1;
    if (CacheKey[Slot] == Key)
        return CacheWeight[Slot];
    const float W = Compute(P, Back, true);
    CacheKey[Slot] = Key;
    CacheWeight[Slot] = W;
    return W;
}

bool TColorMatch::IsSeed(QRgb P) const
{
    if (((P ^ Back) & 0xFFFFFFu) == 0 && Line != Back)
        return false;
    // Far less of the target than a seed holds, against any colour behind it.
    if (Fraction(P, Back) < 0.5f * SeedWeight)
        return false;
    return Weight(P) >= SeedWeight;
}

TColorMatch MatchOnPicture(
    const QImage& Prepared, const TRect& Region, TColor Target, double Tolerance, int CacheBits)
{
    return MatchOnPicture(ReadPictureColors(Prepared, Region), Target, Tolerance, CacheBits);
}

TColorMatch MatchOnPicture(const TPictureColors& Colors, TColor Target, double Tolerance, int CacheBits)
{
    return TColorMatch(Target, Tolerance, Colors.Background, Colors.Others, CacheBits);
}

} // namespace Extract
