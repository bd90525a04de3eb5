// Compound files written and read stream by stream, for the session loader's
// edge cases: exactly the streams a test names, bytes as it gives them.
#pragma once

#include "document/storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TStreams = std::vector<std::pair<std::string, std::string>>;

// A compound file with exactly the given streams in its root and, when
// given, in its "Series" storage.
inline void WriteCompound(
    const std::string& Path, const TStreams& Root, const std::optional<TStreams>& Series = {})
{
    const uint16_t Mode = StgMode(stgWrite, stgShareExclusive, stgCreate);
    TStorage R(Path, Mode);
    for (const auto& [Name, Bytes] : Root) {
        TStgStream S(Name, R, Mode);
        S.Write(Bytes.data(), Bytes.size());
        S.Close();
    }
    if (Series) {
        TStorage Sub("Series", Mode, R);
        for (const auto& [Name, Bytes] : *Series) {
            TStgStream S(Name, Sub, Mode);
            S.Write(Bytes.data(), Bytes.size());
            S.Close();
        }
    }
    R.Commit();
}

// The bytes of one stream of a file; Storage empty for the root.
inline std::string ReadCompound(const std::string& Path, const std::string& Storage, const std::string& Name)
{
    const uint16_t Mode = StgMode(stgRead, stgShareExclusive, stgOpenExisting);
    TStorage R(Path, Mode);
    std::unique_ptr<TStorage> Sub;
    if (!Storage.empty())
        Sub = std::make_unique<TStorage>(Storage, Mode, R);
    TStgStream S(Name, Sub ? *Sub : R, Mode);
    std::string Bytes(size_t(S.Size()), '\0');
    EXPECT_EQ(S.Read(Bytes.data(), Bytes.size()), Bytes.size());
    return Bytes;
}
