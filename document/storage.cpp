// Compound storage over libgsf. This file must include no Qt header: libgsf
// pulls in glib/gobject, whose "signals" member names clash with Qt's keyword.

#include "document/storage.h"

#include "core/savefile.h"
#include "document/textforms.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

const char* const TextNoStorageFile = "No storage file!";

uint16_t StgMode(int Access, int Share, int Creation, int Transaction, unsigned Options)
{
    // Neither the transaction argument nor the options change the word: every
    // storage is used in direct mode.
    (void)Transaction;
    (void)Options;
    uint16_t M = 0;
    switch (Access) {
    case stgRead:
        M |= Stgm::Read;
        break;
    case stgWrite:
        M |= Stgm::Write;
        break;
    case stgReadWrite:
        M |= Stgm::ReadWrite;
        break;
    default:
        break;
    }
    switch (Share) {
    case stgShareDenyNone:
        M |= Stgm::ShareDenyNone;
        break;
    case stgShareDenyRead:
        M |= Stgm::ShareDenyRead;
        break;
    case stgShareDenyWrite:
        M |= Stgm::ShareDenyWrite;
        break;
    case stgShareExclusive:
        M |= Stgm::ShareExclusive;
        break;
    default:
        break;
    }
    if (Creation == stgCreate)
        M |= Stgm::Create;
    return M;
}

namespace {

// Limits that keep libgsf's work on a hostile file bounded. libgsf keeps a
// bitmap of the block table on the stack and walks the directory recursively,
// one level per entry of a storage, so both must stay small. Files this
// program writes stay far below them; writing refuses to go beyond them, so
// every file written can be read back.
constexpr size_t MaxElements = 4096; // directory entries, root included
constexpr uint64_t MaxFatBytes = 32u << 20; // block table: 1 MiB bitmap
constexpr uint64_t MaxMiniFatBytes = 32u << 20;
constexpr uint64_t MaxDirectoryBytes = MaxElements * 128;
constexpr uint64_t MaxStreamSize = 0xFFFFFFFFu; // sizes are 32-bit in the file
constexpr int64_t SmallStreamLimit = 4096; // below it libgsf keeps a stream in memory
constexpr size_t ReadChunk = 1u << 20;

const unsigned char CfbSignature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };

// A name for a message: names from a damaged file may hold a NUL, which
// would end the message there.
std::string Quoted(const std::string& S)
{
    return "\"" + PrintableText(S) + "\"";
}

// ---------------------------------------------------------------------------
// glib's messages

// libgsf reports damaged files through g_warning and g_return_val_if_fail,
// which would print to the user's terminal. The damage itself surfaces as an
// exception, so the messages are dropped; those of GLib's own domains and of
// the unnamed one only while libgsf works for us.
thread_local int GsfCallDepth = 0;

void GlibLogHandler(const gchar* Domain, GLogLevelFlags Level, const gchar* Message, gpointer)
{
    bool FromGsf = Domain && std::strncmp(Domain, "libgsf", 6) == 0;
    if (FromGsf || GsfCallDepth > 0)
        return;
    g_log_default_handler(Domain, Level, Message, nullptr);
}

void InitGsf()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        const GLogLevelFlags All = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        // The null domain is libgsf's too: some of its files set none.
        for (const char* Domain : { static_cast<const char*>(nullptr), "libgsf", "libgsf:msole", "libgsf:zip",
                 "libgsf:tar", "libgsf:open_pkg", "GLib", "GLib-GObject", "GLib-GIO" })
            g_log_set_handler(Domain, All, GlibLogHandler, nullptr);
        gsf_init();
    });
}

// Held around every use of libgsf.
struct TGsfCall
{
    TGsfCall()
    {
        InitGsf();
        ++GsfCallDepth;
    }
    ~TGsfCall() { --GsfCallDepth; }
    TGsfCall(const TGsfCall&) = delete;
    TGsfCall& operator=(const TGsfCall&) = delete;
};

// ---------------------------------------------------------------------------
// Owned GObject references

template <class T> class TGRef
{
public:
    TGRef() = default;
    explicit TGRef(T* AP)
        : P(AP)
    { }
    ~TGRef() { Reset(); }
    TGRef(TGRef&& O) noexcept
        : P(std::exchange(O.P, nullptr))
    { }
    TGRef& operator=(TGRef&& O) noexcept
    {
        if (this != &O) {
            Reset();
            P = std::exchange(O.P, nullptr);
        }
        return *this;
    }
    TGRef(const TGRef&) = delete;
    TGRef& operator=(const TGRef&) = delete;
    void Reset()
    {
        if (P)
            g_object_unref(P);
        P = nullptr;
    }
    T* Get() const { return P; }
    explicit operator bool() const { return P != nullptr; }

private:
    T* P = nullptr;
};

