/*
 * Indexes every series' points in a grid of Cell-sized buckets and answers rectangle queries in
 * drawing order. Build counting-sorts the entries into Start, Order and ByBucket. Collect gathers
 * the entries of the touched buckets either as a sorted key list or as flags in Found, which
 * ForEachBuilt reads back and clears. Kill marks built entries dead and Extra holds later
 * additions; Find looks there first, newest first.
 */
#include "core/markindex.h"

#include "core/datainput.h"

#include <algorithm>
#include <cmath>

namespace {

[[maybe_unused]] TPointF Exact(const TPoint& P)
{
    return { double(P.x), double(P.y) };
}
[[maybe_unused]] TPointF Exact(const TPointF& P)
{
    return P;
}

} // namespace

void TMarkIndex::Clear()
{
    Entries.clear();
    // Start and SeriesFirst keep a leading 0 even when empty, so Start[b + 1] and SeriesFirst[s +
    // 1] stay readable.
    Start.assign(1, 0);
    Order.clear();
    ByBucket.clear();
    Found.clear();
    FoundList.clear();
    Columns = Rows = 0;
    SeriesFirst.assign(1, 0);
    Dead.clear();
    DeadCount = 0;
    Extra.clear();
}

int32_t TMarkIndex::BucketOf(double V, int32_t Count) const
{
    // The pixel the renderer rounds V to, then its bucket; NaN and far
    // outside go to the edges.
    const double B = std::floor(std::nearbyint(V) / Cell);
    if (!(B >= 0))
        return 0;
    return B >= Count - 1 ? Count - 1 : int32_t(B);
}

void TMarkIndex::Build(const TDataInput& In, int32_t Width, int32_t Height)
{
    Clear();
    // Ceiling division: a width of 100 gives 4 columns; a width of zero or below still gives one,
    // so every bucket number stays valid.
    Columns = std::max<int32_t>(1, int32_t((int64_t(std::max(Width, 0)) + Cell - 1) / Cell));
    Rows = std::max<int32_t>(1, int32_t((int64_t(std::max(Height, 0)) + Cell - 1) / Cell));
    for (int s = 0; s < In.SeriesCount(); ++s) {
        const TDataSet& S = *In.GetSeries(s);
        for (int i = 0; i < S.Count(); ++i)
            Entries.push_back({ Exact(S.Points[size_t(i)]), int32_t(s), int32_t(i) });
        SeriesFirst.push_back(uint32_t(Entries.size()));
    }
    Dead.assign(Entries.size(), 0);
    // Counting sort of the entries by bucket keeps each bucket in drawing
    // order.
    const size_t Buckets = size_t(Columns) * size_t(Rows);
    std::vector<uint32_t> Of(Entries.size());
    Start.assign(Buckets + 1, 0);
    for (size_t i = 0; i < Entries.size(); ++i) {
        const TPointF P = Entries[i].At;
        Of[i] = uint32_t(size_t(BucketOf(P.y, Rows)) * size_t(Columns) + size_t(BucketOf(P.x, Columns)));
        ++Start[Of[i] + 1];
    }
    for (size_t b = 0; b < Buckets; ++b)
        Start[b + 1] += Start[b];
    Order.resize(Entries.size());
    // Next is each bucket's next free slot; filling in entry order keeps each bucket's entries in
    // drawing order.
    std::vector<uint32_t> Next(Start.begin(), Start.end() - 1);
    for (size_t i = 0; i < Entries.size(); ++i)
        Order[Next[Of[i]]++] = uint32_t(i);
    ByBucket.resize(Entries.size());
    for (size_t k = 0; k < Order.size(); ++k)
        ByBucket[k] = Entries[Order[k]];
    Found.assign(Entries.size(), 0);
}

void TMarkIndex::Kill(int32_t Series, int32_t Index)
{
    // A point added since the build leaves Extra, and its built entry, if any, is marked dead; a
    // second Kill counts it once.
    std::erase_if(Extra, [&](const TEntry& E) { return E.Series == Series && E.Index == Index; });
    if (Series < 0 || size_t(Series) + 1 >= SeriesFirst.size() || Index < 0)
        return;
    const size_t At = size_t(SeriesFirst[size_t(Series)]) + size_t(Index);
    if (At < SeriesFirst[size_t(Series) + 1] && !Dead[At]) {
        Dead[At] = 1;
        ++DeadCount;
    }
}

std::optional<TPointF> TMarkIndex::Find(int32_t Series, int32_t Index) const
{
    for (auto E = Extra.rbegin(); E != Extra.rend(); ++E)
        if (E->Series == Series && E->Index == Index)
            return E->At;
    if (Series < 0 || size_t(Series) + 1 >= SeriesFirst.size() || Index < 0)
        return std::nullopt;
    const size_t At = size_t(SeriesFirst[size_t(Series)]) + size_t(Index);
    if (At >= SeriesFirst[size_t(Series) + 1] || Dead[At])
        return std::nullopt;
    return Entries[At].At;
}

bool TMarkIndex::Collect(const TRect& R) const
{
    FirstFound = 1;
    LastFound = 0;
    FoundList.clear();
    if (Entries.empty() || R.Left >= R.Right || R.Top >= R.Bottom)
        return true;
    // Right and Bottom are exclusive, so the last pixel inside is one less.
    const int32_t C0 = BucketOf(R.Left, Columns), C1 = BucketOf(double(R.Right) - 1, Columns);
    const int32_t R0 = BucketOf(R.Top, Rows), R1 = BucketOf(double(R.Bottom) - 1, Rows);
    uint32_t Lo = uint32_t(Entries.size()), Hi = 0;
    for (int32_t r = R0; r <= R1; ++r) {
        for (int32_t c = C0; c <= C1; ++c) {
            const size_t b = size_t(r) * size_t(Columns) + size_t(c);
            for (uint32_t k = Start[b]; k < Start[b + 1]; ++k) {
                const uint32_t e = Order[k];
                // Entry number in the high 32 bits, place in ByBucket in the low: sorting the keys
                // gives drawing order, while ForEachBuilt reads the entry from ByBucket.
                FoundList.push_back(uint64_t(e) << 32 | k);
                Lo = std::min(Lo, e);
                Hi = std::max(Hi, e);
            }
        }
    }
    if (Lo > Hi)
        return true;
    // Every entry lies in one bucket only, so the list holds no point twice.
    // A few points spread over many series are sorted; many are flagged and
    // read back in one pass over their range.
    const size_t Span = size_t(Hi - Lo) + 1;
    // Example: 100 points spanning entries 0..9999 are sorted, as 1600 < 10000; 1000 points over
    // that span are flagged instead.
    if (FoundList.size() * 16 < Span) {
        std::sort(FoundList.begin(), FoundList.end());
        return true;
    }
    for (const uint64_t K : FoundList)
        Found[K >> 32] = 1;
    FoundList.clear();
    FirstFound = Lo;
    LastFound = Hi;
    return false;
}
