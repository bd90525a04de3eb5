// Compound storage: writing and reading back a tree, names, existence tests,
// files that are not (or no longer) compound files, write failures, and a
// check of the written layout by an independent reader.

#include "core/datainput.h"
#include "document/storage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const uint16_t WriteMode
    = StgMode(stgWrite, stgShareExclusive, stgCreate, stgDirect, stgOptionDeleteOnRelease);
const uint16_t ReadMode
    = StgMode(stgRead, stgShareExclusive, stgOpenExisting, stgDirect, stgOptionDeleteOnRelease);

// Gives the same bytes for the same Seed on every run, because the mt19937 sequence is fixed by
// the standard. This lets the writer and the expected tree build identical content independently.
// Only the low 8 bits of each 32-bit draw are kept.
std::string Bytes(size_t N, unsigned Seed)
{
    std::string S(N, '\0');
    std::mt19937 R(Seed);
    for (char& C : S)
        C = char(R() & 0xFF);
    return S;
}

// Writes the whole of Data in one call and checks that the stream's size counts exactly those
// bytes. The stream is closed when S leaves scope at the end of the function, before the caller
// opens the next element.
void WriteStream(TStorage& Stg, const std::string& Name, const std::string& Data)
{
    TStgStream S(Name, Stg, WriteMode);
    S.Write(Data.data(), Data.size());
    EXPECT_EQ(S.Size(), int64_t(Data.size()));
}

// Reads in 1000-byte chunks until Read returns 0. For example, the 12345-byte Binary takes 12 full
// reads, then one of 345 bytes, then a read of 0 that ends the loop.
std::string ReadAll(TStgStream& S)
{
    std::string Out;
    char Buf[1000];
    while (size_t N = S.Read(Buf, sizeof Buf))
        Out.append(Buf, N);
    return Out;
}

// The whole tree below Stg: path -> stream bytes, or "<storage>".
using TTree = std::map<std::string, std::string>;
// Builds a flat map keyed by slash-joined paths, such as "Series/Serie0". Storages map to
// "<storage>" and are walked recursively through their own TStorage. Elements are gathered first
// and opened only afterwards, so the walk over Stg ends before any child is opened.
void ReadTree(TStorage& Stg, const std::string& Prefix, TTree& Tree)
{
    std::vector<TStgElement> Elements;
    TStgElement E;
    // Rewinds first, so the walk starts at the first element even if Stg was enumerated before.
    Stg.ResetEnumeration();
    while (Stg.Next(E))
        Elements.push_back(E);
    for (const TStgElement& El : Elements) {
        std::string Path = Prefix + El.Name;
        if (El.Type == StgTypeStorage) {
            Tree[Path] = "<storage>";
            TStorage Sub(El.Name, ReadMode, Stg);
            ReadTree(Sub, Path + "/", Tree);
        } else {
            TStgStream S(El.Name, Stg, ReadMode);
            Tree[Path] = ReadAll(S);
        }
    }
}

// Opens the file read-only and returns its whole tree. A file that is damaged or not a compound
// file throws EStorageError from here, which the damage tests rely on.
TTree ReadFile(const std::string& FileName)
{
    TStorage Root(FileName, ReadMode);
    TTree Tree;
    ReadTree(Root, "", Tree);
    return Tree;
}

// Returns the file's raw bytes unchanged, or an empty string when the file cannot be opened, since
// a failed stream yields no characters.
std::string FileText(const std::string& FileName)
{
    std::ifstream F(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), {});
}

void PutFile(const std::string& FileName, const std::string& Data)
{
    // Truncates, so any earlier content of the file is replaced completely.
    std::ofstream F(FileName, std::ios::binary | std::ios::trunc);
    F.write(Data.data(), std::streamsize(Data.size()));
}