// The reason part of a libgsf file error: libgsf prefixes the (temporary)
// file name, which would only confuse.
std::string ErrorReason(const GError* Err, const char* Fallback)
{
    if (!Err || !Err->message || !*Err->message)
        return Fallback;
    std::string M = Err->message;
    size_t P = M.rfind(": ");
    if (P != std::string::npos && P + 2 < M.size())
        M = M.substr(P + 2);
    return M;
}

struct TGErrorHolder
{
    GError* Err = nullptr;
    ~TGErrorHolder()
    {
        if (Err)
            g_error_free(Err);
    }
};

// ---------------------------------------------------------------------------
// Names

// Compound file names compare by upper-casing each character; this is the
// form they are compared in.
std::string NameKey(const std::string& Name)
{
    if (!g_utf8_validate(Name.data(), gssize(Name.size()), nullptr))
        return Name;
    std::string Key;
    Key.reserve(Name.size());
    for (const char* P = Name.data(); P < Name.data() + Name.size(); P = g_utf8_next_char(P)) {
        char Buf[6];
        Key.append(Buf, size_t(g_unichar_to_utf8(g_unichar_toupper(g_utf8_get_char(P)), Buf)));
    }
    return Key;
}

bool SameName(const std::string& A, const std::string& B)
{
    return A == B || NameKey(A) == NameKey(B);
}

// libgsf would silently cut a long name and write forbidden characters.
void CheckNewName(const std::string& Name)
{
    auto Fail
        = [&](const char* Why) { throw EStorageError("Invalid element name " + Quoted(Name) + ": " + Why); };
    if (Name.empty())
        Fail("the name is empty");
    if (Name.find('\0') != std::string::npos || !g_utf8_validate(Name.data(), gssize(Name.size()), nullptr))
        Fail("the name is not valid text");
    glong Units = 0;
    gunichar2* W = g_utf8_to_utf16(Name.data(), glong(Name.size()), nullptr, &Units, nullptr);
    g_free(W);
    if (!W)
        Fail("the name is not valid text");
    if (Units > 31)
        Fail("longer than 31 characters");
    if (Name.find_first_of("/\\:!") != std::string::npos)
        Fail("the characters / \\ : and ! are not allowed");
}

// ---------------------------------------------------------------------------
// Checking a compound file before libgsf reads it

