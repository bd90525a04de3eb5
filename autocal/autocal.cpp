#include "autocal/autocal.h"

#include "autocal/labelreader.h"
#include "autocal/labeltext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <sstream>

namespace {

constexpr double Pi = 3.14159265358979323846;

// ---- The picture as grey levels and a mask of dark, uncoloured ink ------

struct TRaster
{
    int W = 0, H = 0;
    int Background = 255; // the commonest grey
    std::vector<uint8_t> Lum;
    std::vector<uint8_t> Ink; // text and axis lines: dark and not coloured
    std::vector<uint8_t> Paint; // anything off the background: ink, curves, bands
    uint8_t LumAt(int x, int y) const { return Lum[size_t(y) * size_t(W) + size_t(x)]; }
    bool InkAt(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < W && y < H && Ink[size_t(y) * size_t(W) + size_t(x)];
    }
};

TRaster MakeRaster(const QImage& Picture)
{
    const QImage Img = Picture.convertToFormat(QImage::Format_RGB32);
    TRaster R;
    R.W = Img.width();
    R.H = Img.height();
    R.Lum.resize(size_t(R.W) * size_t(R.H));
    R.Ink.resize(R.Lum.size());
    R.Paint.resize(R.Lum.size());
    std::vector<uint8_t> Chroma(R.Lum.size());
    std::vector<int> Histogram(256, 0);
    for (int y = 0; y < R.H; ++y) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Img.constScanLine(y));
        for (int x = 0; x < R.W; ++x) {
            const int r = qRed(Line[x]), g = qGreen(Line[x]), b = qBlue(Line[x]);
            const int L = (299 * r + 587 * g + 114 * b) / 1000;
            const size_t i = size_t(y) * size_t(R.W) + size_t(x);
            R.Lum[i] = uint8_t(L);
            Chroma[i] = uint8_t(std::max({ r, g, b }) - std::min({ r, g, b }));
            ++Histogram[size_t(L)];
        }
    }
    // Axes are often grey on white, text black; both stand off the commonest
    // (background) grey. Curves and coloured backgrounds are seldom grey.
    const int Background = int(std::max_element(Histogram.begin(), Histogram.end()) - Histogram.begin());
    const int Dark = std::min(Background - 40, 215);
    R.Background = Background;
    for (size_t i = 0; i < R.Lum.size(); ++i) {
        R.Ink[i] = R.Lum[i] < Dark && Chroma[i] < 90;
        R.Paint[i] = R.Lum[i] < Dark || Chroma[i] >= 90;
    }
    return R;
}

// ---- Long straight lines near horizontal or near vertical ---------------

// minor = A + B * major; major is x for a horizontal line, y for a vertical one.
struct TLine
{
    bool Vertical = false;
    double A = 0, B = 0;
    double Lo = 0, Hi = 0; // major extent
    double Thick = 1;
    double Length() const { return Hi - Lo; }
    double MinorAt(double Major) const { return A + B * Major; }
    TPointF At(double Major) const
    {
        return Vertical ? TPointF { MinorAt(Major), Major } : TPointF { Major, MinorAt(Major) };
    }
};

bool InkMM(const TRaster& R, bool Vertical, int Major, int Minor)
{
    return Vertical ? R.InkAt(Minor, Major) : R.InkAt(Major, Minor);
}

std::vector<TLine> HoughCandidates(const TRaster& R, bool Vertical, int MinLen)
{
    const int NMajor = Vertical ? R.H : R.W;
    const int NMinor = Vertical ? R.W : R.H;
    constexpr double MaxDeg = 15.0, StepDeg = 0.25;
    const int NAngles = int(2 * MaxDeg / StepDeg) + 1;
    const int Margin = int(std::ceil(NMajor * std::tan(MaxDeg * Pi / 180.0))) + 2;
    const int NBins = NMinor + 2 * Margin;
    std::vector<double> Slopes(static_cast<size_t>(NAngles));
    for (int a = 0; a < NAngles; ++a)
        Slopes[size_t(a)] = std::tan((-MaxDeg + a * StepDeg) * Pi / 180.0);
    std::vector<uint16_t> Acc(size_t(NAngles) * size_t(NBins), 0);
    for (int y = 0; y < R.H; ++y)
        for (int x = 0; x < R.W; ++x) {
            if (!R.Ink[size_t(y) * size_t(R.W) + size_t(x)])
                continue;
            const int Major = Vertical ? y : x, Minor = Vertical ? x : y;
            // Only pixels that continue along the direction vote: text strokes seldom do for long.
            if (!InkMM(R, Vertical, Major - 1, Minor) && !InkMM(R, Vertical, Major + 1, Minor))
                continue;
            for (int a = 0; a < NAngles; ++a) {
                const int Bin = int(std::lround(Minor - Slopes[size_t(a)] * Major)) + Margin;
                uint16_t& C = Acc[size_t(a) * size_t(NBins) + size_t(Bin)];
                if (C < 65535)
                    ++C;
            }
        }
    struct TPeak
    {
        int Count, Angle, Bin;
    };
    std::vector<TPeak> Peaks;
    for (int a = 0; a < NAngles; ++a)
        for (int b = 0; b < NBins; ++b) {
            const int C = Acc[size_t(a) * size_t(NBins) + size_t(b)];
            if (C >= MinLen)
                Peaks.push_back({ C, a, b });
        }
    std::sort(Peaks.begin(), Peaks.end(), [](const TPeak& P, const TPeak& Q) { return P.Count > Q.Count; });
    std::vector<TLine> Out;
    const double Mid = NMajor / 2.0;
    for (const TPeak& P : Peaks) {
        TLine L;
        L.Vertical = Vertical;
        L.B = Slopes[size_t(P.Angle)];
        L.A = P.Bin - Margin;
        bool Near = false;
        for (const TLine& O : Out)
            Near = Near || (std::fabs(O.MinorAt(Mid) - L.MinorAt(Mid)) < 4 && std::fabs(O.B - L.B) < 0.05);
        if (Near)
            continue;
        L.Lo = 0;
        L.Hi = NMajor - 1;
        Out.push_back(L);
        if (Out.size() >= 40)
            break;
    }
    return Out;
}

// The candidate fitted to the centre of its stroke, cut to its longest
// unbroken stretch between From and To; nothing when that stretch is short.
std::optional<TLine> Refine(const TRaster& R, TLine L, int MinLen, int From, int To)
{
    const int NMajor = L.Vertical ? R.H : R.W;
    for (int Round = 0; Round < 2; ++Round) {
        const int Win = Round == 0 ? 3 : 2;
        std::vector<double> Centre(size_t(NMajor), 0.0);
        std::vector<int> Count(size_t(NMajor), 0);
        for (int m = 0; m < NMajor; ++m) {
            const double E = L.MinorAt(m);
            const int E0 = int(std::lround(E));
            double Sum = 0;
            int N = 0;
            for (int k = E0 - Win; k <= E0 + Win; ++k)
                if (InkMM(R, L.Vertical, m, k)) {
                    Sum += k;
                    ++N;
                }
            Count[size_t(m)] = N;
            Centre[size_t(m)] = N ? Sum / N : 0.0;
        }
        // Longest stretch with gaps of at most 3; a curve painted over the line is no gap.
        int BestLo = 0, BestHi = -1, Lo = -1, LastInk = -100;
        for (int m = From; m <= To; ++m) {
            if (!Count[size_t(m)]) {
                const int E0 = int(std::lround(L.MinorAt(m)));
                const int x = L.Vertical ? E0 : m, y = L.Vertical ? m : E0;
                if (x >= 0 && y >= 0 && x < R.W && y < R.H && R.Paint[size_t(y) * size_t(R.W) + size_t(x)]
                    && m - LastInk <= 1)
                    LastInk = m;
                continue;
            }
            if (m - LastInk > 4)
                Lo = m;
            LastInk = m;
            if (m - Lo > BestHi - BestLo)
                BestLo = Lo, BestHi = m;
        }
        if (BestHi - BestLo < MinLen)
            return std::nullopt;
        std::vector<int> Counts;
        int Support = 0;
        for (int m = BestLo; m <= BestHi; ++m)
            if (Count[size_t(m)]) {
                Counts.push_back(Count[size_t(m)]);
                ++Support;
            }
        if (Support < 0.8 * (BestHi - BestLo))
            return std::nullopt;
        std::nth_element(Counts.begin(), Counts.begin() + long(Counts.size() / 2), Counts.end());
        const int Thick = Counts[Counts.size() / 2];
        // Where ticks, grid lines or text cross, the stroke is thicker: left out.
        double Sm = 0, Sc = 0, Smm = 0, Smc = 0;
        int N = 0;
        for (int m = BestLo; m <= BestHi; ++m) {
            if (!Count[size_t(m)] || Count[size_t(m)] > Thick)
                continue;
            Sm += m;
            Sc += Centre[size_t(m)];
            Smm += double(m) * m;
            Smc += double(m) * Centre[size_t(m)];
            ++N;
        }
        const double D = N * Smm - Sm * Sm;
        if (N < MinLen / 2 || D <= 0)
            return std::nullopt;
        L.B = (N * Smc - Sm * Sc) / D;
        L.A = (Sc - L.B * Sm) / N;
        L.Lo = BestLo;
        L.Hi = BestHi;
        L.Thick = Thick;
    }
    return L;
}

