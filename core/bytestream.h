#pragma once
// The byte stream a series is written to and read from. The session file hands
// in a stream of its compound file; tests use the memory stream below.

#include <cstddef>
#include <cstdint>
#include <vector>

class TByteStream
{
public:
    virtual ~TByteStream() = default;
    // Reads up to Count bytes; returns how many were read (fewer at the end).
    virtual size_t Read(void* Buffer, size_t Count) = 0;
    // Writes all Count bytes or throws.
    virtual void Write(const void* Buffer, size_t Count) = 0;
    // Total size and current position in bytes, so readers can check a count
    // against what the stream can still hold before they allocate.
    virtual int64_t Size() const = 0;
    virtual int64_t Position() const = 0;
    int64_t Remaining() const { return Size() - Position(); }
};

class TMemoryStream final : public TByteStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> Bytes)
        : Data(std::move(Bytes))
    { }
    size_t Read(void* Buffer, size_t Count) override;
    void Write(const void* Buffer, size_t Count) override;
    int64_t Size() const override { return int64_t(Data.size()); }
    int64_t Position() const override { return int64_t(Pos); }
    void Seek(size_t P) { Pos = P; }
    const std::vector<uint8_t>& Bytes() const { return Data; }

private:
    std::vector<uint8_t> Data;
    size_t Pos = 0;
};