uint32_t Le32(const unsigned char* P)
{
    return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

uint16_t Le16(const unsigned char* P)
{
    return uint16_t(P[0] | P[1] << 8);
}

bool ReadAt(int Fd, uint64_t Offset, void* Buffer, size_t Count)
{
    auto* B = static_cast<unsigned char*>(Buffer);
    while (Count > 0) {
        ssize_t N = pread(Fd, B, Count, off_t(Offset));
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        B += N;
        Offset += uint64_t(N);
        Count -= size_t(N);
    }
    return true;
}

[[noreturn]] void Damaged(const std::string& FileName, const std::string& Why)
{
    throw EStorageError("Damaged storage file " + Quoted(FileName) + ": " + Why);
}

// Verifies the header, the block table and the lengths of the directory and
// small-block table chains, so that libgsf's memory and stack use stay
// bounded by the limits above whatever the file holds.
void CheckCompoundFile(int Fd, uint64_t FileSize, const std::string& FileName)
{
    constexpr uint32_t FreeSector = 0xFFFFFFFFu;
    unsigned char H[512];
    if (FileSize < sizeof H || !ReadAt(Fd, 0, H, sizeof H))
        Damaged(FileName, "the header is incomplete");
    unsigned Shift = Le16(H + 0x1E);
    unsigned MiniShift = Le16(H + 0x20);
    uint32_t NumFat = Le32(H + 0x2C);
    uint32_t DirStart = Le32(H + 0x30);
    uint32_t Cutoff = Le32(H + 0x38);
    uint32_t MiniFatStart = Le32(H + 0x3C);
    uint32_t DifatStart = Le32(H + 0x44);
    uint32_t NumDifat = Le32(H + 0x48);
    if ((Shift != 9 && Shift != 12) || MiniShift != 6 || Cutoff != 4096)
        Damaged(FileName, "unsupported sector sizes");
    const uint64_t SectorSize = uint64_t(1) << Shift;
    if (FileSize <= SectorSize)
        Damaged(FileName, "the file holds no sectors");
    const uint64_t Sectors = (FileSize - SectorSize + SectorSize - 1) / SectorSize;
    if (NumFat == 0 || NumFat > Sectors || uint64_t(NumFat) * SectorSize > MaxFatBytes || NumDifat > Sectors)
        Damaged(FileName, "invalid block allocation table");

    // Where the block table's sectors lie: 109 in the header, the rest in a
    // chain of further sectors.
    const size_t PerSector = size_t(SectorSize / 4);
    std::vector<uint32_t> FatSectors;
    FatSectors.reserve(NumFat);
    for (size_t i = 0; i < 109 && FatSectors.size() < NumFat; ++i)
        FatSectors.push_back(Le32(H + 0x4C + 4 * i));
    std::vector<unsigned char> Buf(static_cast<size_t>(SectorSize));
    uint32_t Next = DifatStart;
    for (uint32_t d = 0; d < NumDifat && FatSectors.size() < NumFat; ++d) {
        if (Next >= Sectors || !ReadAt(Fd, SectorSize + Next * SectorSize, Buf.data(), Buf.size()))
            Damaged(FileName, "invalid block allocation table");
        for (size_t i = 0; i + 1 < PerSector && FatSectors.size() < NumFat; ++i)
            FatSectors.push_back(Le32(Buf.data() + 4 * i));
        Next = Le32(Buf.data() + 4 * (PerSector - 1));
    }
    if (FatSectors.size() < NumFat)
        Damaged(FileName, "invalid block allocation table");

    std::vector<uint32_t> Fat(size_t(NumFat) * PerSector, FreeSector);
    for (size_t k = 0; k < FatSectors.size(); ++k) {
        uint32_t S = FatSectors[k];
        if (S == FreeSector)
            continue; // libgsf takes a missing table sector as all free
        if (S >= Sectors || !ReadAt(Fd, SectorSize + S * SectorSize, Buf.data(), Buf.size()))
            Damaged(FileName, "invalid block allocation table");
        for (size_t i = 0; i < PerSector; ++i)
            Fat[k * PerSector + i] = Le32(Buf.data() + 4 * i);
    }

    auto ChainLength = [&](uint32_t Start) {
        std::vector<bool> Seen(Fat.size());
        uint64_t Len = 0;
        for (uint32_t B = Start; B < Fat.size() && !Seen[B]; B = Fat[B]) {
            Seen[B] = true;
            ++Len;
        }
        return Len;
    };
    uint64_t DirLen = ChainLength(DirStart);
    if (DirLen == 0 || DirStart >= Sectors)
        Damaged(FileName, "the directory is missing");
    if (DirLen * SectorSize > MaxDirectoryBytes)
        Damaged(FileName, "too many directory entries");
    if (ChainLength(MiniFatStart) * SectorSize > MaxMiniFatBytes)
        Damaged(FileName, "invalid small-block allocation table");

    // The root entry's size is that of the small-block data; libgsf sizes a
    // table after it without checking it against the file.
    unsigned char Root[128];
    if (!ReadAt(Fd, SectorSize + DirStart * SectorSize, Root, sizeof Root))
        Damaged(FileName, "the directory is missing");
    if (Le32(Root + 0x78) > FileSize)
        Damaged(FileName, "invalid root entry");

    // libgsf drops an entry whose stream is larger than the file together
    // with every entry below it in the directory's tree, so a damaged
    // "Picture" would be reported as some other stream missing. Each entry
    // reachable from the root is checked here, to name the one at fault.
    std::vector<uint32_t> DirSectors;
    {
        std::vector<bool> Seen(Fat.size());
        for (uint32_t B = DirStart; B < Fat.size() && !Seen[B]; B = Fat[B]) {
            Seen[B] = true;
            DirSectors.push_back(B);
        }
    }
    const uint64_t PerDirSector = SectorSize / 128;
    const uint64_t Entries = DirSectors.size() * PerDirSector;
    const auto ReadEntry = [&](uint32_t i, unsigned char* E) {
        const uint64_t Sector = DirSectors[i / PerDirSector];
        return ReadAt(Fd, SectorSize + Sector * SectorSize + (i % PerDirSector) * 128, E, 128);
    };
    constexpr uint32_t NoEntry = 0xFFFFFFFFu;
    std::vector<bool> Visited(static_cast<size_t>(Entries));
    std::vector<uint32_t> Pending { Le32(Root + 0x4C) };
    unsigned char E[128];
    while (!Pending.empty()) {
        const uint32_t i = Pending.back();
        Pending.pop_back();
        if (i == NoEntry || i >= Entries || Visited[i] || !ReadEntry(i, E))
            continue;
        Visited[i] = true;
        Pending.push_back(Le32(E + 0x44));
        Pending.push_back(Le32(E + 0x48));
        if (E[0x42] == 1)
            Pending.push_back(Le32(E + 0x4C));
        const uint64_t Size = Shift == 9 ? Le32(E + 0x78) : (uint64_t(Le32(E + 0x7C)) << 32 | Le32(E + 0x78));
        if (E[0x42] == 2 && Size > FileSize) {
            // The name: UTF-16, its length in bytes with the closing NUL.
            const unsigned Units = std::min<unsigned>(Le16(E + 0x40), 64) / 2;
            gunichar2 Utf16[32];
            for (unsigned k = 0; k < Units; ++k)
                Utf16[k] = gunichar2(Le16(E + 2 * k));
            glong Written = 0;
            gchar* Name
                = g_utf16_to_utf8(Utf16, glong(Units > 0 ? Units - 1 : 0), nullptr, &Written, nullptr);
            const std::string Text = Name ? std::string(Name, size_t(Written)) : std::string("?");
            g_free(Name);
            Damaged(FileName, "invalid size of the stream " + Quoted(Text));
        }
    }
}

// ---------------------------------------------------------------------------

void CheckNotCommitted(bool Closed, const std::string& FileName)
{
    if (Closed)
        throw EStorageError("The storage file " + Quoted(FileName) + " has already been closed");
}

} // namespace

