#include "extract/errorbars.h"

#include "core/datainput.h"
#include "extract/colormatch.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Extract {

namespace {

// Columns on either side of the point's that the whisker may cover: a line
// up to three pixels wide, blurred by a pixel of anti-aliasing each way.
constexpr int Band = 2;
// The widest cap looked at on either side.
constexpr int MaxCap = 60;
// Weights below this are background noise.
constexpr float Faint = 0.05f;

// How much of the whiskers' colour a pixel holds. A whisker drawn over a
// filled area (the bar it stands on) blends with that area's colour, not
// the paper's: such a pixel is read against the fill, and the fill itself
// holds none (a grey bar is no pale black).
class TSampler
{
public:
    TSampler(const QImage& APicture, const TRect& ARegion, const TColorMatch& AMatch)
        : Picture(APicture)
        , Region(ARegion)
        , Match(AMatch)
    { }
    void SetFill(std::optional<QRgb> AFill) { Fill = AFill; }
    QRgb Pixel(int x, int y) const { return reinterpret_cast<const QRgb*>(Picture.constScanLine(y))[x]; }
    bool Inside(int x, int y) const
    {
        return x >= Region.Left && y >= Region.Top && x < Region.Right && y < Region.Bottom;
    }
    float At(int x, int y) const
    {
        if (!Inside(x, y))
            return 0.0f;
        const QRgb P = Pixel(x, y);
        if (P == Match.Background())
            return 0.0f;
        if (Fill) {
            if (P == *Fill)
                return 0.0f;
            if (const float W = Match.Weight(P, *Fill); W > 0.0f)
                return W;
        }
        return Match.Weight(P);
    }
    // The colour most of the area beside the whisker's first pixels has,
    // when it is neither the paper nor the whiskers' own: the fill of a bar.
    std::optional<QRgb> FillBeside(int Cx, int Cy, int Dir) const
    {
        QHash<QRgb, int> Seen;
        int Samples = 0;
        for (int k = 1; k <= 10; ++k)
            for (int d = 4; d <= 12; ++d)
                for (int Side : { -1, 1 }) {
                    const int x = Cx + Side * d, y = Cy + Dir * k;
                    if (!Inside(x, y))
                        continue;
                    ++Samples;
                    const QRgb P = Pixel(x, y);
                    if (P != Match.Background() && Match.Weight(P) < 0.95f)
                        ++Seen[P];
                }
        std::optional<QRgb> Best;
        int Most = 0;
        for (auto It = Seen.cbegin(); It != Seen.cend(); ++It)
            if (It.value() > Most) {
                Most = It.value();
                Best = It.key();
            }
        if (Samples == 0 || Most * 4 < Samples)
            return std::nullopt;
        return Best;
    }

private:
    const QImage& Picture;
    TRect Region;
    const TColorMatch& Match;
    std::optional<QRgb> Fill;
};

// One row of the walk: how much colour lies in the band around the point's
// column, and how much beside it in runs touching the band (a cap, or a
// line across).
struct TRow
{
    int y = 0;
    double In = 0.0;
    double Beside = 0.0;
};

TRow ReadRow(const TSampler& M, int Cx, int y)
{
    TRow R;
    R.y = y;
    for (int x = Cx - Band; x <= Cx + Band; ++x)
        R.In += M.At(x, y);
    for (int Dir : { -1, 1 }) {
        for (int k = Band + 1; k <= Band + MaxCap; ++k) {
            const float W = M.At(Cx + Dir * k, y);
            if (W < Faint)
                break;
            R.Beside += W;
        }
    }
    return R;
}

// A row of a whisker proper: colour in the band, little beside it.
bool Narrow(const TRow& R)
{
    return R.In >= 0.5 && R.In <= 2 * Band + 1 - 0.5 && R.Beside < 1.5;
}

std::optional<TPointF> Walk(TSampler& M, const TRect& Region, TPointF P, int Dir, double MaxGap)
{
    const int Cx = RoundPixel(P.x);
    const int Cy = RoundPixel(P.y);
    if (Cx < Region.Left || Cx >= Region.Right || Cy < Region.Top || Cy >= Region.Bottom)
        return std::nullopt;
    M.SetFill(M.FillBeside(Cx, Cy, Dir));
    const int Gap = std::max(1, int(std::ceil(MaxGap)));
    const int Limit = Dir < 0 ? Cy - Region.Top : Region.Bottom - 1 - Cy;
    // The first narrow row within the gap starts the whisker.
    int k = 1;
    for (; k <= std::min(Gap, Limit); ++k)
        if (Narrow(ReadRow(M, Cx, Cy + Dir * k)))
            break;
    if (k > std::min(Gap, Limit))
        return std::nullopt;
    std::vector<TRow> Run;
    for (; k <= Limit; ++k) {
        const TRow R = ReadRow(M, Cx, Cy + Dir * k);
        if (R.In < Faint)
            break;
        Run.push_back(R);
    }
    // The whisker proper: its narrow rows, at least three of them (less is
    // the rim of a marker or the crossing of a line).
    std::vector<double> Widths;
    for (const TRow& R : Run)
        if (Narrow(R))
            Widths.push_back(R.In);
    if (Widths.size() < 3)
        return std::nullopt;
    // A run that turns into a filled area (a bar of the colour, another
    // marker) is no whisker: its rows beside the band outweigh a cap's.
    std::nth_element(Widths.begin(), Widths.begin() + long(Widths.size() / 2), Widths.end());
    const double Full = Widths[Widths.size() / 2];

    // A cap: rows near the end with colour beside the band; its centre line
    // is where the whisker ends.
    const size_t Tail = std::min<size_t>(Run.size(), 6);
    double MostBeside = 0.0;
    for (size_t i = Run.size() - Tail; i < Run.size(); ++i)
        MostBeside = std::max(MostBeside, Run[i].Beside);
    if (MostBeside >= 2.0) {
        double Sum = 0.0, Moment = 0.0;
        for (size_t i = Run.size() - Tail; i < Run.size(); ++i)
            if (Run[i].Beside >= 0.05 * MostBeside) {
                Sum += Run[i].Beside;
                Moment += Run[i].Beside * Run[i].y;
            }
        // A wide run through many rows is a filled area, not a cap.
        int WideRows = 0;
        for (const TRow& R : Run)
            WideRows += R.Beside >= 0.5 * MostBeside ? 1 : 0;
        if (WideRows > 4)
            return std::nullopt;
        return TPointF { P.x, Moment / Sum };
    }
    // No cap: the last row the whisker fills, and the fraction of a row the
    // rows after it add.
    size_t Last = Run.size();
    for (size_t i = Run.size(); i-- > 0;)
        if (Run[i].In >= 0.9 * Full) {
            Last = i;
            break;
        }
    if (Last == Run.size())
        return std::nullopt;
    double More = 0.0;
    for (size_t i = Last + 1; i < Run.size(); ++i)
        More += Run[i].In / Full;
    More = std::min(More, 1.0);
    return TPointF { P.x, Run[Last].y + Dir * (0.5 + More) };
}

} // namespace