// Every stretch of the candidate long enough to be an axis: the panels of a
// figure side by side put their axes on one line, each its own segment.
void RefineAll(const TRaster& R, const TLine& L, int MinLen, int From, int To, std::vector<TLine>& Out)
{
    if (To - From < MinLen)
        return;
    const std::optional<TLine> Found = Refine(R, L, MinLen, From, To);
    if (!Found)
        return;
    Out.push_back(*Found);
    RefineAll(R, L, MinLen, From, int(Found->Lo) - 5, Out);
    RefineAll(R, L, MinLen, int(Found->Hi) + 5, To, Out);
}

std::vector<TLine> FindLines(const TRaster& R, bool Vertical)
{
    const int NMajor = Vertical ? R.H : R.W;
    const int MinLen = std::max(40, int(0.15 * NMajor));
    std::vector<TLine> Out;
    std::vector<TLine> Stretches;
    for (const TLine& C : HoughCandidates(R, Vertical, MinLen))
        RefineAll(R, C, MinLen, 0, NMajor - 1, Stretches);
    for (const TLine& Line : Stretches) {
        const TLine* L = &Line;
        bool Dup = false;
        for (TLine& O : Out) {
            const double Mid = (std::max(O.Lo, L->Lo) + std::min(O.Hi, L->Hi)) / 2;
            if (std::fabs(O.MinorAt(Mid) - L->MinorAt(Mid)) < 3
                && std::min(O.Hi, L->Hi) > std::max(O.Lo, L->Lo)) {
                if (L->Length() > O.Length())
                    O = *L;
                Dup = true;
            }
        }
        if (!Dup)
            Out.push_back(*L);
    }
    return Out;
}

// ---- Text: the mask without lines and tick strokes, in glyphs and words --

// Clears the line's stroke and the thin strokes that leave it at right
// angles (ticks, the stubs of grid lines), so labels touching them come free.
void EraseLine(const TRaster& R, std::vector<uint8_t>& Text, const TLine& L)
{
    const double Half = L.Thick / 2.0 + 1.0;
    auto Clear = [&](int Major, int Minor) {
        const int x = L.Vertical ? Minor : Major, y = L.Vertical ? Major : Minor;
        if (x >= 0 && y >= 0 && x < R.W && y < R.H)
            Text[size_t(y) * size_t(R.W) + size_t(x)] = 0;
    };
    auto RunAlong = [&](int Major, int Minor) {
        int N = 1;
        for (int d = 1; d <= 5 && InkMM(R, L.Vertical, Major - d, Minor); ++d)
            ++N;
        for (int d = 1; d <= 5 && InkMM(R, L.Vertical, Major + d, Minor); ++d)
            ++N;
        return N;
    };
    for (int m = int(L.Lo) - 1; m <= int(L.Hi) + 1; ++m) {
        const double C = L.MinorAt(m);
        for (int k = int(std::floor(C - Half)); k <= int(std::ceil(C + Half)); ++k)
            Clear(m, k);
        for (int Side : { -1, 1 }) {
            const int Start = Side > 0 ? int(std::ceil(C + Half)) + 1 : int(std::floor(C - Half)) - 1;
            for (int k = 0; k < 20; ++k) {
                const int Minor = Start + Side * k;
                if (!InkMM(R, L.Vertical, m, Minor) || RunAlong(m, Minor) > 4)
                    break;
                Clear(m, Minor);
            }
        }
    }
}

struct TBox
{
    int X0 = 0, Y0 = 0, X1 = -1, Y1 = -1; // inclusive
    int W() const { return X1 - X0 + 1; }
    int H() const { return Y1 - Y0 + 1; }
    double Cx() const { return (X0 + X1) / 2.0; }
    double Cy() const { return (Y0 + Y1) / 2.0; }
    void Add(int x, int y)
    {
        if (X1 < X0) {
            X0 = X1 = x;
            Y0 = Y1 = y;
            return;
        }
        X0 = std::min(X0, x), X1 = std::max(X1, x), Y0 = std::min(Y0, y), Y1 = std::max(Y1, y);
    }
    void Add(const TBox& B)
    {
        Add(B.X0, B.Y0);
        Add(B.X1, B.Y1);
    }
};

struct TGlyph
{
    TBox Box;
    int Area = 0;
    int Id = 0; // in the component map
};

struct TWord
{
    TBox Box;
    std::vector<int> Glyphs; // indices into the glyph list, left to right
    int MainH = 0;
};

constexpr int MaxBlobs = 200000;

std::vector<TGlyph> FindGlyphs(
    const TRaster& R, const std::vector<uint8_t>& Text, std::vector<int32_t>& Map, int& Blobs, bool& LimitHit)
{
    Map.assign(Text.size(), -1);
    std::vector<TGlyph> Out;
    std::vector<int> Stack;
    Blobs = 0;
    for (int y = 0; y < R.H; ++y)
        for (int x = 0; x < R.W; ++x) {
            const size_t i0 = size_t(y) * size_t(R.W) + size_t(x);
            if (!Text[i0] || Map[i0] >= 0)
                continue;
            if (Blobs >= MaxBlobs) {
                LimitHit = true;
                return Out;
            }
            const int Id = Blobs++;
            TGlyph G;
            G.Id = Id;
            Stack.assign(1, int(i0));
            Map[i0] = Id;
            while (!Stack.empty()) {
                const int i = Stack.back();
                Stack.pop_back();
                const int px = i % R.W, py = i / R.W;
                G.Box.Add(px, py);
                ++G.Area;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= R.W || qy >= R.H)
                            continue;
                        const size_t j = size_t(qy) * size_t(R.W) + size_t(qx);
                        if (Text[j] && Map[j] < 0) {
                            Map[j] = Id;
                            Stack.push_back(int(j));
                        }
                    }
            }
            if (G.Box.H() <= 80 && G.Box.W() <= 120)
                Out.push_back(G);
        }
    return Out;
}

int Find(std::vector<int>& Parent, int i)
{
    while (Parent[size_t(i)] != i)
        i = Parent[size_t(i)] = Parent[size_t(Parent[size_t(i)])];
    return i;
}