// What every storage and stream of one file shares.
struct TStgFile
{
    std::string FileName;
    bool Writing = false;
    // Reading
    TGRef<GsfInfile> InRoot;
    uint64_t FileSize = 0;
    // Writing: into Temp, moved over the file on Commit.
    TTempFile Temp;
    std::string FinishReason; // why moving it into place failed
    TGRef<GsfOutput> Sink;
    TGRef<GsfOutfile> OutRoot;
    bool Closed = false;
    // Streams and sub-storages not yet closed, in the order opened; their
    // owners hold the references.
    std::vector<GsfOutput*> OpenOutputs;
    // libgsf writes a stream of 4096 bytes or more straight into the file,
    // so only one such stream may be open at a time.
    const void* LargeWriter = nullptr;
    size_t ElementCount = 1;

    // The sink's error, if any, as text.
    bool SinkFailed(std::string& Reason) const
    {
        const GError* E = Sink ? gsf_output_error(Sink.Get()) : nullptr;
        if (!E)
            return false;
        Reason = ErrorReason(E, "write error");
        return true;
    }

    void CloseOutput(GsfOutput* Out)
    {
        auto It = std::find(OpenOutputs.begin(), OpenOutputs.end(), Out);
        if (It != OpenOutputs.end())
            OpenOutputs.erase(It);
        if (!gsf_output_is_closed(Out))
            gsf_output_close(Out);
    }

    // Closes the root; Discard throws away what has been written, leaving
    // any file of that name as it was.
    bool CloseRoot(bool Discard)
    {
        Closed = true;
        while (!OpenOutputs.empty()) {
            GsfOutput* Out = OpenOutputs.back();
            OpenOutputs.pop_back();
            if (!gsf_output_is_closed(Out))
                gsf_output_close(Out);
        }
        LargeWriter = nullptr;
        if (Discard)
            gsf_output_set_error(Sink.Get(), 0, "discarded");
        bool Ok = gsf_output_close(GSF_OUTPUT(OutRoot.Get()));
        if (!gsf_output_is_closed(Sink.Get()))
            Ok = gsf_output_close(Sink.Get()) && Ok;
        std::string Reason;
        if (Discard || !Ok || SinkFailed(Reason)) {
            DiscardTempFile(Temp);
        } else if (!CommitTempFile(Temp, FinishReason)) {
            Ok = false;
        }
        return Ok;
    }
};

struct TStorage::TImpl
{
    std::shared_ptr<TStgFile> File;
    std::string Name; // element name; the file name for the root
    TGRef<GsfInfile> In;
    TGRef<GsfOutfile> Out;
    // Elements: read from the file once, or created so far when writing.
    bool ElementsLoaded = false;
    std::vector<TStgElement> Elements; // Type 0: not yet determined
    std::unordered_set<std::string> CreatedKeys; // NameKey of each element created