std::vector<TWhiskers> FindWhiskers(
    const QImage& Picture, const std::vector<TPointF>& Points, const TErrorBarOptions& Options)
{
    std::vector<TWhiskers> Out(Points.size());
    if (Points.empty() || Picture.isNull())
        return Out;
    const QImage Prepared = PreparePicture(Picture);
    const TRect Region = ClipRegion(Prepared, Options.Region);
    if (Region.Width() <= 0 || Region.Height() <= 0)
        return Out;
    const TColorMatch Match = MatchOnPicture(Prepared, Region, Options.Color, Options.Tolerance);
    TSampler M(Prepared, Region, Match);
    for (size_t i = 0; i < Points.size(); ++i) {
        const TPointF P = Points[i];
        if (!std::isfinite(P.x) || !std::isfinite(P.y))
            continue;
        Out[i].Up = Walk(M, Region, P, -1, Options.MaxGap);
        Out[i].Down = Walk(M, Region, P, 1, Options.MaxGap);
    }
    return Out;
}

std::vector<TErrorBound> BoundsFromWhiskers(const TDataInput& In, const std::vector<TPointF>& Points,
    const std::vector<TWhiskers>& Whiskers, const std::vector<TErrorBound>& Keep, TErrorBarCount& Count)
{
    Count = {};
    std::vector<TErrorBound> Out(Points.size());
    for (size_t i = 0; i < Points.size(); ++i) {
        const TWhiskers W = i < Whiskers.size() ? Whiskers[i] : TWhiskers();
        if (W.Up && W.Down) {
            Out[i] = { true, *W.Down, *W.Up };
            ++Count.Found;
        } else if (W.Up || W.Down) {
            const TPointF End = W.Up ? *W.Up : *W.Down;
            const TPointF Other = MirroredEnd(In, Points[i], End);
            Out[i] = W.Up ? TErrorBound { true, Other, End } : TErrorBound { true, End, Other };
            ++Count.Found;
            ++Count.Mirrored;
        } else {
            if (i < Keep.size())
                Out[i] = Keep[i];
            ++Count.Missing;
        }
    }
    return Out;
}

std::vector<TErrorBound> FindSeriesErrorBars(const QImage& Picture, const TDataInput& In, const TDataSet& S,
    const TErrorBarOptions& Options, TErrorBarCount& Count)
{
    const std::vector<TWhiskers> W = FindWhiskers(Picture, S.Points, Options);
    std::vector<TErrorBound> Keep(S.Points.size());
    for (int i = 0; i < S.Count(); ++i)
        Keep[size_t(i)] = S.GetBound(i);
    return BoundsFromWhiskers(In, S.Points, W, Keep, Count);
}

std::string ErrorBarCountText(const TErrorBarCount& Count)
{
    std::string Text
        = std::to_string(Count.Found) + (Count.Found == 1 ? " error bar" : " error bars") + " found";
    if (Count.Mirrored > 0)
        Text += " (" + std::to_string(Count.Mirrored) + " mirrored from one whisker)";
    Text += ", " + std::to_string(Count.Missing) + (Count.Missing == 1 ? " point" : " points")
        + " without one";
    return Text;
}

} // namespace Extract