// Glyphs side by side on one line, close as letters of a number are.
std::vector<TWord> FindWords(const std::vector<TGlyph>& G)
{
    std::vector<int> Order(G.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::sort(
        Order.begin(), Order.end(), [&](int a, int b) { return G[size_t(a)].Box.X0 < G[size_t(b)].Box.X0; });
    std::vector<int> Parent(G.size());
    std::iota(Parent.begin(), Parent.end(), 0);
    for (size_t oi = 0; oi < Order.size(); ++oi) {
        const TBox& A = G[size_t(Order[oi])].Box;
        for (size_t oj = oi + 1; oj < Order.size(); ++oj) {
            const TBox& B = G[size_t(Order[oj])].Box;
            const int Big = std::max(A.H(), B.H()), Small = std::min(A.H(), B.H());
            if (B.X0 > A.X1 + std::max(4, int(0.7 * std::max(A.H(), 8))) + 1)
                break;
            const int Gap = std::max(B.X0, A.X0) - std::min(B.X1, A.X1) - 1;
            if (Gap > std::max(3, int(0.6 * Big)))
                continue;
            const int Overlap = std::min(A.Y1, B.Y1) - std::max(A.Y0, B.Y0) + 1;
            const TBox& Tall = A.H() >= B.H() ? A : B;
            const TBox& Short = A.H() >= B.H() ? B : A;
            // Points, commas and signs are small but sit within the line.
            const bool Within
                = Short.Cy() >= Tall.Y0 - 0.3 * Tall.H() && Short.Cy() <= Tall.Y1 + 0.3 * Tall.H();
            const bool Tiny = Short.H() <= 0.45 * Tall.H() && Short.W() <= 0.9 * Tall.H() + 1;
            if ((Overlap >= 0.3 * Small && Big <= 3 * Small) || (Tiny && Within))
                Parent[size_t(Find(Parent, Order[oi]))] = Find(Parent, Order[oj]);
        }
    }
    std::vector<int> WordOf(G.size(), -1);
    std::vector<TWord> Words;
    for (int i : Order) {
        const int Root = Find(Parent, i);
        if (WordOf[size_t(Root)] < 0) {
            WordOf[size_t(Root)] = int(Words.size());
            Words.emplace_back();
        }
        TWord& W = Words[size_t(WordOf[size_t(Root)])];
        W.Glyphs.push_back(i);
        W.Box.Add(G[size_t(i)].Box);
        W.MainH = std::max(W.MainH, G[size_t(i)].Box.H());
    }
    return Words;
}

// A tick label is a short run of glyphs.
std::vector<TWord> TickLabelWords(std::vector<TWord> Words)
{
    std::erase_if(Words,
        [](const TWord& W) { return W.Glyphs.size() > 14 || W.MainH < 5 || W.Box.W() > 16 * W.MainH; });
    return Words;
}

// ---- Lines with a row (or column) of words along their outer side -------

struct TCandidate
{
    TLine Line;
    std::vector<int> Words;
    int Score = 0;
};

std::vector<TCandidate> AxisCandidates(
    const std::vector<TLine>& Lines, const std::vector<TWord>& Words, bool Vertical)
{
    std::vector<TCandidate> Out;
    for (const TLine& L : Lines) {
        TCandidate C { L, {}, 0 };
        struct THit
        {
            int Word;
            double Gap;
        };
        std::vector<THit> Hits;
        const double Slack = 0.05 * L.Length() + 20;
        for (size_t w = 0; w < Words.size(); ++w) {
            const TWord& W = Words[w];
            const double Along = Vertical ? W.Box.Cy() : W.Box.Cx();
            if (Along < L.Lo - Slack || Along > L.Hi + Slack)
                continue;
            // X labels below the line, Y labels left of it.
            const double Gap = Vertical ? L.MinorAt(Along) - W.Box.X1 : W.Box.Y0 - L.MinorAt(Along);
            if (Gap >= -1 && Gap <= 2.5 * W.MainH + 14)
                Hits.push_back({ int(w), Gap });
        }
        std::sort(Hits.begin(), Hits.end(), [](const THit& a, const THit& b) { return a.Gap < b.Gap; });
        std::vector<TBox> Taken;
        for (const THit& H : Hits) {
            const TBox& B = Words[size_t(H.Word)].Box;
            bool Clash = false;
            for (const TBox& T : Taken)
                Clash = Clash
                    || (Vertical ? (B.Y0 <= T.Y1 + 1 && B.Y1 >= T.Y0 - 1)
                                 : (B.X0 <= T.X1 + 1 && B.X1 >= T.X0 - 1));
            if (Clash)
                continue;
            Taken.push_back(B);
            C.Words.push_back(H.Word);
        }
        if (!Vertical && !C.Words.empty()) {
            // Labels of an X axis share one row.
            std::vector<double> Gaps;
            for (int w : C.Words)
                Gaps.push_back(Words[size_t(w)].Box.Cy() - L.MinorAt(Words[size_t(w)].Box.Cx()));
            std::vector<double> S = Gaps;
            std::nth_element(S.begin(), S.begin() + long(S.size() / 2), S.end());
            const double Med = S[S.size() / 2];
            std::vector<int> Kept;
            for (size_t i = 0; i < C.Words.size(); ++i)
                if (std::fabs(Gaps[i] - Med) <= 0.6 * Words[size_t(C.Words[i])].MainH + 2)
                    Kept.push_back(C.Words[i]);
            C.Words = Kept;
        }
        C.Score = int(C.Words.size());
        if (C.Score >= 2)
            Out.push_back(C);
    }
    // Most labels first; then the lowest X axis, the leftmost Y axis (a frame's other sides come later).
    std::sort(Out.begin(), Out.end(), [&](const TCandidate& a, const TCandidate& b) {
        if (a.Score != b.Score)
            return a.Score > b.Score;
        const double Ma = a.Line.MinorAt((a.Line.Lo + a.Line.Hi) / 2),
                     Mb = b.Line.MinorAt((b.Line.Lo + b.Line.Hi) / 2);
        return Vertical ? Ma < Mb : Ma > Mb;
    });
    return Out;
}

// ---- Reading one label --------------------------------------------------

struct TReadLabel
{
    std::string Text;
    std::optional<double> Value;
};

// The glyphs' own grey levels (anti-aliasing helps small print), everything
// else in their box white, scaled to the size Tesseract reads best.
QImage CutOut(const TRaster& R, const std::vector<TGlyph>& G, const std::vector<int>& Which,
    const std::vector<int32_t>& Map, int MainH)
{
    TBox B;
    for (int i : Which)
        B.Add(G[size_t(i)].Box);
    B.X0 = std::max(0, B.X0 - 1), B.Y0 = std::max(0, B.Y0 - 1);
    B.X1 = std::min(R.W - 1, B.X1 + 1), B.Y1 = std::min(R.H - 1, B.Y1 + 1);
    std::vector<int32_t> Ids;
    for (int i : Which)
        Ids.push_back(G[size_t(i)].Id);
    auto Mine = [&](size_t p) { return std::find(Ids.begin(), Ids.end(), Map[p]) != Ids.end(); };
    auto NearMine = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int qx = x + dx, qy = y + dy;
                if (qx >= 0 && qy >= 0 && qx < R.W && qy < R.H && Mine(size_t(qy) * size_t(R.W) + size_t(qx)))
                    return true;
            }
        return false;
    };
    int Lo = 255;
    QImage Img(B.W(), B.H(), QImage::Format_Grayscale8);
    for (int y = B.Y0; y <= B.Y1; ++y)
        for (int x = B.X0; x <= B.X1; ++x) {
            const size_t p = size_t(y) * size_t(R.W) + size_t(x);
            int V = 255;
            if (Mine(p)) {
                V = R.Lum[p];
                Lo = std::min(Lo, V);
            } else if (!R.Ink[p] && NearMine(x, y)) {
                V = R.Lum[p]; // the soft edge of a glyph
            }
            Img.scanLine(y - B.Y0)[x - B.X0] = uint8_t(V);
        }
    // Stretched so the ink is black and the background (white, grey or tinted) white.
    const int Span = std::max(1, R.Background - 10 - Lo);
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            uchar& V = Img.scanLine(y)[x];
            V = uchar(std::clamp((int(V) - Lo) * 255 / Span, 0, 255));
        }
    const double Scale = std::clamp(32.0 / std::max(1, MainH), 1.0, 8.0);
    const QImage Scaled = Img.scaled(std::max(1, int(std::lround(B.W() * Scale))),
        std::max(1, int(std::lround(B.H() * Scale))), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int Pad = 16;
    QImage Out(Scaled.width() + 2 * Pad, Scaled.height() + 2 * Pad, QImage::Format_Grayscale8);
    Out.fill(255);
    for (int y = 0; y < Scaled.height(); ++y)
        std::copy_n(Scaled.constScanLine(y), Scaled.width(), Out.scanLine(y + Pad) + Pad);
    return Out;
}