    void LoadElements()
    {
        if (ElementsLoaded || File->Writing)
            return;
        int N = gsf_infile_num_children(In.Get());
        for (int i = 0; i < N; ++i) {
            const char* S = gsf_infile_name_by_index(In.Get(), i);
            Elements.push_back({ S ? S : "", 0 });
        }
        ElementsLoaded = true;
    }

    int32_t TypeOf(size_t i)
    {
        if (Elements[i].Type == 0) {
            // libgsf tells a storage from a stream only on an opened child.
            // Opening fails only for a stream whose data is damaged.
            TGRef<GsfInput> Child(gsf_infile_child_by_index(In.Get(), int(i)));
            bool IsStorage = Child && GSF_IS_INFILE(Child.Get())
                && gsf_infile_num_children(GSF_INFILE(Child.Get())) >= 0;
            Elements[i].Type = IsStorage ? StgTypeStorage : StgTypeStream;
        }
        return Elements[i].Type;
    }

    // Index of the element Name of type Type: an exact match first, then one
    // without regard to case; -1 when there is none.
    int Find(const std::string& Name, int32_t Type)
    {
        LoadElements();
        int Loose = -1;
        for (size_t i = 0; i < Elements.size(); ++i) {
            if (Elements[i].Name == Name && TypeOf(i) == Type)
                return int(i);
            if (Loose < 0 && SameName(Elements[i].Name, Name) && TypeOf(i) == Type)
                Loose = int(i);
        }
        return Loose;
    }

    const char* KindText(int32_t Type) const { return Type == StgTypeStorage ? "storage" : "stream"; }

    // A new element of this storage being written.
    void CheckCanCreate(const std::string& NewName, int32_t Type, uint16_t Mode)
    {
        CheckNotCommitted(File->Closed, File->FileName);
        if (!(Mode & Stgm::Create))
            throw EStorageError(std::string("Cannot open the ") + KindText(Type) + " " + Quoted(NewName)
                + " in " + Quoted(File->FileName) + ": the file is being written");
        CheckNewName(NewName);
        if (CreatedKeys.count(NameKey(NewName)))
            throw EStorageError(
                "The element " + Quoted(NewName) + " already exists in " + Quoted(File->FileName));
        if (File->ElementCount >= MaxElements)
            throw EStorageError("Too many elements in " + Quoted(File->FileName));
        if (gsf_output_is_closed(GSF_OUTPUT(Out.Get())))
            throw EStorageError("The storage " + Quoted(Name) + " has already been closed");
    }

    // An element of this storage being read; returns its index.
    int CheckCanOpen(const std::string& ElemName, int32_t Type, uint16_t Mode)
    {
        if ((Mode & Stgm::Create) || (Mode & 3) != Stgm::Read)
            throw EStorageError(std::string("Cannot create or write the ") + KindText(Type) + " "
                + Quoted(ElemName) + ": " + Quoted(File->FileName) + " is open for reading");
        int i = Find(ElemName, Type);
        if (i < 0)
            throw EStorageError(std::string("The ") + KindText(Type) + " " + Quoted(ElemName)
                + " is missing in " + Quoted(File->FileName));
        return i;
    }
};

struct TStorage::TEnum
{
    size_t Pos = 0;
};

