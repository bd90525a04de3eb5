#pragma once
// Compound files (a tree of named storages and streams in one file, in the
// published compound file binary layout) as two small classes: TStorage, one
// storage, and TStgStream, one stream, usable wherever a TByteStream is.
//
// The file layer underneath is libgsf, which can either write a new file or
// read an existing one. So a storage tree is either being written (mode with
// the Stgm::Create bit) or being read (mode without it), never both.
//
// Writing goes to a temporary file next to the target (savefile.h); Commit()
// on the root storage finishes the file and moves it into place, reports any
// write error, and removes temporary files of the same target that killed
// saves left behind. A root storage destroyed without Commit() (for example while an
// exception unwinds) leaves any existing file of that name untouched.
//
// Deliberately free of glib, libgsf and Qt headers: libgsf's headers clash
// with Qt's keywords, so they stay inside storage.cpp.

#include "core/bytestream.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// Every failure of this layer: a file that cannot be created or written, a
// missing or damaged element, an invalid name or mode.
class EStorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text raised for a file that is not a compound file, or whose kind
// cannot be determined (missing, unreadable, not a regular file).
extern const char* const TextNoStorageFile;

// Bits of the 16-bit access-mode word.
namespace Stgm {
constexpr uint16_t Read = 0x0000;
constexpr uint16_t Write = 0x0001;
constexpr uint16_t ReadWrite = 0x0002;
constexpr uint16_t ShareExclusive = 0x0010;
constexpr uint16_t ShareDenyWrite = 0x0020;
constexpr uint16_t ShareDenyRead = 0x0030;
constexpr uint16_t ShareDenyNone = 0x0040;
constexpr uint16_t Create = 0x1000;
} // namespace Stgm

// Arguments of StgMode.
enum TStgAccess : int
{
    stgRead = 0,
    stgWrite = 1,
    stgReadWrite = 2
};
enum TStgShare : int
{
    stgShareDenyNone = 0,
    stgShareDenyRead = 1,
    stgShareDenyWrite = 2,
    stgShareExclusive = 3
};
enum TStgCreation : int
{
    stgCreate = 0,
    stgConvert = 1,
    stgFailIfThere = 2,
    stgOpenExisting = 3
};
enum TStgTransaction : int
{
    stgDirect = 0,
    stgTransacted = 1
};
// A set of two options, OR-ed together; neither changes the mode word.
enum TStgOption : unsigned
{
    stgOptionPriority = 1u << 0,
    stgOptionDeleteOnRelease = 1u << 1
};

// The mode word: (stgWrite, stgShareExclusive, stgCreate) gives 0x1011 and
// (stgRead, stgShareExclusive, stgOpenExisting) 0x0010. Values outside the
// enumerations add nothing.
uint16_t StgMode(int Access, int Share, int Creation, int Transaction = stgDirect, unsigned Options = 0);

// Element types as the structured-storage service numbers them.
constexpr int32_t StgTypeStorage = 1;
constexpr int32_t StgTypeStream = 2;

struct TStgElement
{
    std::string Name; // UTF-8
    int32_t Type = 0; // StgTypeStorage or StgTypeStream
};

class TStgStream;

class TStorage
{
public:
    // The root storage of the compound file FileName. With Stgm::Create a
    // new file is started (an existing file is replaced on Commit); the
    // access must then be Write or ReadWrite. Without it the file is opened
    // for reading; anything that is not a compound file raises
    // TextNoStorageFile, a damaged one an EStorageError naming the file.
    TStorage(const std::string& FileName, uint16_t Mode);
    // The sub-storage Name of Parent, created (Stgm::Create, Parent being
    // written) or opened (Parent being read; the name is matched without
    // regard to case).
    TStorage(const std::string& Name, uint16_t Mode, TStorage& Parent);
    // Releases the storage. A root being written that was not committed is
    // discarded.
    ~TStorage();
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;

    // True when the storage was opened on a file, false inside a parent.
    const bool IsRoot;

    bool StorageExists(const std::string& Name);
    bool StreamExists(const std::string& Name);
    // True when the storage holds an element of that type whose name equals
    // Name without regard to case.
    bool ElementExists(const std::string& Name, int32_t ElementType);
    // Rewinds the enumeration of this storage's direct elements.
    void ResetEnumeration();
    // The next element of the enumeration; false when they have run out.
    bool Next(TStgElement& Element);

    // Root being written: closes every stream and storage still open, writes
    // the file's directory and moves the finished file into place. Throws an
    // EStorageError with the file name and the system's reason on failure
    // (the target is then left as it was). Not allowed on other storages.
    void Commit();

    bool Writing() const;
    const std::string& FileName() const;

private:
    friend class TStgStream;
    struct TImpl;
    struct TEnum;
    std::unique_ptr<TImpl> Stg;
    std::unique_ptr<TEnum> Enum;
    bool EnumOpen = false;
};

// One stream of a storage. Its position starts at 0. A stream of a storage
// being read can be read and sought; one of a storage being written can be
// written (and sought within what has been written).
class TStgStream final : public TByteStream
{
public:
    // Creates (Stgm::Create, Storage being written) or opens (Storage being
    // read; name matched without regard to case) the stream Name.
    TStgStream(const std::string& Name, TStorage& Storage, uint16_t Mode);
    // Closes the stream; write errors surface in TStorage::Commit.
    ~TStgStream() override;
    TStgStream(const TStgStream&) = delete;
    TStgStream& operator=(const TStgStream&) = delete;

    // Reads up to Count bytes from the position; fewer at the end. Throws
    // when the stream's data cannot be read (damaged file).
    size_t Read(void* Buffer, size_t Count) override;
    // Writes all Count bytes at the position, or throws.
    void Write(const void* Buffer, size_t Count) override;
    int64_t Size() const override;
    int64_t Position() const override;
    // Moves the position to Pos (0 to Size()).
    void Seek(int64_t Pos);
    // Finishes a stream being written; further use throws. Done by the
    // destructor too, but only here are errors reported.
    void Close();

    const std::string& Name() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};