std::string Digits(const std::string& S)
{
    std::string D;
    for (char c : S)
        if (c >= '0' && c <= '9')
            D += c;
    return D;
}

TReadLabel ReadWord(TLabelReader& Reader, const TRaster& R, const std::vector<TGlyph>& G, const TWord& Word,
    const std::vector<int32_t>& Map)
{
    // The main line: glyphs of nearly full height; its baseline their lowest bottom.
    int MainH = 0;
    for (int i : Word.Glyphs)
        MainH = std::max(MainH, G[size_t(i)].Box.H());
    int Base = 0;
    for (int i : Word.Glyphs)
        if (G[size_t(i)].Box.H() >= 0.65 * MainH)
            Base = std::max(Base, G[size_t(i)].Box.Y1);
    std::vector<int> Main, Raised;
    int LastMain = -1;
    for (size_t k = 0; k < Word.Glyphs.size(); ++k) {
        const TBox& B = G[size_t(Word.Glyphs[k])].Box;
        if (B.H() >= 0.65 * MainH && B.Y1 >= Base - 0.15 * MainH)
            LastMain = int(k);
    }
    // A raised, smaller tail after the last full glyph is an exponent (10², 10⁻³).
    bool TailRaised = LastMain >= 0 && LastMain + 1 < int(Word.Glyphs.size());
    bool TailHasDigit = false;
    for (size_t k = size_t(LastMain + 1); TailRaised && k < Word.Glyphs.size(); ++k) {
        const TBox& B = G[size_t(Word.Glyphs[k])].Box;
        TailRaised = B.Y1 < Base - 0.3 * MainH;
        TailHasDigit = TailHasDigit || B.H() >= 0.3 * MainH;
    }
    TailRaised = TailRaised && TailHasDigit;
    for (size_t k = 0; k < Word.Glyphs.size(); ++k)
        (TailRaised && int(k) > LastMain ? Raised : Main).push_back(Word.Glyphs[k]);
    if (Main.empty())
        return {};
    int RaisedH = 0;
    for (int i : Raised)
        RaisedH = std::max(RaisedH, G[size_t(i)].Box.H());

    // Points and minus signs by their shape, for where OCR loses them.
    int Dot = -1, Dots = 0, Minus = -1, Full = 0;
    for (size_t k = 0; k < Main.size(); ++k) {
        const TBox& B = G[size_t(Main[k])].Box;
        if (B.H() <= 0.3 * MainH && B.W() <= 0.4 * MainH + 1 && B.Y1 >= Base - 0.15 * MainH) {
            Dot = int(k);
            ++Dots;
        } else if (k == 0 && B.W() >= 1.5 * B.H() && B.H() <= 0.3 * MainH && B.Y1 < Base - 0.15 * MainH) {
            Minus = 0;
        } else {
            ++Full;
        }
    }
    const bool One = Main.size() == 1 && Raised.empty();
    std::string Text = Reader.Read(CutOut(R, G, Main, Map, MainH), One);
    if (One && Digits(Text).empty())
        Text = Reader.Read(CutOut(R, G, Main, Map, MainH), false);
    std::string Clean;
    for (char c : Text)
        if (c != ' ' && c != '\n')
            Clean += c;
    if (Minus == 0 && (Clean.empty() || Clean.front() != '-'))
        Clean.insert(Clean.begin(), '-');
    // "0.5" read as "05": put the point back where the glyphs have it.
    if (Dots == 1 && Clean.find('.') == std::string::npos && Clean.find(',') == std::string::npos) {
        const std::string D = Digits(Clean);
        const bool Plain = D.size() + (Clean.front() == '-' ? 1 : 0) == Clean.size();
        if (Plain && int(D.size()) == Full) {
            int Before = 0;
            for (int k = 0; k < Dot; ++k)
                Before += k != Minus;
            Clean.insert(size_t(Before + (Clean.front() == '-' ? 1 : 0)), ".");
        }
    }
    TReadLabel Out;
    Out.Text = Clean;
    if (!Raised.empty()) {
        std::string Exp;
        for (char c : Reader.Read(CutOut(R, G, Raised, Map, RaisedH), Raised.size() == 1))
            if (c != ' ' && c != '\n')
                Exp += c;
        Out.Text += "^" + Exp;
        Out.Value = LabelValue(Clean, Exp);
    } else {
        Out.Value = LabelValue(Clean);
    }
    return Out;
}

// ---- A panel's title -----------------------------------------------------

// The frame's extent: from its corner along both axis lines.
void FrameBox(const TAutoFrame& F, double& L, double& T, double& R, double& B)
{
    L = std::min({ F.Corner.x, F.X.From.x, F.X.To.x });
    R = std::max({ F.Corner.x, F.X.From.x, F.X.To.x });
    T = std::min({ F.Corner.y, F.Y.From.y, F.Y.To.y });
    B = std::max({ F.Corner.y, F.Y.From.y, F.Y.To.y });
}