TStorage::TStorage(const std::string& FileName, uint16_t Mode)
    : IsRoot(true)
    , Stg(std::make_unique<TImpl>())
{
    TGsfCall Call;
    auto File = std::make_shared<TStgFile>();
    File->FileName = FileName;
    Stg->Name = FileName;
    if (Mode & Stgm::Create) {
        if ((Mode & 3) != Stgm::Write && (Mode & 3) != Stgm::ReadWrite)
            throw EStorageError("Cannot create " + Quoted(FileName) + ": the mode asks for no write access");
        File->Writing = true;
        std::string Why;
        if (!OpenTempFile(FileName, File->Temp, Why))
            throw EStorageError("Cannot create " + Quoted(FileName) + ": " + Why);
        // The file stays open until Commit moves it into place.
        File->Sink
            = TGRef<GsfOutput>(gsf_output_stdio_new_FILE(File->Temp.Path.c_str(), File->Temp.File, TRUE));
        if (!File->Sink) {
            DiscardTempFile(File->Temp);
            throw EStorageError("Cannot create " + Quoted(FileName) + ": the file cannot be written");
        }
        File->OutRoot = TGRef<GsfOutfile>(gsf_outfile_msole_new(File->Sink.Get()));
        std::string Reason;
        if (!File->OutRoot || File->SinkFailed(Reason)) {
            if (File->OutRoot)
                File->CloseRoot(true);
            else {
                gsf_output_set_error(File->Sink.Get(), 0, "discarded");
                gsf_output_close(File->Sink.Get());
                DiscardTempFile(File->Temp);
            }
            throw EStorageError(
                "Cannot create " + Quoted(FileName) + ": " + (Reason.empty() ? "write error" : Reason));
        }
        Stg->Out = TGRef<GsfOutfile>(GSF_OUTFILE(g_object_ref(File->OutRoot.Get())));
        Stg->ElementsLoaded = true;
        Stg->File = std::move(File);
        return;
    }

    // Anything that cannot be confirmed to be a compound file is "no storage
    // file"; that includes a missing or unreadable file and special files
    // (O_NONBLOCK keeps a fifo from blocking the open).
    int Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        throw EStorageError(TextNoStorageFile);
    struct stat St;
    unsigned char Sig[8];
    if (fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || uint64_t(St.st_size) < sizeof Sig
        || !ReadAt(Fd, 0, Sig, sizeof Sig) || std::memcmp(Sig, CfbSignature, sizeof Sig) != 0) {
        close(Fd);
        throw EStorageError(TextNoStorageFile);
    }
    if ((Mode & 3) != Stgm::Read) {
        close(Fd);
        throw EStorageError(
            "Cannot open " + Quoted(FileName) + " for writing: an existing storage file can only be read");
    }
    File->FileSize = uint64_t(St.st_size);
    try {
        CheckCompoundFile(Fd, File->FileSize, FileName);
    } catch (...) {
        close(Fd);
        throw;
    }
    int Flags = fcntl(Fd, F_GETFL);
    FILE* F = Flags < 0 || fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) < 0 ? nullptr : fdopen(Fd, "rb");
    if (!F) {
        close(Fd);
        throw EStorageError(TextNoStorageFile);
    }
    TGRef<GsfInput> Source(gsf_input_stdio_new_FILE(FileName.c_str(), F, FALSE)); // owns F now
    if (!Source)
        throw EStorageError(TextNoStorageFile);
    TGErrorHolder Err;
    File->InRoot = TGRef<GsfInfile>(gsf_infile_msole_new(Source.Get(), &Err.Err));
    if (!File->InRoot)
        Damaged(FileName, ErrorReason(Err.Err, "the file cannot be read"));
    Stg->In = TGRef<GsfInfile>(GSF_INFILE(g_object_ref(File->InRoot.Get())));
    Stg->File = std::move(File);
}

TStorage::TStorage(const std::string& Name, uint16_t Mode, TStorage& Parent)
    : IsRoot(false)
    , Stg(std::make_unique<TImpl>())
{
    TGsfCall Call;
    TImpl& P = *Parent.Stg;
    Stg->File = P.File;
    Stg->Name = Name;
    if (P.File->Writing) {
        P.CheckCanCreate(Name, StgTypeStorage, Mode);
        GsfOutput* Child = gsf_outfile_new_child(P.Out.Get(), Name.c_str(), TRUE);
        if (!Child)
            throw EStorageError(
                "Cannot create the storage " + Quoted(Name) + " in " + Quoted(P.File->FileName));
        Stg->Out = TGRef<GsfOutfile>(GSF_OUTFILE(Child));
        Stg->ElementsLoaded = true;
        P.Elements.push_back({ Name, StgTypeStorage });
        P.CreatedKeys.insert(NameKey(Name));
        P.File->OpenOutputs.push_back(Child);
        ++P.File->ElementCount;
        return;
    }
    int i = P.CheckCanOpen(Name, StgTypeStorage, Mode);
    GsfInput* Child = gsf_infile_child_by_index(P.In.Get(), i);
    if (!Child || !GSF_IS_INFILE(Child)) {
        if (Child)
            g_object_unref(Child);
        Damaged(P.File->FileName, "cannot read the storage " + Quoted(Name));
    }
    Stg->In = TGRef<GsfInfile>(GSF_INFILE(Child));
}