// Names of the files in a folder, to show that no temporary file is left.
QStringList Entries(const QTemporaryDir& Dir)
{
    // Hidden files are listed too, so a leftover dot-file would show up. Sorting by name makes the
    // comparison with a QStringList independent of directory order.
    return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const std::string Binary = Bytes(12345, 1); // past the 4096 bytes kept in the small-block area
// 300 bytes, well under the 4096-byte limit, so this stays in the small-block area, unlike Binary.
const std::string Small = Bytes(300, 2);
const std::string Umlauts = "Gr\xC3\xBC\xC3\x9F"
                            "e \xCE\xA9"; // "Grüße Ω"
const std::string Cyrillic = "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5"; // "Данные"

// Writes the tree of ExpectedTree() to FileName.
void WriteSample(const std::string& FileName)
{
    // Nested blocks close Deep and Nothing before "Names" is written into Series, so a storage
    // gets a stream after one of its substorages was closed. Nothing is created and left empty.
    // The file exists only once Commit is called at the end.
    TStorage Root(FileName, WriteMode);
    EXPECT_TRUE(Root.IsRoot);
    WriteStream(Root, "Content", "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n");
    WriteStream(Root, "Binary", Binary);
    WriteStream(Root, "Empty", "");
    WriteStream(Root, Umlauts, Small);
    {
        TStorage Series("Series", WriteMode, Root);
        EXPECT_FALSE(Series.IsRoot);
        WriteStream(Series, "Serie0", Small.substr(0, 17));
        {
            TStorage Deep(Cyrillic, WriteMode, Series);
            // 5000 bytes, past the small-block limit: a large stream inside a nested storage.
            WriteStream(Deep, "Bytes", Binary.substr(0, 5000));
            TStorage Nothing("Nothing", WriteMode, Deep);
        }
        WriteStream(Series, "Names", "Serie0=a=b\r\n");
    }
    Root.Commit();
}

// Keys are ordered by std::map, so comparing with ReadFile does not depend on the order in which
// elements are enumerated.
TTree ExpectedTree()
{
    return {
        { "Content", "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n" },
        { "Binary", Binary },
        { "Empty", "" },
        { Umlauts, Small },
        { "Series", "<storage>" },
        { "Series/Serie0", Small.substr(0, 17) },
        { "Series/" + Cyrillic, "<storage>" },
        { "Series/" + Cyrillic + "/Bytes", Binary.substr(0, 5000) },
        { "Series/" + Cyrillic + "/Nothing", "<storage>" },
        { "Series/Names", "Serie0=a=b\r\n" },
    };
}

// Each test gets a fresh temporary directory, so file names can repeat between tests and Entries
// sees only that test's files.
class StorageTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    std::string Path(const char* Name) const { return Dir.filePath(Name).toStdString(); }
};

} // namespace