// The line of text printed right above the panel ("(a)", "(b) Growth"),
// read as a whole; empty when there is none. Like a vector figure's title:
// the nearest line over the panel, at most about a line's height above its
// top, and no line that runs on from the text under another panel (its tick
// labels, then its axis title).
std::string ReadTitle(TLabelReader& Reader, const TRaster& R, const std::vector<TGlyph>& Glyphs,
    const std::vector<TWord>& Words, const std::vector<int32_t>& Map, const TAutoFrame& F,
    const std::vector<const TAutoFrame*>& Panels)
{
    double L, T, Rt, B;
    FrameBox(F, L, T, Rt, B);
    const TWord* Lowest = nullptr;
    for (const TWord& W : Words) {
        const double Gap = T - W.Box.Y1;
        if (W.MainH < 5 || Gap < 1 || Gap > 1.5 * W.MainH + 6 || W.Box.Cx() < L || W.Box.Cx() > Rt)
            continue;
        if (!Lowest || W.Box.Y1 > Lowest->Box.Y1)
            Lowest = &W;
    }
    if (!Lowest)
        return {};
    // The whole line: words over the panel beside the lowest one.
    std::vector<const TWord*> Line;
    TBox Box;
    for (const TWord& W : Words)
        if (W.Box.Cy() >= Lowest->Box.Y0 && W.Box.Cy() <= Lowest->Box.Y1 && W.Box.X1 >= L - 2 * Lowest->MainH
            && W.Box.X0 <= Rt && T - W.Box.Y1 >= 1) {
            Line.push_back(&W);
            Box.Add(W.Box);
        }
    for (const TAutoFrame* G : Panels) {
        if (G == &F)
            continue;
        double GL, GT, GR, GB;
        FrameBox(*G, GL, GT, GR, GB);
        if (GB > Box.Y0 || GR < Box.X0 || GL > Box.X1)
            continue;
        // Down from that panel's X axis, line after line.
        double Reach = GB;
        for (bool Grew = true; Grew;) {
            Grew = false;
            for (const TWord& W : Words)
                if (W.Box.Y0 > Reach - 0.5 && W.Box.Y0 <= Reach + 1.2 * W.MainH + 6 && W.Box.Y1 > Reach
                    && W.Box.X1 >= GL - 20 && W.Box.X0 <= GR + 20) {
                    Reach = W.Box.Y1;
                    Grew = true;
                }
        }
        if (Reach >= Box.Y1)
            return {};
    }
    std::sort(Line.begin(), Line.end(), [](const TWord* a, const TWord* b) { return a->Box.X0 < b->Box.X0; });
    std::vector<int> All;
    int MainH = 0;
    for (const TWord* W : Line) {
        All.insert(All.end(), W->Glyphs.begin(), W->Glyphs.end());
        MainH = std::max(MainH, W->MainH);
    }
    std::string Text = Reader.ReadText(CutOut(R, Glyphs, All, Map, MainH));
    // One line, single spaces; nothing without a letter or digit.
    std::string Out;
    for (char c : Text) {
        const bool Space = c == ' ' || c == '\n' || c == '\t';
        if (Space && (Out.empty() || Out.back() == ' '))
            continue;
        Out += Space ? ' ' : c;
    }
    while (!Out.empty() && Out.back() == ' ')
        Out.pop_back();
    if (std::none_of(
            Out.begin(), Out.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return {};
    return Out;
}

// ---- Ticks along a found axis -------------------------------------------

struct TAxisFrame
{
    TPointF C; // where the two axis lines meet
    TPointF Ex, Ey; // unit vectors: along X (right), along Y (up)
    // P - C = s * Ex + r * Ey
    void Coords(TPointF P, double& s, double& r) const
    {
        const double dx = P.x - C.x, dy = P.y - C.y;
        const double Det = Ex.x * Ey.y - Ex.y * Ey.x;
        s = (dx * Ey.y - dy * Ey.x) / Det;
        r = (Ex.x * dy - Ex.y * dx) / Det;
    }
    TPointF Point(double s, double r) const
    {
        return { C.x + s * Ex.x + r * Ey.x, C.y + s * Ex.y + r * Ey.y };
    }
};

// A tick drawn at a slant (a figure seen in perspective) crosses the band
// beside the line ever farther from where it leaves the line: its middle in
// each row k of the band, fitted by a line and followed back to the line's
// centre (offset -Half), is where it stands. Nothing for a tick that leaves
// the line square, whose mean is as good.
std::optional<double> SlantedRoot(
    const std::vector<uint8_t>& Lum, int K, int Dark, int From, int To, double Lo, double Half)
{
    double Sk = 0, Sc = 0, Skk = 0, Skc = 0;
    int Rows = 0;
    for (int k = 0; k < K; ++k) {
        double Sum = 0, N = 0;
        for (int i = std::max(0, From - 1); i <= To && size_t(i) * size_t(K) < Lum.size(); ++i)
            if (Lum[size_t(i) * size_t(K) + size_t(k)] < Dark) {
                Sum += Lo + i;
                ++N;
            }
        if (N == 0)
            continue;
        const double C = Sum / N;
        Sk += k;
        Sc += C;
        Skk += double(k) * k;
        Skc += k * C;
        ++Rows;
    }
    if (Rows < 3)
        return std::nullopt;
    const double Den = Rows * Skk - Sk * Sk;
    if (Den <= 0)
        return std::nullopt;
    const double B = (Rows * Skc - Sk * Sc) / Den;
    if (std::fabs(B) < 0.3)
        return std::nullopt;
    const double A = (Sc - B * Sk) / Rows;
    return std::clamp(A - B * Half, Lo + From - 3, Lo + To + 2);
}

// Tick strokes (and grid lines) crossing the axis: centres along it, from the
// darkness of two thin bands beside the line, sampled along the other axis.
std::vector<double> FindTicks(const TRaster& R, const TAxisFrame& F, bool IsY, const TLine& L, double BandLen)
{
    const TPointF Along = IsY ? F.Ey : F.Ex;
    const TPointF Across = IsY ? F.Ex : F.Ey;
    double s0, s1, r0, r1;
    F.Coords(L.At(L.Lo), s0, r0);
    F.Coords(L.At(L.Hi), s1, r1);
    double Lo = IsY ? std::min(r0, r1) : std::min(s0, s1);
    double Hi = IsY ? std::max(r0, r1) : std::max(s0, s1);
    Lo -= 3;
    Hi += 3;
    // From just off the stroke: short ticks (three pixels) must fill much of the band.
    const double Half = L.Thick / 2.0 + 0.5;
    std::vector<double> Out;
    for (int Side : { -1, 1 }) {
        std::vector<uint8_t> Samples;
        const int N = int(Hi - Lo) + 1;
        const int K = int(BandLen);
        std::vector<uint8_t> Lum(size_t(N) * size_t(K), 255);
        for (int i = 0; i < N; ++i) {
            const double t = Lo + i;
            const TPointF Q { F.C.x + t * Along.x, F.C.y + t * Along.y };
            for (int k = 0; k < K; ++k) {
                const double o = Side * (Half + k);
                const int x = int(std::lround(Q.x + o * Across.x)), y = int(std::lround(Q.y + o * Across.y));
                if (x >= 0 && y >= 0 && x < R.W && y < R.H)
                    Lum[size_t(i) * size_t(K) + size_t(k)] = R.LumAt(x, y);
            }
        }
        std::vector<uint8_t> Sorted = Lum;
        std::nth_element(Sorted.begin(), Sorted.begin() + long(Sorted.size() / 2), Sorted.end());
        const int Dark = int(Sorted[Sorted.size() / 2]) - 35;
        std::vector<double> Share(size_t(N), 0.0);
        for (int i = 0; i < N; ++i) {
            int D = 0;
            for (int k = 0; k < K; ++k)
                D += Lum[size_t(i) * size_t(K) + size_t(k)] < Dark;
            Share[size_t(i)] = double(D) / K;
        }
        const int MaxWidth = std::max(4, int(2 * L.Thick + 1));
        const double MinShare = std::max(0.3, 2.0 / K);
        for (int i = 0; i < N;) {
            if (Share[size_t(i)] < MinShare) {
                ++i;
                continue;
            }
            int j = i;
            double Sum = 0, Weight = 0;
            while (j < N && Share[size_t(j)] >= MinShare) {
                Sum += (Lo + j) * Share[size_t(j)];
                Weight += Share[size_t(j)];
                ++j;
            }
            if (j - i <= MaxWidth)
                Out.push_back(SlantedRoot(Lum, K, Dark, i, j, Lo, Half).value_or(Sum / Weight));
            i = j;
        }
    }
    std::sort(Out.begin(), Out.end());
    // A tick drawn through the line shows on both sides: one tick.
    std::vector<double> Merged;
    for (double t : Out) {
        if (!Merged.empty() && t - Merged.back() < 1.5)
            Merged.back() = (Merged.back() + t) / 2;
        else
            Merged.push_back(t);
    }
    return Merged;
}

bool Intersect(const TLine& H, const TLine& V, TPointF& P)
{
    // y = Ah + Bh x ; x = Av + Bv y
    const double D = 1 - H.B * V.B;
    if (std::fabs(D) < 1e-9)
        return false;
    P.y = (H.A + H.B * V.A) / D;
    P.x = V.A + V.B * P.y;
    return true;
}

TPointF Unit(double x, double y)
{
    const double N = std::hypot(x, y);
    return { x / N, y / N };
}

// A log axis prints few numbers per decade but ticks every 2..9 times its
// power of ten. Those unlabelled ticks, where the labels' fit puts such a
// value, take part in the fit too: the more ticks, the less one tick printed
// or scanned a pixel off pulls the calibration points away from theirs. Only
// ticks between the extreme labels in use count (beyond them lie frame
// corners and the other axis). Returns how many joined.
int FitMinorTicks(TAutoAxis& A)
{
    if (A.Fit.Kind != TAxisKind::Log10 || !(A.Fit.Slope != 0))
        return 0;
    std::vector<double> P, T;
    double Lo = 1e300, Hi = -1e300;
    for (const TAxisFitMark& M : A.Fit.Marks)
        if (M.Use != TAxisMarkUse::Dropped) {
            P.push_back(M.Position);
            T.push_back(std::log10(M.Value));
            Lo = std::min(Lo, M.Position);
            Hi = std::max(Hi, M.Position);
        }
    int Joined = 0;
    for (double Pos : A.TickPositions) {
        if (Pos < Lo - 1.0 || Pos > Hi + 1.0)
            continue;
        bool Labelled = false;
        for (double Q : P)
            Labelled = Labelled || std::fabs(Q - Pos) < 1.5;
        if (Labelled)
            continue;
        const double t = A.Fit.Intercept + A.Fit.Slope * Pos;
        const double Decade = std::floor(t);
        const double Mantissa = std::round(std::pow(10.0, t - Decade));
        if (Mantissa < 1 || Mantissa > 10)
            continue;
        const double Want = (std::log10(Mantissa) + Decade - A.Fit.Intercept) / A.Fit.Slope;
        // Within a pixel and a half, and well inside half the way to the
        // next value of the sequence (9 and 10 lie close).
        const double K = Mantissa == 10 ? 1.0 : Mantissa; // 10 is the next decade's 1
        const double Below = std::log10(K == 1 ? 10.0 : K) - std::log10(K == 1 ? 9.0 : K - 1);
        const double Above = std::log10(K + 1) - std::log10(K);
        const double Gap = std::min(Below, Above) / std::fabs(A.Fit.Slope);
        if (std::fabs(Want - Pos) > std::min(1.5, 0.25 * Gap))
            continue;
        P.push_back(Pos);
        T.push_back(std::log10(Mantissa) + Decade);
        ++Joined;
    }
    if (!Joined)
        return 0;
    double Mp = 0, Mt = 0;
    for (size_t i = 0; i < P.size(); ++i)
        Mp += P[i], Mt += T[i];
    Mp /= double(P.size());
    Mt /= double(P.size());
    double Spp = 0, Spt = 0;
    for (size_t i = 0; i < P.size(); ++i) {
        Spp += (P[i] - Mp) * (P[i] - Mp);
        Spt += (P[i] - Mp) * (T[i] - Mt);
    }
    if (!(Spp > 0) || Spt == 0)
        return 0;
    A.Fit.Slope = Spt / Spp;
    A.Fit.Intercept = Mt - A.Fit.Slope * Mp;
    return Joined;
}

// The axis' fit from its readable labels, each label told how it was used.
void FitLabels(TAutoAxis& A, bool IsY, double MinConfidence)
{
    std::vector<TAxisMark> Marks;
    std::vector<size_t> MarkOf;
    for (size_t k = 0; k < A.Labels.size(); ++k) {
        TAutoLabel& L = A.Labels[k];
        L.Use = TAxisMarkUse::Dropped;
        L.Value = L.ReadValue;
        if (L.Readable) {
            MarkOf.push_back(k);
            Marks.push_back({ L.Position, L.ReadValue });
        }
    }
    TAxisFitOptions O;
    O.MinConfidence = MinConfidence;
    A.Fit = FitAxisMarks(Marks, O);
    for (size_t m = 0; m < Marks.size(); ++m) {
        TAutoLabel& L = A.Labels[MarkOf[m]];
        L.Use = A.Fit.Marks[m].Use;
        L.Value = A.Fit.Marks[m].Value;
    }
    // A label read at its own middle, not at a tick, is only as good as the font's centring.
    int OffTick = 0;
    for (const TAutoLabel& L : A.Labels)
        OffTick += L.Use != TAxisMarkUse::Dropped && !L.OnTick;
    A.MinorTicksUsed = A.Fit.Ok ? FitMinorTicks(A) : 0;
    A.Ok = A.Fit.Ok;
    A.Problem.clear();
    if (!A.Ok)
        A.Problem = std::string("labels unreadable on the ") + (IsY ? "Y" : "X") + " axis: " + A.Fit.Problem;
    else if (OffTick * 2 > A.Fit.UsedCount)
        A.Fit.Confidence *= 0.9;
}

// The frame's proposal from its two axes' fits.
void Propose(TAutoFrame& Frame)
{
    TAxisFrame F;
    F.C = Frame.Corner;
    F.Ex = Frame.Ex;
    F.Ey = Frame.Ey;
    Frame.Problem.clear();
    Frame.Calibration = TCalibration {};
    if (Frame.Shape.IsBars()) {
        // The bars' values along one axis, their categories along the other.
        const bool Lying = Frame.Shape.Horizontal;
        const TAutoAxis& Values = Lying ? Frame.X : Frame.Y;
        Frame.Confidence = Values.Fit.Confidence;
        Frame.Ok = Values.Ok;
        if (!Frame.Ok) {
            Frame.Problem = Values.Problem;
            return;
        }
        double V0 = 0, V1 = 0, P0 = 1e300, P1 = -1e300;
        for (const TAxisFitMark& M : Values.Fit.Marks) {
            if (M.Use == TAxisMarkUse::Dropped)
                continue;
            if (M.Position < P0)
                P0 = M.Position, V0 = M.Value;
            if (M.Position > P1)
                P1 = M.Position, V1 = M.Value;
        }
        const double At0 = Values.Fit.PositionOf(V0), At1 = Values.Fit.PositionOf(V1);
        TCalibration& Cal = Frame.Calibration;
        Cal.Shape = Frame.Shape;
        Cal.Mapping = NewCalibrationMapping;
        Cal.Origin = Lying ? F.Point(At0, 0) : F.Point(0, At0);
        if (Lying) {
            Cal.PointX = F.Point(At1, 0);
            Cal.OriginValueX = V0;
            Cal.ValueX = V1;
            Cal.KindX = Values.Fit.Kind;
        } else {
            Cal.PointY = F.Point(0, At1);
            Cal.OriginValueY = V0;
            Cal.ValueY = V1;
            Cal.KindY = Values.Fit.Kind;
        }
        return;
    }
    Frame.Confidence = std::min(Frame.X.Fit.Confidence, Frame.Y.Fit.Confidence);
    Frame.Ok = Frame.X.Ok && Frame.Y.Ok;
    if (!Frame.Ok) {
        Frame.Problem = !Frame.X.Ok ? Frame.X.Problem : Frame.Y.Problem;
        return;
    }
    // The calibration points at the two extreme labels in use. Each sits
    // halfway between where the fit through every tick puts its value and
    // its own tick stroke: the fit alone carries the pull of every tick
    // printed (or scanned) a pixel off the scale out to the ends of the axis,
    // the stroke alone its own pixel's error. A label off any tick (or one
    // corrected from its neighbours) has only the fit's place.
    struct TEnd
    {
        double Value = 0, Place = 0;
    };
    auto Extremes = [](const TAutoAxis& A, TEnd& E0, TEnd& E1) {
        const TAutoLabel *L0 = nullptr, *L1 = nullptr;
        for (const TAutoLabel& L : A.Labels) {
            if (L.Use == TAxisMarkUse::Dropped)
                continue;
            if (!L0 || L.Position < L0->Position)
                L0 = &L;
            if (!L1 || L.Position > L1->Position)
                L1 = &L;
        }
        for (auto [L, E] : { std::pair { L0, &E0 }, std::pair { L1, &E1 } }) {
            E->Value = L->Value;
            E->Place = A.Fit.PositionOf(L->Value);
            if (L->OnTick && L->Use == TAxisMarkUse::Used)
                E->Place = (E->Place + L->Position) / 2;
        }
    };
    TEnd X0, X1, Y0, Y1;
    Extremes(Frame.X, X0, X1);
    Extremes(Frame.Y, Y0, Y1);
    TCalibration& Cal = Frame.Calibration;
    Cal.Origin = F.Point(X0.Place, Y0.Place);
    Cal.PointX = F.Point(X1.Place, Y0.Place);
    Cal.PointY = F.Point(X0.Place, Y1.Place);
    Cal.OriginValueX = X0.Value;
    Cal.ValueX = X1.Value;
    Cal.OriginValueY = Y0.Value;
    Cal.ValueY = Y1.Value;
    Cal.KindX = Frame.X.Fit.Kind;
    Cal.KindY = Frame.Y.Fit.Kind;
    // Where the user put a point, while it stands for the same values.
    TPointF* Points[3] = { &Cal.Origin, &Cal.PointX, &Cal.PointY };
    const double VX[3] = { Cal.OriginValueX, Cal.ValueX, Cal.OriginValueX };
    const double VY[3] = { Cal.OriginValueY, Cal.OriginValueY, Cal.ValueY };
    for (int k = 0; k < 3; ++k) {
        const TAutoFrame::TMoved& M = Frame.Moved[k];
        if (M.Set && M.ValueX == VX[k] && M.ValueY == VY[k])
            *Points[k] = M.At;
    }
    // Exactly through the three points, as a calibration made by hand: a
    // turned one would take the Y axis square to the X axis, and axes a
    // quarter of a degree off square put the far Y point 1.5 px astray
    // along X on a tall plot.
    Cal.Mapping = TMapping::Affine;
}

} // namespace

std::vector<const TAutoFrame*> TAutoCalResult::Panels() const
{
    std::vector<const TAutoFrame*> Out;
    const auto Box = FrameBox;
    // Without a frame whose axes meet, the best proposal alone, as ever;
    // with them, an X axis paired with another panel's Y axis is no panel.
    bool AnyCornered = false;
    for (const TAutoFrame& F : Frames)
        AnyCornered = AnyCornered || (F.Ok && F.Cornered);
    if (!AnyCornered) {
        if (const TAutoFrame* F = Best())
            Out.push_back(F);
        return Out;
    }
    double MinW = 1e300, MinH = 1e300;
    for (const TAutoFrame& F : Frames)
        if (F.Ok && F.Cornered) {
            Out.push_back(&F);
            double L, T, R, B;
            Box(F, L, T, R, B);
            MinW = std::min(MinW, R - L);
            MinH = std::min(MinH, B - T);
        }
    if (Out.empty())
        return Out;
    // A frame whose lines meet at a corner, as large as the calibrated ones
    // and apart from them, is a panel whose labels could not be read.
    for (const TAutoFrame& F : Frames) {
        if (F.Ok || !F.Cornered)
            continue;
        double L, T, R, B;
        Box(F, L, T, R, B);
        bool Apart = R - L >= 0.5 * MinW && B - T >= 0.5 * MinH;
        for (const TAutoFrame* O : Out) {
            double L2, T2, R2, B2;
            Box(*O, L2, T2, R2, B2);
            Apart = Apart && (L >= R2 || L2 >= R || T >= B2 || T2 >= B);
        }
        if (Apart)
            Out.push_back(&F);
    }
    // Reading order: rows from the top, a frame starting a new row when its
    // corner lies below the top of the row's frames; each row left to right.
    std::sort(Out.begin(), Out.end(),
        [](const TAutoFrame* a, const TAutoFrame* b) { return a->Corner.y < b->Corner.y; });
    std::vector<std::pair<int, const TAutoFrame*>> Rows;
    double RowBottom = -1e300;
    int Row = -1;
    for (const TAutoFrame* F : Out) {
        double L, T, R, B;
        Box(*F, L, T, R, B);
        if (T >= RowBottom) {
            ++Row;
            RowBottom = B;
        }
        Rows.emplace_back(Row, F);
    }
    std::stable_sort(Rows.begin(), Rows.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->Corner.x < b.second->Corner.x;
    });
    for (size_t i = 0; i < Rows.size(); ++i)
        Out[i] = Rows[i].second;
    return Out;
}

