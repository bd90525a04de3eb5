/*
 * An in-memory byte stream whose writes grow the buffer and whose reads stop at its end.
 */
#include "core/bytestream.h"

#include <algorithm>
#include <cstring>

size_t TMemoryStream::Read(void* Buffer, size_t Count)
{
    size_t N = Pos < Data.size() ? std::min(Count, Data.size() - Pos) : 0;
    if (N)
        std::memcpy(Buffer, Data.data() + Pos, N);
    Pos += N;
    return N;
}

void TMemoryStream::Write(const void* Buffer, size_t Count)
{
    // A write past the end zero-fills any gap left by Seek.
    if (Pos + Count > Data.size())
        Data.resize(Pos + Count);
    if (Count)
        std::memcpy(Data.data() + Pos, Buffer, Count);
    Pos += Count;
}