TEST(StgModeTest, WordIsTheOrOfTheArgumentBits)
{
    struct TCase
    {
        int Access, Share, Creation, Transaction;
        unsigned Options;
        uint16_t Word;
    };
    const TCase Cases[] = {
        { stgWrite, stgShareExclusive, stgCreate, stgDirect, stgOptionDeleteOnRelease, 0x1011 },
        { stgRead, stgShareExclusive, stgOpenExisting, stgDirect, stgOptionDeleteOnRelease, 0x0010 },
        { stgReadWrite, stgShareDenyNone, stgConvert, stgTransacted, stgOptionPriority, 0x0042 },
        { stgRead, stgShareDenyRead, stgFailIfThere, stgDirect, 0, 0x0030 },
        { stgWrite, stgShareDenyWrite, stgCreate, stgTransacted, 3, 0x1021 },
        { 7, 9, -1, 0, 0, 0x0000 }, // values outside the enumerations add nothing
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(StgMode(C.Access, C.Share, C.Creation, C.Transaction, C.Options), C.Word)
            << C.Access << " " << C.Share << " " << C.Creation;
    EXPECT_EQ(WriteMode, Stgm::Create | Stgm::ShareExclusive | Stgm::Write);
    EXPECT_EQ(ReadMode, Stgm::ShareExclusive | Stgm::Read);
}

TEST_F(StorageTest, TreeSurvivesWritingAndReading)
{
    const std::string F = Path("tree.phs");
    WriteSample(F);
    EXPECT_EQ(ReadFile(F), ExpectedTree());
    EXPECT_EQ(Entries(Dir), QStringList { "tree.phs" }); // no temporary file left behind

    // Positions, sizes and seeking of a stream being read.
    TStorage Root(F, ReadMode);
    TStgStream S("Binary", Root, ReadMode);
    EXPECT_EQ(S.Size(), int64_t(Binary.size()));
    std::string Part(100, '\0');
    // Seeking to 12300 of 12345 bytes leaves 45, so the 100-byte read returns 45 and fills only
    // the start of Part.
    S.Seek(12300);
    EXPECT_EQ(S.Read(Part.data(), Part.size()), 45u); // fewer at the end
    EXPECT_EQ(Part.substr(0, 45), Binary.substr(12300));
    EXPECT_EQ(S.Position(), S.Size());
    EXPECT_EQ(S.Read(Part.data(), 1), 0u);
    // Seeking to Size itself is allowed, since Position equals Size after the read above. One byte
    // past it throws.
    EXPECT_THROW(S.Seek(S.Size() + 1), EStorageError);
    EXPECT_THROW(S.Write("x", 1), EStorageError); // opened for reading
}

TEST_F(StorageTest, SeriesTravelsThroughTheByteStreamInterface)
{
    const std::string F = Path("series.phs");
    TDataInput Input;
    TDataSet* Out = Input.AddSeries();
    for (int i = 0; i < 700; ++i) // 5604 bytes: a stream outside the small-block area
        Out->AddPoint(i * 3 - 1000, -i);
    {
        TStorage Root(F, WriteMode);
        TStorage Series("Series", WriteMode, Root);
        TStgStream S("Serie0", Series, WriteMode);
        Out->SaveToStream(S);
        // The expected size is 4 bytes plus 8 per point: 4 + 8 × 700 = 5604.
        EXPECT_EQ(S.Size(), 4 + 8 * 700);
        EXPECT_THROW(S.Read(nullptr, 0), EStorageError); // opened for writing
        Root.Commit(); // closes the stream and storage still open
        // Commit closed S, so writing through it afterwards throws.
        EXPECT_THROW(S.Write("x", 1), EStorageError);
    }
    TStorage Root(F, ReadMode);
    TStorage Series("series", ReadMode, Root); // opened without regard to case
    TStgStream S("SERIE0", Series, ReadMode);
    TDataSet* In = Input.AddSeries();
    In->LoadFromStream(S);
    EXPECT_EQ(In->Points, Out->Points);
    // The load consumed exactly the bytes that SaveToStream wrote, no more and no fewer.
    EXPECT_EQ(S.Remaining(), 0);
}

TEST_F(StorageTest, ExistenceTestsIgnoreCaseButNotType)
{
    const std::string F = Path("exists.phs");
    WriteSample(F);
    TStorage Root(F, ReadMode);
    struct TCase
    {
        const char* Name;
        bool Stream, Storage;
    };
    // "Conten" and "Contents" must fail, so a match needs the whole name, not a prefix. The empty
    // name matches nothing.
    const TCase Cases[] = {
        { "Content", true, false },
        { "content", true, false },
        { "CONTENT", true, false },
        { "Series", false, true },
        { "sERIES", false, true },
        { "Conten", false, false },
        { "Contents", false, false },
        { "", false, false },
    };
    for (int Round = 0; Round < 2; ++Round) // the enumerator is rewound each time
        for (const TCase& C : Cases) {
            EXPECT_EQ(Root.StreamExists(C.Name), C.Stream) << C.Name;
            EXPECT_EQ(Root.StorageExists(C.Name), C.Storage) << C.Name;
        }
    // Case folding beyond ASCII.
    EXPECT_TRUE(Root.StreamExists("GR\xC3\x9C\xC3\x9F"
                                  "E \xCF\x89")); // "GRÜßE ω"
    // The typed check folds case the same way as StreamExists.
    EXPECT_TRUE(Root.ElementExists("binary", StgTypeStream));

    TStorage Series("Series", ReadMode, Root);
    TStorage Deep(Cyrillic, ReadMode, Series);
    // The lowercase name opens the storage created as "Nothing". Running twice shows that an empty
    // storage enumerates nothing even after a rewind.
    TStorage Nothing("nothing", ReadMode, Deep);
    for (int Round = 0; Round < 2; ++Round) {
        EXPECT_FALSE(Nothing.StreamExists("Bytes"));
        EXPECT_FALSE(Nothing.StorageExists("Bytes"));
        TStgElement E;
        Nothing.ResetEnumeration();
        EXPECT_FALSE(Nothing.Next(E));
    }

    // Opening what is not there, or is of the other kind, is an error.
    EXPECT_THROW(TStgStream("Missing", Root, ReadMode), EStorageError);
    EXPECT_THROW(TStgStream("Series", Root, ReadMode), EStorageError);
    EXPECT_THROW(TStorage("Content", ReadMode, Root), EStorageError);
    // A file opened for reading is never written.
    EXPECT_THROW(TStgStream("New", Root, WriteMode), EStorageError);
    EXPECT_THROW(TStorage(F, StgMode(stgReadWrite, stgShareExclusive, stgOpenExisting)), EStorageError);
}

// Six kinds of input give the one message "No storage file!": plain text, an empty file, the
// signature alone, a missing file, a directory and a FIFO.
TEST_F(StorageTest, WhatIsNoCompoundFileRaisesNoStorageFile)
{
    PutFile(Path("text.phs"), "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n");
    PutFile(Path("empty.phs"), "");
    PutFile(Path("signature-only.phs"), "\xD0\xCF\x11\xE0\xA1\xB1\x1A");
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.phs"));
    ASSERT_EQ(mkfifo(Path("fifo.phs").c_str(), 0600), 0); // must not block
    for (const char* Name :
        { "text.phs", "empty.phs", "signature-only.phs", "missing.phs", "folder.phs", "fifo.phs" }) {
        try {
            TStorage Root(Path(Name), ReadMode);
            ADD_FAILURE() << Name << " opened";
        } catch (const EStorageError& E) {
            EXPECT_STREQ(E.what(), "No storage file!") << Name;
        }
    }
}

TEST_F(StorageTest, InvalidNamesAreRefusedWhenWriting)
{
    const std::string F = Path("names.phs");
    TStorage Root(F, WriteMode);
    const std::string Emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    const std::string Refused[] = {
        std::string(32, 'a'),
        std::string(30, 'a') + Emoji,
        "",
        "a/b",
        "a\\b",
        "C:",
        "Hi!",
        "bad\xFFutf8",
        std::string("nul\0x", 5),
    };
    for (const std::string& Name : Refused) {
        EXPECT_THROW(TStgStream(Name, Root, WriteMode), EStorageError) << Name;
        EXPECT_THROW(TStorage(Name, WriteMode, Root), EStorageError) << Name;
    }
    const std::string Longest = std::string(31, 'b');
    const std::string LongestWide = std::string(29, 'c') + Emoji;
    WriteStream(Root, Longest, "31");
    {
        TStorage Made(LongestWide, WriteMode, Root);
    }
    // A second element of the same name, in any case, would be ambiguous.
    try {
        // Differs from Longest only in case, so it counts as the same name.
        TStgStream Again(std::string(31, 'B'), Root, WriteMode);
        ADD_FAILURE() << "duplicate name accepted";
    } catch (const EStorageError& E) {
        EXPECT_NE(std::string(E.what()).find("already exists"), std::string::npos) << E.what();
    }
    // Repeats a storage name that already exists; refused like the stream above.
    EXPECT_THROW(TStorage(LongestWide, WriteMode, Root), EStorageError);
    // Only created elements: opening an existing one needs the read mode.
    EXPECT_THROW(TStgStream("Other", Root, ReadMode), EStorageError);
    EXPECT_TRUE(Root.StreamExists(Longest));
    EXPECT_TRUE(Root.StorageExists(LongestWide));
    // After Commit the file is readable while Root still exists, but Root is closed, as the error
    // at 424 shows.
    Root.Commit();

    TTree Expected { { Longest, "31" }, { LongestWide, "<storage>" } };
    EXPECT_EQ(ReadFile(F), Expected);
    try {
        TStgStream S("Late", Root, WriteMode);
        ADD_FAILURE() << "stream created after commit";
    } catch (const EStorageError& E) {
        EXPECT_NE(std::string(E.what()).find("already been closed"), std::string::npos) << E.what();
    }
}

// Reading refuses directories beyond 4096 entries (libgsf walks them
// recursively), so writing stops there too: every file written reads back.
TEST_F(StorageTest, ElementCountStaysReadable)
{
    const std::string F = Path("many.phs");
    int Made = 0;
    {
        TStorage Root(F, WriteMode);
        TStorage Series("Series", WriteMode, Root);
        try {
            // Keeps creating streams until the library refuses. Made counts only the streams that
            // succeeded, and the catch requires that the refusal is the element-count error.
            for (;; ++Made)
                WriteStream(Series, "Serie" + std::to_string(Made), std::to_string(Made));
        } catch (const EStorageError& E) {
            EXPECT_NE(std::string(E.what()).find("Too many elements"), std::string::npos) << E.what();
        }
        Root.Commit();
    }
    EXPECT_EQ(Made, 4096 - 2); // the root and "Series" count too
    TStorage Root(F, ReadMode);
    TStorage Series("Series", ReadMode, Root);
    int Found = 0;
    TStgElement E;
    // A freshly opened storage enumerates from its first element without a rewind.
    while (Series.Next(E))
        Found += E.Type == StgTypeStream;
    EXPECT_EQ(Found, Made);
    // The lowercase "serie" opens the last stream written, "Serie4093".
    TStgStream Last("serie" + std::to_string(Made - 1), Series, ReadMode);
    EXPECT_EQ(ReadAll(Last), std::to_string(Made - 1));
}

TEST_F(StorageTest, CreatingReplacesAFileOnlyWhenCommitted)
{
    const std::string F = Path("old.phs");
    const std::string Old = "an old file of another kind\n";
    PutFile(F, Old);
    {
        TStorage Root(F, WriteMode);
        WriteStream(Root, "Content", "new");
        // Destroyed without Commit, as when an exception unwinds a save.
    }
    // The old content is intact and, per the next line, no temporary file is left.
    EXPECT_EQ(FileText(F), Old);
    EXPECT_EQ(Entries(Dir), QStringList { "old.phs" });

    {
        TStorage Root(F, WriteMode);
        Root.Commit();
        // A second Commit on the same root throws.
        EXPECT_THROW(Root.Commit(), EStorageError);
    }
    // Committing with nothing written still replaces the old file, with an empty compound file.
    EXPECT_TRUE(ReadFile(F).empty()); // an empty compound file
    EXPECT_EQ(Entries(Dir), QStringList { "old.phs" });
}

// Each message must quote the file name and carry the system's reason text.
TEST_F(StorageTest, WriteFailuresNameTheFileAndTheReason)
{
    PutFile(Path("plain"), "x");
    struct TCase
    {
        std::string File, Reason;
    };
    const TCase Cases[] = {
        { Path("no-such-folder/a.phs"), "No such file or directory" },
        { Path("plain/a.phs"), "Not a directory" },
        { Dir.path().toStdString(), "Is not a regular file" },
    };
    for (const TCase& C : Cases) {
        try {
            TStorage Root(C.File, WriteMode);
            ADD_FAILURE() << C.File << " created";
        } catch (const EStorageError& E) {
            std::string M = E.what();
            EXPECT_NE(M.find("\"" + C.File + "\""), std::string::npos) << M;
            EXPECT_NE(M.find(C.Reason), std::string::npos) << M;
        }
    }

    // A write that fails half-way (here: the file size limit) is reported,
    // by the write or at the latest by Commit, and leaves no file behind.
    const std::string F = Path("big.phs");
    // The previous limit is saved so it can be restored. Ignoring SIGXFSZ keeps the process alive
    // when the limit is passed, so the write fails with "File too large" instead.
    struct rlimit Saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
    auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit Low = Saved;
    // 20000 bytes, far below the 20 × 12345 = 246900 bytes written below.
    Low.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Low), 0);
    std::string Message;
    try {
        TStorage Root(F, WriteMode);
        TStgStream S("Picture", Root, WriteMode);
        for (int i = 0; i < 20; ++i)
            S.Write(Binary.data(), Binary.size());
        S.Close();
        Root.Commit();
    } catch (const EStorageError& E) {
        Message = E.what();
    }
    // Restored before any check, so later tests run with the previous limit and signal handler.
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_NE(Message.find("\"" + F + "\""), std::string::npos) << Message;
    EXPECT_NE(Message.find("File too large"), std::string::npos) << Message;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(F)));
    EXPECT_EQ(Entries(Dir), QStringList { "plain" });
}