TStorage::~TStorage()
{
    TGsfCall Call;
    Enum.reset();
    if (!Stg->File)
        return;
    TStgFile& F = *Stg->File;
    if (F.Writing) {
        if (IsRoot) {
            if (!F.Closed)
                F.CloseRoot(true);
        } else if (Stg->Out)
            F.CloseOutput(GSF_OUTPUT(Stg->Out.Get()));
    }
    Stg->In.Reset();
    Stg->Out.Reset();
}

bool TStorage::StorageExists(const std::string& Name)
{
    return ElementExists(Name, StgTypeStorage);
}

bool TStorage::StreamExists(const std::string& Name)
{
    return ElementExists(Name, StgTypeStream);
}

bool TStorage::ElementExists(const std::string& Name, int32_t ElementType)
{
    TGsfCall Call;
    ResetEnumeration();
    // Names are compared before types: learning a type means opening the
    // element.
    while (Enum->Pos < Stg->Elements.size()) {
        size_t i = Enum->Pos++;
        if (SameName(Stg->Elements[i].Name, Name) && Stg->TypeOf(i) == ElementType)
            return true;
    }
    return false;
}

void TStorage::ResetEnumeration()
{
    TGsfCall Call;
    if (!EnumOpen) {
        Stg->LoadElements();
        Enum = std::make_unique<TEnum>();
        EnumOpen = true;
    }
    Enum->Pos = 0;
}

bool TStorage::Next(TStgElement& Element)
{
    TGsfCall Call;
    if (!EnumOpen)
        ResetEnumeration();
    if (Enum->Pos >= Stg->Elements.size())
        return false;
    size_t i = Enum->Pos++;
    Stg->TypeOf(i);
    Element = Stg->Elements[i];
    return true;
}

void TStorage::Commit()
{
    TGsfCall Call;
    TStgFile& F = *Stg->File;
    if (!IsRoot || !F.Writing)
        throw EStorageError("Only the root storage of a file being written can be committed");
    CheckNotCommitted(F.Closed, F.FileName);
    bool Ok = F.CloseRoot(false);
    std::string Reason;
    if (F.SinkFailed(Reason) || !Ok) {
        if (Reason.empty())
            Reason = F.FinishReason;
        throw EStorageError("Cannot write " + Quoted(F.FileName) + ": "
            + (Reason.empty() ? std::string("write error") : Reason));
    }
}

bool TStorage::Writing() const
{
    return Stg->File->Writing;
}

const std::string& TStorage::FileName() const
{
    return Stg->File->FileName;
}

// ---------------------------------------------------------------------------

struct TStgStream::TImpl
{
    std::shared_ptr<TStgFile> File;
    std::string Name;
    TGRef<GsfInput> In;
    int64_t InSize = 0;
    TGRef<GsfOutput> Out;

    [[noreturn]] void WriteFailed(const std::string& Reason) const
    {
        throw EStorageError(
            "Cannot write the stream " + Quoted(Name) + " of " + Quoted(File->FileName) + ": " + Reason);
    }

    void CheckWritable() const
    {
        if (!Out)
            throw EStorageError(
                "The stream " + Quoted(Name) + " of " + Quoted(File->FileName) + " is open for reading");
        if (File->Closed || gsf_output_is_closed(Out.Get()))
            throw EStorageError("The stream " + Quoted(Name) + " has already been closed");
    }

    void CheckSink() const
    {
        std::string Reason;
        if (File->SinkFailed(Reason))
            WriteFailed(Reason);
        if (const GError* E = gsf_output_error(Out.Get()))
            WriteFailed(ErrorReason(E, "write error"));
    }
};

TStgStream::TStgStream(const std::string& Name, TStorage& Storage, uint16_t Mode)
    : Impl(std::make_unique<TImpl>())
{
    TGsfCall Call;
    TStorage::TImpl& P = *Storage.Stg;
    Impl->File = P.File;
    Impl->Name = Name;
    if (P.File->Writing) {
        P.CheckCanCreate(Name, StgTypeStream, Mode);
        GsfOutput* Child = gsf_outfile_new_child(P.Out.Get(), Name.c_str(), FALSE);
        if (!Child)
            throw EStorageError(
                "Cannot create the stream " + Quoted(Name) + " in " + Quoted(P.File->FileName));
        Impl->Out = TGRef<GsfOutput>(Child);
        P.Elements.push_back({ Name, StgTypeStream });
        P.CreatedKeys.insert(NameKey(Name));
        P.File->OpenOutputs.push_back(Child);
        ++P.File->ElementCount;
        return;
    }
    int i = P.CheckCanOpen(Name, StgTypeStream, Mode);
    Impl->In = TGRef<GsfInput>(gsf_infile_child_by_index(P.In.Get(), i));
    if (!Impl->In)
        Damaged(P.File->FileName, "cannot read the stream " + Quoted(Name));
    // A stream can never hold more than the file; a larger size is damage.
    Impl->InSize = gsf_input_size(Impl->In.Get());
    if (Impl->InSize < 0 || uint64_t(Impl->InSize) > P.File->FileSize)
        Damaged(P.File->FileName, "invalid size of the stream " + Quoted(Name));
}

