#pragma once
// Where the points of every series lie, in square buckets over the picture, so
// a view showing a small part of a large picture finds the few points inside
// it without walking through all of them.

#include "core/types.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

class TDataInput;

class TMarkIndex
{
public:
    struct TEntry
    {
        TPointF At;
        int32_t Series = 0;
        int32_t Index = 0; // within its series
    };
    // Picture pixels per bucket side.
    static constexpr int32_t Cell = 32;

    // Indexes every point of every series of In over a picture of Width x
    // Height pixels; points outside it go to the nearest edge bucket.
    void Build(const TDataInput& In, int32_t Width, int32_t Height);
    void Clear();
    size_t Count() const { return Entries.size(); }

    // Calls Visit(const TEntry&) for every point whose nearest picture pixel
    // (halves to even, as the renderer rounds) lies in R (Right and Bottom
    // exclusive), in the order the renderer draws them: series by series,
    // each in its own order. Also some points near R may be visited; never one
    // twice. Costs the buckets R touches and the points found (sorted when
    // they are few, else one pass over the flags of the range they span),
    // never the picture's size.
    template <class F> void ForEachIn(const TRect& R, F&& Visit) const
    {
        if (Extra.empty() && DeadCount == 0) {
            ForEachBuilt(R, Visit);
            return;
        }
        // Changed since the build: the live entries of the build and the
        // ones that came after, together in drawing order.
        std::vector<TEntry> Live;
        ForEachBuilt(R, [&](const TEntry& E) {
            if (!Dead[size_t(SeriesFirst[size_t(E.Series)]) + size_t(E.Index)])
                Live.push_back(E);
        });
        for (const TEntry& E : Extra)
            if (E.At.x >= double(R.Left) - 1 && E.At.x < double(R.Right) + 1 && E.At.y >= double(R.Top) - 1
                && E.At.y < double(R.Bottom) + 1)
                Live.push_back(E);
        std::sort(Live.begin(), Live.end(), [](const TEntry& A, const TEntry& B) {
            return A.Series != B.Series ? A.Series < B.Series : A.Index < B.Index;
        });
        for (const TEntry& E : Live)
            Visit(E);
    }

    // ---- Changes after the build ----
    // A point of a series changed without a rebuild: Kill takes point Index
    // of Series out (wherever it was), Add puts it in at E.At. Where point
    // Index of Series is now (nullopt: not indexed).
    void Add(const TEntry& E) { Extra.push_back(E); }
    void Kill(int32_t Series, int32_t Index);
    std::optional<TPointF> Find(int32_t Series, int32_t Index) const;
    // Entries added since the build: past some thousands a rebuild is cheaper.
    size_t AddedCount() const { return Extra.size(); }

private:
    template <class F> void ForEachBuilt(const TRect& R, F&& Visit) const
    {
        if (Collect(R)) {
            for (const uint64_t K : FoundList)
                Visit(ByBucket[uint32_t(K)]);
            return;
        }
        // Eight flags at a time: most of the range is points elsewhere.
        const uint32_t End = std::min<uint32_t>(LastFound + 1, uint32_t(Entries.size()));
        uint8_t* Flags = Found.data();
        for (uint32_t i = FirstFound; i < End;) {
            if (End - i >= 8) {
                uint64_t Word;
                std::memcpy(&Word, Flags + i, sizeof Word);
                if (Word == 0) {
                    i += 8;
                    continue;
                }
            }
            if (Flags[i]) {
                Flags[i] = 0;
                Visit(Entries[i]);
            }
            ++i;
        }
    }

    // True when the points found are FoundList, sorted (entry number, then
    // place in ByBucket); false when they are flagged in Found between
    // FirstFound and LastFound.
    bool Collect(const TRect& R) const;
    int32_t BucketOf(double V, int32_t Count) const;

    std::vector<TEntry> Entries; // in drawing order
    std::vector<uint32_t> Start; // bucket b holds Order[Start[b] .. Start[b + 1])
    std::vector<uint32_t> Order; // entry numbers, bucket by bucket
    // The entries again in Order's order: a few points found in a small
    // area are read from here, close together, not from all over Entries.
    std::vector<TEntry> ByBucket;
    int32_t Columns = 0;
    int32_t Rows = 0;
    // Which entries the last query found; cleared again as they are visited.
    mutable std::vector<uint8_t> Found;
    mutable std::vector<uint64_t> FoundList;
    mutable uint32_t FirstFound = 1;
    mutable uint32_t LastFound = 0;
    // Entry number of each series' first point: series s holds
    // SeriesFirst[s] .. SeriesFirst[s + 1] - 1.
    std::vector<uint32_t> SeriesFirst { 0 };
    std::vector<uint8_t> Dead; // by entry number, since the build
    size_t DeadCount = 0;
    std::vector<TEntry> Extra; // added since the build, in order
};