const TAutoFrame* TAutoCalResult::Best() const
{
    for (const TAutoFrame& F : Frames)
        if (F.Ok)
            return &F;
    return nullptr;
}

std::string TAutoCalResult::Summary() const
{
    std::string S = "found " + std::to_string(LinesFound) + " straight lines, " + std::to_string(BlobsFound)
        + (BlobLimitHit ? "+" : "") + " blobs, " + std::to_string(WordsFound) + " text-like groups; read "
        + std::to_string(OcrCalls) + " cut-outs";
    if (const TAutoFrame* F = Best())
        return S + "; calibrated (confidence " + std::to_string(int(std::lround(F->Confidence * 100))) + "%)";
    if (!Problem.empty())
        return S + "; " + Problem;
    // One direction read as an axis, the other nowhere (a well log whose
    // depth axis is numbered but whose tracks give their scales only as two
    // numbers at the ends of a line in a header box): say what was read and
    // what is missing, not the failure of some pairing.
    bool AnyX = false, AnyY = false;
    for (const TAutoFrame& F : Frames)
        AnyX = AnyX || F.X.Ok, AnyY = AnyY || F.Y.Ok;
    for (const TAutoFrame& F : Frames) {
        if (AnyX == AnyY || !(AnyX ? F.X.Ok : F.Y.Ok))
            continue;
        const TAutoAxis& A = AnyX ? F.X : F.Y;
        double Lo = 1e300, Hi = -1e300;
        for (const TAutoLabel& L : A.Labels)
            if (L.Use != TAxisMarkUse::Dropped)
                Lo = std::min(Lo, L.Value), Hi = std::max(Hi, L.Value);
        std::ostringstream Out;
        Out << S << "; the numbers along a " << (AnyX ? "horizontal" : "vertical") << " line read as "
            << (AnyX ? "an X" : "a Y") << " axis (" << Lo << " to " << Hi << "), but no "
            << (AnyX ? "vertical line has numbers in sequence left of it"
                     : "horizontal line has numbers in sequence below it")
            << " (a scale given only by the numbers at the two ends of a line is not read)";
        return Out.str();
    }
    if (!Frames.empty())
        return S + "; " + Frames.front().Problem;
    return S;
}