TStgStream::~TStgStream()
{
    TGsfCall Call;
    if (Impl->Out) {
        if (Impl->File->LargeWriter == Impl.get())
            Impl->File->LargeWriter = nullptr;
        if (!Impl->File->Closed)
            Impl->File->CloseOutput(Impl->Out.Get());
    }
    Impl->In.Reset();
    Impl->Out.Reset();
}

size_t TStgStream::Read(void* Buffer, size_t Count)
{
    TGsfCall Call;
    if (!Impl->In)
        throw EStorageError("The stream " + Quoted(Impl->Name) + " of " + Quoted(Impl->File->FileName)
            + " is open for writing");
    int64_t Pos = gsf_input_tell(Impl->In.Get());
    size_t N = size_t(std::min<uint64_t>(Count, uint64_t(std::max<int64_t>(0, Impl->InSize - Pos))));
    auto* B = static_cast<guint8*>(Buffer);
    for (size_t Done = 0; Done < N;) {
        size_t Chunk = std::min(N - Done, ReadChunk);
        if (!gsf_input_read(Impl->In.Get(), Chunk, B + Done))
            Damaged(Impl->File->FileName, "cannot read the stream " + Quoted(Impl->Name));
        Done += Chunk;
    }
    return N;
}

void TStgStream::Write(const void* Buffer, size_t Count)
{
    TGsfCall Call;
    Impl->CheckWritable();
    if (Count == 0)
        return;
    int64_t Pos = gsf_output_tell(Impl->Out.Get());
    if (uint64_t(Pos) + Count > MaxStreamSize)
        Impl->WriteFailed("a stream cannot exceed 4 GiB");
    if (Pos + int64_t(Count) >= SmallStreamLimit) {
        if (Impl->File->LargeWriter && Impl->File->LargeWriter != Impl.get())
            Impl->WriteFailed("another stream of 4096 bytes or more is still open");
        Impl->File->LargeWriter = Impl.get();
    }
    bool Ok = gsf_output_write(Impl->Out.Get(), Count, static_cast<const guint8*>(Buffer));
    Impl->CheckSink();
    if (!Ok)
        Impl->WriteFailed("write error");
}

int64_t TStgStream::Size() const
{
    if (Impl->In)
        return Impl->InSize;
    return gsf_output_size(Impl->Out.Get());
}

int64_t TStgStream::Position() const
{
    if (Impl->In)
        return gsf_input_tell(Impl->In.Get());
    return gsf_output_tell(Impl->Out.Get());
}

void TStgStream::Seek(int64_t Pos)
{
    TGsfCall Call;
    if (Pos < 0 || Pos > Size())
        throw EStorageError("Invalid position in the stream " + Quoted(Impl->Name));
    if (Impl->In) {
        if (gsf_input_seek(Impl->In.Get(), Pos, G_SEEK_SET))
            Damaged(Impl->File->FileName, "cannot read the stream " + Quoted(Impl->Name));
        return;
    }
    Impl->CheckWritable();
    bool Ok = gsf_output_seek(Impl->Out.Get(), Pos, G_SEEK_SET);
    Impl->CheckSink();
    if (!Ok)
        Impl->WriteFailed("cannot seek");
}

void TStgStream::Close()
{
    TGsfCall Call;
    if (!Impl->Out || gsf_output_is_closed(Impl->Out.Get()))
        return;
    CheckNotCommitted(Impl->File->Closed, Impl->File->FileName);
    if (Impl->File->LargeWriter == Impl.get())
        Impl->File->LargeWriter = nullptr;
    bool Ok = gsf_output_close(Impl->Out.Get());
    auto& Open = Impl->File->OpenOutputs;
    Open.erase(std::remove(Open.begin(), Open.end(), Impl->Out.Get()), Open.end());
    Impl->CheckSink();
    if (!Ok)
        Impl->WriteFailed("write error");
}

const std::string& TStgStream::Name() const
{
    return Impl->Name;
}
