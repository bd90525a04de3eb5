#pragma once
// Where the points of every series lie, in square buckets over the picture, so
// a view showing a small part of a large picture finds the few points inside
// it without walking through all of them.

#include "types.h"

#include <cstdint>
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
    // twice. Costs the buckets R touches and one pass over the flags of the
    // points found, never the picture's size.
    template <class F> void ForEachIn(const TRect& R, F&& Visit) const
    {
        Collect(R);
        for (uint32_t i = FirstFound; i <= LastFound && i < Entries.size(); ++i) {
            if (Found[i]) {
                Found[i] = 0;
                Visit(Entries[i]);
            }
        }
    }

private:
    void Collect(const TRect& R) const;
    int32_t BucketOf(double V, int32_t Count) const;

    std::vector<TEntry> Entries; // in drawing order
    std::vector<uint32_t> Start; // bucket b holds Order[Start[b] .. Start[b + 1])
    std::vector<uint32_t> Order; // entry numbers, bucket by bucket
    int32_t Columns = 0;
    int32_t Rows = 0;
    // Which entries the last query found; cleared again as they are visited.
    mutable std::vector<uint8_t> Found;
    mutable uint32_t FirstFound = 1;
    mutable uint32_t LastFound = 0;
};