TAutoCalResult ProposeCalibrations(const QImage& Picture, const TAutoCalOptions& Options)
{
    TAutoCalResult Result;
    if (Picture.isNull() || qint64(Picture.width()) * Picture.height() > Options.MaxPixels) {
        Result.Problem = Picture.isNull() ? "no picture" : "the picture is too large to search for axes";
        return Result;
    }
    const TRaster R = MakeRaster(Picture);
    const std::vector<TLine> HLines = FindLines(R, false);
    const std::vector<TLine> VLines = FindLines(R, true);
    Result.LinesFound = int(HLines.size() + VLines.size());
    if (HLines.empty() || VLines.empty()) {
        Result.Problem = std::string("no axes found (no long straight ")
            + (HLines.empty() ? "horizontal" : "vertical") + " line)";
        return Result;
    }
    std::vector<uint8_t> Text = R.Ink;
    for (const TLine& L : HLines)
        EraseLine(R, Text, L);
    for (const TLine& L : VLines)
        EraseLine(R, Text, L);
    std::vector<int32_t> Map;
    const std::vector<TGlyph> Glyphs = FindGlyphs(R, Text, Map, Result.BlobsFound, Result.BlobLimitHit);
    const std::vector<TWord> AllWords = FindWords(Glyphs);
    const std::vector<TWord> Words = TickLabelWords(AllWords);
    Result.WordsFound = int(Words.size());
    std::vector<TCandidate> XC = AxisCandidates(HLines, Words, false);
    std::vector<TCandidate> YC = AxisCandidates(VLines, Words, true);
    if (Options.Shape.IsBars()) {
        // The bars' feet stand on a line with names, or nothing, at its
        // ticks: the longest lines of that direction are its candidates too.
        std::vector<TCandidate>& Feet = Options.Shape.Horizontal ? YC : XC;
        std::vector<TLine> Long = Options.Shape.Horizontal ? VLines : HLines;
        std::sort(
            Long.begin(), Long.end(), [](const TLine& a, const TLine& b) { return a.Length() > b.Length(); });
        for (size_t i = 0; i < Long.size() && i < 3; ++i) {
            bool Known = false;
            for (const TCandidate& C : Feet)
                Known
                    = Known || (C.Line.Lo == Long[i].Lo && C.Line.Hi == Long[i].Hi && C.Line.A == Long[i].A);
            if (!Known)
                Feet.push_back({ Long[i], {}, 0 });
        }
    }
    if (XC.empty() || YC.empty()) {
        Result.Problem = XC.empty() ? "no axes found (no line with numbers below it)"
                                    : "no axes found (no line with numbers left of it)";
        return Result;
    }
    TLabelReader Reader;
    if (!Reader.Ready()) {
        Result.Problem = Reader.Problem();
        return Result;
    }

    // Each candidate's labels are read once, whichever frame it ends up in.
    // A figure of several panels has an axis pair per panel; the labels
    // read per direction stay within what three axes took before, so a
    // picture strewn with digits costs no more.
    constexpr int MaxTries = 8, MaxLabels = 40, MaxLabelsRead = 3 * MaxLabels;
    std::vector<std::vector<TReadLabel>> XRead, YRead;
    auto ReadAll = [&](const TCandidate& C, int& Budget) {
        std::vector<TReadLabel> Out;
        for (size_t k = 0; k < C.Words.size() && int(k) < MaxLabels && Budget > 0; ++k, --Budget)
            Out.push_back(ReadWord(Reader, R, Glyphs, Words[size_t(C.Words[k])], Map));
        return Out;
    };
    int XBudget = MaxLabelsRead, YBudget = MaxLabelsRead;
    for (size_t i = 0; i < XC.size() && int(i) < MaxTries && XBudget > 0; ++i)
        XRead.push_back(ReadAll(XC[i], XBudget));
    for (size_t i = 0; i < YC.size() && int(i) < MaxTries && YBudget > 0; ++i)
        YRead.push_back(ReadAll(YC[i], YBudget));
    Result.OcrCalls = Reader.Calls();

    auto MakeAxis = [&](const TAxisFrame& F, const TCandidate& C, const std::vector<TReadLabel>& Read,
                        bool IsY) {
        TAutoAxis A;
        A.Found = true;
        A.From = C.Line.At(C.Line.Lo);
        A.To = C.Line.At(C.Line.Hi);
        double MedH = 0;
        for (int w : C.Words)
            MedH += Words[size_t(w)].MainH;
        // A line without labels (a bar plot's feet) is looked at for ticks of ordinary print.
        MedH = C.Words.empty() ? 10.0 : MedH / double(C.Words.size());
        const std::vector<double> Ticks = FindTicks(R, F, IsY, C.Line, std::clamp(0.6 * MedH, 4.0, 12.0));
        for (double t : Ticks)
            A.Ticks.push_back(IsY ? F.Point(0, t) : F.Point(t, 0));
        A.TickPositions = Ticks;
        std::vector<double> Centres;
        for (size_t k = 0; k < Read.size(); ++k) {
            const TBox& B = Words[size_t(C.Words[k])].Box;
            double s, r;
            F.Coords({ B.Cx(), B.Cy() }, s, r);
            Centres.push_back(IsY ? r : s);
        }
        std::vector<double> SortedC = Centres;
        std::sort(SortedC.begin(), SortedC.end());
        double Spacing = 1e9;
        for (size_t k = 1; k < SortedC.size(); ++k)
            Spacing = std::min(Spacing, SortedC[k] - SortedC[k - 1]);
        // Labels set off their ticks by one offset (a figure seen in
        // perspective, text turned beside its tick) are moved by it onto them.
        double Shift = 0;
        {
            std::vector<double> Offsets;
            for (double c : Centres) {
                double Best = 0.4 * Spacing, Off = 0;
                bool Found = false;
                for (double t : Ticks)
                    if (std::fabs(t - c) < Best) {
                        Best = std::fabs(t - c);
                        Off = t - c;
                        Found = true;
                    }
                if (Found)
                    Offsets.push_back(Off);
            }
            if (Offsets.size() >= 3) {
                std::vector<double> Sorted = Offsets;
                std::nth_element(Sorted.begin(), Sorted.begin() + long(Sorted.size() / 2), Sorted.end());
                const double Median = Sorted[Sorted.size() / 2];
                const auto Near = size_t(std::count_if(
                    Offsets.begin(), Offsets.end(), [&](double o) { return std::fabs(o - Median) <= 1.5; }));
                if (std::fabs(Median) > 2.5 && Near >= 3 && 2 * Near > Offsets.size())
                    Shift = Median;
            }
        }
        for (size_t k = 0; k < Read.size(); ++k) {
            const TWord& Wd = Words[size_t(C.Words[k])];
            TAutoLabel L;
            L.BoxTopLeft = { double(Wd.Box.X0), double(Wd.Box.Y0) };
            L.BoxBottomRight = { double(Wd.Box.X1), double(Wd.Box.Y1) };
            L.Text = Read[k].Text;
            double Pos = Centres[k] + Shift;
            const double Extent = IsY ? Wd.Box.H() : Wd.Box.W();
            const double Tol = std::max(2.5, std::min(0.35 * Extent, 0.3 * Spacing));
            double BestD = Tol;
            for (double t : Ticks)
                if (std::fabs(t - (Centres[k] + Shift)) <= BestD) {
                    BestD = std::fabs(t - (Centres[k] + Shift));
                    Pos = t;
                    L.OnTick = true;
                }
            L.At = IsY ? F.Point(0, Pos) : F.Point(Pos, 0);
            L.Position = Pos;
            if (Read[k].Value) {
                L.Readable = true;
                L.ReadValue = L.Value = *Read[k].Value;
            }
            A.Labels.push_back(L);
        }
        FitLabels(A, IsY, Options.MinConfidence);
        return A;
    };

    for (size_t xi = 0; xi < XRead.size(); ++xi)
        for (size_t yi = 0; yi < YRead.size(); ++yi) {
            const TLine& Hl = XC[xi].Line;
            const TLine& Vl = YC[yi].Line;
            TAxisFrame F;
            if (!Intersect(Hl, Vl, F.C))
                continue;
            F.Ex = Unit(1, Hl.B);
            F.Ey = Unit(-Vl.B, -1);
            TAutoFrame Frame;
            // Axes of one frame meet at its corner (or nearly: an axis set
            // off a few pixels); an X axis with the Y axis of another panel
            // only meets it far off either line.
            const double Tol = 0.05 * std::min(Hl.Length(), Vl.Length()) + 12;
            Frame.Cornered = std::fabs(F.C.x - Hl.Lo) <= Tol && std::fabs(F.C.y - Vl.Hi) <= Tol;
            Frame.Corner = F.C;
            Frame.Ex = F.Ex;
            Frame.Ey = F.Ey;
            Frame.MinConfidence = Options.MinConfidence;
            Frame.Shape = Options.Shape;
            Frame.X = MakeAxis(F, XC[xi], XRead[xi], false);
            Frame.Y = MakeAxis(F, YC[yi], YRead[yi], true);
            Propose(Frame);
            Result.Frames.push_back(std::move(Frame));
        }
    std::stable_sort(
        Result.Frames.begin(), Result.Frames.end(), [](const TAutoFrame& a, const TAutoFrame& b) {
            if (a.Ok != b.Ok)
                return a.Ok;
            if (a.Cornered != b.Cornered)
                return a.Cornered;
            return a.Confidence > b.Confidence;
        });
    // Two proposals over the same axes are one frame: keep the best of each pair of lines.
    std::vector<TAutoFrame> Kept;
    for (TAutoFrame& F : Result.Frames) {
        bool Same = false;
        for (const TAutoFrame& K : Kept)
            Same = Same || (K.X.From == F.X.From && K.X.To == F.X.To)
                || (K.Y.From == F.Y.From && K.Y.To == F.Y.To);
        if (!Same)
            Kept.push_back(std::move(F));
    }
    Result.Frames = std::move(Kept);
    // The panels of a figure are told apart by their titles.
    const std::vector<const TAutoFrame*> Panels = Result.Panels();
    if (Panels.size() >= 2)
        for (const TAutoFrame* P : Panels) {
            TAutoFrame& F = Result.Frames[size_t(P - Result.Frames.data())];
            F.Title = ReadTitle(Reader, R, Glyphs, AllWords, Map, F, Panels);
        }
    Result.OcrCalls = Reader.Calls();
    return Result;
}

bool SetLabelValue(TAutoFrame& Frame, bool IsY, size_t Label, double Value)
{
    TAutoAxis& A = IsY ? Frame.Y : Frame.X;
    if (Label >= A.Labels.size() || !std::isfinite(Value))
        return false;
    TAutoLabel& L = A.Labels[Label];
    L.Readable = true;
    L.Typed = true;
    L.ReadValue = Value;
    FitLabels(A, IsY, Frame.MinConfidence);
    Propose(Frame);
    return true;
}

bool MoveCalibrationPoint(TAutoFrame& Frame, int Which, TPointF At)
{
    if (!Frame.Ok || Which < 0 || Which > 2 || !std::isfinite(At.x) || !std::isfinite(At.y))
        return false;
    const TCalibration& C = Frame.Calibration;
    const double VX[3] = { C.OriginValueX, C.ValueX, C.OriginValueX };
    const double VY[3] = { C.OriginValueY, C.OriginValueY, C.ValueY };
    Frame.Moved[Which] = { true, At, VX[Which], VY[Which] };
    Propose(Frame);
    return true;
}