TEST_F(StorageTest, OnlyOneLargeStreamIsWrittenAtATime)
{
    const std::string F = Path("two.phs");
    TStorage Root(F, WriteMode);
    TStgStream A("A", Root, WriteMode);
    TStgStream B("B", Root, WriteMode);
    // A is large and still open, so it is the one large stream being written.
    A.Write(Binary.data(), Binary.size());
    B.Write(Small.data(), Small.size()); // small streams stay in memory
    // Would push B past the small-block area while A is open, so it is refused. B keeps its 300
    // bytes and can grow once A is closed, ending as Small + Binary, 12645 bytes.
    EXPECT_THROW(B.Write(Binary.data(), Binary.size()), EStorageError);
    A.Close();
    B.Write(Binary.data(), Binary.size());
    B.Close();
    Root.Commit();
    TTree Expected { { "A", Binary }, { "B", Small + Binary } };
    EXPECT_EQ(ReadFile(F), Expected);
}

// Damaged copies of a valid file: each either still reads, or raises an
// EStorageError; none crashes, hangs or prints glib's complaints.
TEST_F(StorageTest, DamagedFilesRaiseErrors)
{
    const std::string Good = Path("good.phs");
    WriteSample(Good);
    const std::string Valid = FileText(Good);
    // Larger than 20000 bytes, so the cuts at 512 and 300 bytes and every fixed offset below fall
    // inside the file.
    ASSERT_GT(Valid.size(), 20000u);

    // Writes V as four little-endian bytes at offset At.
    auto Put32 = [](std::string& S, size_t At, uint32_t V) {
        for (int i = 0; i < 4; ++i)
            S[At + size_t(i)] = char((V >> (8 * i)) & 0xFF);
    };
    struct TCase
    {
        std::string Name;
        bool MustFail;
        std::function<void(std::string&)> Damage;
    };
    std::vector<TCase> Cases = {
        { "header only", true, [](std::string& S) { S.resize(512); } },
        { "cut in the header", true, [](std::string& S) { S.resize(300); } },
        { "cut in half", true, [](std::string& S) { S.resize(S.size() / 2); } },
        { "last byte cut", true, [](std::string& S) { S.pop_back(); } },
        { "huge block table", true, [&](std::string& S) { Put32(S, 0x2C, 0x00FFFFFF); } },
        { "no block table", true, [&](std::string& S) { Put32(S, 0x2C, 0); } },
        { "directory beyond the end", true, [&](std::string& S) { Put32(S, 0x30, 0x7FFFFFF0); } },
        { "sector shift 31", true, [&](std::string& S) { S[0x1E] = 31; } },
        { "small-block table in stream data", true, [&](std::string& S) { Put32(S, 0x3C, 0); } },
        { "directory zeroed", true,
            [&](std::string& S) {
                // Zeroes every 512-byte block after the first that begins with the ten bytes
                // compared.
                for (size_t i = 512; i < S.size(); i += 512)
                    if (S.compare(i, 10, std::string("R\0o\0o\0t\0 \0", 10)) == 0)
                        S.replace(i, 512, 512, '\0');
            } },
        { "block table all free", true,
            [&](std::string& S) { S.replace(S.size() - 512, 512, 512, '\xFF'); } },
        { "garbage after the signature", true,
            [&](std::string& S) { S.replace(8, S.size() - 8, Bytes(S.size() - 8, 3)); } },
    };
    // A fixed seed gives the same 300 damages on every run. MustFail is false for them because a
    // change may land on bytes that are never read.
    std::mt19937 R(42);
    for (int i = 0; i < 300; ++i) { // random bytes overwritten at random places
        size_t At = R() % Valid.size(), N = 1 + R() % 8;
        unsigned Seed = R();
        Cases.push_back({ "random " + std::to_string(i), false, [At, N, Seed](std::string& S) {
                             // The min keeps the replacement within the string. Since At < size,
                             // at least one byte is always replaced.
                             S.replace(
                                 At, std::min(N, S.size() - At), Bytes(std::min(N, S.size() - At), Seed));
                         } });
    }

    const std::string F = Path("damaged.phs");
    for (const TCase& C : Cases) {
        std::string Data = Valid;
        C.Damage(Data);
        PutFile(F, Data);
        testing::internal::CaptureStderr();
        try {
            TTree Tree = ReadFile(F);
            EXPECT_FALSE(C.MustFail) << C.Name << " read without error";
            // No stream may come out longer than the damaged file itself.
            for (const auto& [P, Content] : Tree)
                EXPECT_LE(Content.size(), Data.size()) << C.Name << " " << P;
        } catch (const EStorageError& E) {
            // Every error must quote the damaged file's path.
            EXPECT_NE(std::string(E.what()).find("\"" + F + "\""), std::string::npos)
                << C.Name << ": " << E.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << C.Name;
    }
}

// An independent compound file reader sees the same tree and bytes.
TEST_F(StorageTest, WrittenFilesOpenInOlefile)
{
    const char* Python = "/usr/bin/python3";
    if (!QFile::exists(Python))
        GTEST_SKIP() << Python << " is missing";
    if (QProcess::execute(Python, { "-c", "import olefile" }) != 0)
        GTEST_SKIP() << "olefile is missing";

    const std::string F = Path("olefile.phs");
    WriteSample(F);
    // Prints one line per element: the path and "<storage>", or the path, its size and the SHA-256
    // of its bytes.
    const char* Script = R"(
import hashlib, sys, olefile
assert olefile.isOleFile(sys.argv[1])
ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=True)):
    path = "/".join(entry)
    if ole.get_type(entry) == olefile.STGTY_STORAGE:
        print(path, "<storage>")
    else:
        print(path, ole.get_size(entry), hashlib.sha256(ole.openstream(entry).read()).hexdigest())
)";
    QProcess P;
    P.start(Python, { "-c", Script, QString::fromStdString(F) });
    // The run may take up to 60 seconds; a run that does not finish in time fails the test.
    ASSERT_TRUE(P.waitForFinished(60000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    QStringList Lines = QString::fromUtf8(P.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);

    QStringList Expected;
    // The expected lines are built in the same format from ExpectedTree. Both lists are sorted, so
    // the order of listing does not matter.
    for (const auto& [Path, Content] : ExpectedTree()) {
        QString Q = QString::fromStdString(Path);
        if (Content == "<storage>")
            Expected << Q + " <storage>";
        else
            Expected << Q + " " + QString::number(Content.size()) + " "
                    + QCryptographicHash::hash(QByteArray::fromStdString(Content), QCryptographicHash::Sha256)
                          .toHex();
    }
    Lines.sort();
    Expected.sort();
    EXPECT_EQ(Lines, Expected);
}
