/*
 * Tests the session file format end to end: a TDocument is saved into a compound file with
 * Content, Document and Picture streams and a Series storage, and such files, including damaged
 * and hostile ones, are loaded back. Local helpers build the expected stream bytes (Lines,
 * SeriesBytes) and list a file's tree (ElementNames), while WriteCompound and ReadCompound write
 * and read files one stream at a time. Loading asks questions through whatever prompter is
 * installed, so each load first installs a TScriptedPrompter or TIgnoreAll and queues one answer
 * per expected question. An Abort or Cancel answer turns the question into a std::runtime_error.
 * TSessionFixture holds the point locale, a temporary folder, a 640 x 480 paint box and a document
 * for each test, and TLoadCase runs a table of small files through one parameterised test.
 */
#include "compoundfile.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "document/storage.h"
#include "document/textforms.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <sys/resource.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Each load question is its problem message with this suffix appended; when the answer is Abort or
// Cancel, the thrown error carries the message alone, without the suffix.
const std::string Ask = ". Continue anyway?";
// Added to the unknown-version message before Ask, so that question reads message, then this tail,
// then Ask.
const std::string VersionTail = ". Download latest one on https://curvegleaner.example.org/download";

// Puts a CRLF after every line, the break the saver writes. An empty list gives an empty string,
// and the last line gets its break too, so Lines({"a"}) is "a\r\n".
std::string Lines(std::initializer_list<std::string> L)
{
    std::string S;
    for (const std::string& Line : L)
        S += Line + "\r\n";
    return S;
}

// Builds one SerieN stream: a 32-bit point count, then x and y of each point, all little-endian
// two's complement. For {{1,2},{3,4},{299,199}} that is 4 + 3 * 8 = 28 bytes.
std::string SeriesBytes(const std::vector<TPoint>& Points)
{
    std::string S;
    // Emits the lowest byte first by shifting the unsigned value by 0, 8, 16 and 24 and truncating
    // to char, so -1 gives FF FF FF FF and INT32_MIN gives 00 00 00 80.
    auto Put = [&S](int32_t V) {
        for (int k = 0; k < 4; ++k)
            S += char(uint32_t(V) >> (8 * k));
    };
    Put(int32_t(Points.size()));
    for (TPoint P : Points) {
        Put(P.x);
        Put(P.y);
    }
    return S;
}

// Lists the direct children of the root, or of the named storage one level below it. Names are
// sorted and storages carry a trailing slash, so tests can compare trees with ElementsAre whatever
// order the enumeration yields.
std::vector<std::string> ElementNames(const std::string& Path, const std::string& Storage)
{
    const uint16_t Mode = StgMode(stgRead, stgShareExclusive, stgOpenExisting);
    TStorage R(Path, Mode);
    // An empty Storage means the root itself. Sub only owns the opened substorage, and it is
    // declared after R, so it is destroyed before the root it was opened from.
    std::unique_ptr<TStorage> Sub;
    if (!Storage.empty())
        Sub = std::make_unique<TStorage>(Storage, Mode, R);
    TStorage& S = Sub ? *Sub : R;
    std::vector<std::string> Names;
    TStgElement E;
    S.ResetEnumeration();
    while (S.Next(E))
        Names.push_back(E.Name + (E.Type == StgTypeStorage ? "/" : ""));
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Reads a whole file for a byte-for-byte comparison. A failed open is recorded as a test failure
// naming the path and gives an empty array, so a later comparison fails as well.
QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return F.readAll();
}

// Encodes Img in memory under Qt's format name. The bytes are what a TPicture is loaded from and
// what the Picture stream must then hold unchanged.
std::vector<uint8_t> Encode(const QImage& Img, const char* Format)
{
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Img.save(&Buf, Format));
    return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
}

// A deterministic image for exact pixel comparisons: red is x mod 256, green is y mod 256 and blue
// is x*y mod 256. At (100, 50) that gives (100, 50, 136), because 5000 - 19 * 256 = 136.
QImage Gradient(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return Img;
}

// Answers every question with Ignore; for files whose questions are not
// known in advance.
class TIgnoreAll final : public TPrompter
{
public:
    // Installs itself as the prompter on construction. The destructor reinstalls whatever
    // SetPrompter returned, so instances nest as long as they end in reverse order.
    TIgnoreAll()
        : Previous(SetPrompter(this))
    { }
    ~TIgnoreAll() override { SetPrompter(Previous); }
    // Counts each message box and answers Ignore, the answer that lets loading go on past a
    // problem.
    TModalResult MessageBox(const std::string&, const std::string&, TMsgKind, TMsgButtons) override
    {
        ++Count;
        return TModalResult::Ignore;
    }
    // Input queries, choices and file dialogs are all declined by returning false.
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool Choice(
        const std::string&, const std::string&, const std::string&, const std::string&, bool&) override
    {
        return false;
    }
    bool FileDialog(TFileDialogRequest&) override { return false; }
    // Number of message boxes answered since construction; nothing here checks it, callers may.
    int Count = 0;

private:
    // Prompter that was active before this one; the destructor restores it.
    TPrompter* Previous;
};

// The guard's locale applies for the fixture's whole life, so numbers are written with a decimal
// point unless a test installs its own guard. Doc draws into a 640 x 480 box, the size the load
// tests expect whenever a file's size is unusable.
struct TSessionFixture : ::testing::Test
{
    TLocaleGuard Locale { PointLocale() };
    QTemporaryDir Dir;
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };
    // Set by FillDocument to the exact PNG bytes the picture was loaded from; the Picture stream
    // and any reloaded picture must equal them.
    std::vector<uint8_t> PngBytes;

    // Builds a path inside the fixture's temporary folder from a UTF-8 name.
    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }

    // A whole session: picture, calibration, labels and several series.
    void FillDocument(TDocument& D)
    {
        // Encoded once per fill, so the expected bytes are the very ones handed to the picture.
        PngBytes = Encode(Gradient(300, 200), "PNG");
        TPicture Pic;
        Pic.LoadFromBytes(PngBytes, "png", "plot.png");
        // The name given here differs from the name the bytes were loaded with; the saved
        // PictureName line carries this second name, with its non-ASCII UTF-8 bytes.
        D.SetPicture(Pic, "Messung \xC3\xBC.png", true);
        D.Input->SetXLabel("Zeit (s)");
        D.Input->SetYLabel("Spannung = U \xC2\xB0");
        // Origin and both axis points lie inside the 300 x 200 picture. ScaleY is negative and
        // tiny so the saved number takes the exponent form -1.25E-7.
        D.Input->SetOrigin({ 12, 190 });
        D.Input->SetPointX({ 290, 188 });
        D.Input->SetPointY({ 14, 10 });
        D.Input->SetScaleX(2.5);
        D.Input->SetScaleY(-1.25e-7);
        TDataSet* S = D.Input->AddSeries();
        S->SetName("first");
        // 299,199 is the picture's last pixel, the largest in-range point.
        S->Points = { { 1, 2 }, { 3, 4 }, { 299, 199 } };
        S = D.Input->AddSeries();
        S->SetName("a=b=c");
        // The extreme 32-bit values check that the little-endian encoding keeps the sign. The name
        // holds '=' to show that only the first '=' of a Names line divides key from value.
        S->Points = { { INT32_MIN, INT32_MAX }, { -7, 0 } };
        S = D.Input->AddSeries();
        // This series gets no points: it is still saved, as a stream holding only a zero count.
        S->SetName("Temp\xC3\xA9rature \xC2\xB0"
                   "C");
        S = D.Input->AddSeries();
        // A name made of multibyte UTF-8 characters, which must be saved unchanged.
        S->SetName("\xE6\x97\xA5\xE6\x9C\xAC");
        S->Points = { { 5, 6 } };
    }
};

// ---------------------------------------------------------------------------
// Text streams

TEST(SessionText, LinesSplitAtEveryKindOfBreak)
{
    using V = std::vector<std::string>;
    // CR, LF and CRLF each end a line, and LF followed by CR counts as two breaks with an empty
    // line between them. A break at the very end adds no empty trailing line, so "a\r\r\n" gives
    // "a" and "" and not three entries.
    const std::vector<std::pair<std::string, V>> Cases {
        { "", V {} },
        { "a", V { "a" } },
        { "a\r\n", V { "a" } },
        { "a\r\nb", V { "a", "b" } },
        { "a\rb\nc\r\nd", V { "a", "b", "c", "d" } },
        { "\r\n", V { "" } },
        { "a\r\n\r\n", V { "a", "" } },
        { "a\n\rb", V { "a", "", "b" } },
        { "a\r\r\n", V { "a", "" } },
    };
    for (const auto& [Text, Lines] : Cases)
        EXPECT_EQ(SessionText::SplitLines(Text), Lines) << ::testing::PrintToString(Text);
}

TEST(SessionText, BytesThatAreNotUtf8AreReadAsWindows1252)
{
    // Valid UTF-8 passes through unchanged. A byte that cannot start or continue a valid sequence
    // is mapped on its own through Windows-1252; a byte with no character in that table keeps its
    // own code point. Overlong forms, surrogates, sequences cut short and lead bytes beyond the
    // Unicode range are each converted byte by byte, not as one character. An embedded NUL is
    // kept.
    const std::vector<std::pair<std::string, std::string>> Cases {
        { "plain", "plain" },
        { "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" },
        { "\xE9", "\xC3\xA9" },
        { "\x80\x8A\x9F\xA0\xFF", "\xE2\x82\xAC\xC5\xA0\xC5\xB8\xC2\xA0\xC3\xBF" },
        { "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D" },
        { "\xC0\x80", "\xC3\x80\xE2\x82\xAC" }, // overlong
        { "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC" }, // surrogate
        { "\xE2\x82", "\xC3\xA2\xE2\x80\x9A" }, // cut short
        { "\xF5\x80\x80\x80", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC" },
        { std::string("a\0b", 3), std::string("a\0b", 3) },
    };
    for (const auto& [Bytes, Utf8] : Cases)
        EXPECT_EQ(SessionText::DecodeText(Bytes), Utf8) << ::testing::PrintToString(Bytes);
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(TSessionFixture, SavedFileHoldsExactlyTheStreamsAndLines)
{
    // The fill sets every optional part, so the saved tree holds all four root elements.
    FillDocument(Doc);
    const std::string File = PathOf("s.phs");
    Doc.SaveToFile(File);

    // ElementNames sorts the names and marks the Series storage with a slash.
    EXPECT_THAT(ElementNames(File, ""), ElementsAre("Content", "Document", "Picture", "Series/"));
    EXPECT_THAT(
        ElementNames(File, "Series"), ElementsAre("Names", "Serie0", "Serie1", "Serie2", "Serie3", "Specs"));
    // Content names the format and its version; the load tests show both lines being checked.
    EXPECT_EQ(ReadCompound(File, "", "Content"), "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n");
    // Document lines come in a fixed order. Doubles use the locale's separator and an upper-case
    // exponent, so -1.25e-7 is written -1.25E-7.
    EXPECT_EQ(ReadCompound(File, "", "Document"),
        Lines({ "PictureName=Messung \xC3\xBC.png", "Width=300", "Height=200", "XLabel=Zeit (s)",
            "YLabel=Spannung = U \xC2\xB0", "Origin=(12,190)", "PointX=(290,188)", "PointY=(14,10)",
            "ScaleX=2.5", "ScaleY=-1.25E-7" }));
    const std::string Picture = ReadCompound(File, "", "Picture");
    // The picture is stored as its original encoded bytes, not re-encoded from the decoded image.
    EXPECT_EQ(std::vector<uint8_t>(Picture.begin(), Picture.end()), PngBytes);
    // Each Names line maps a stream to its series name; a name's own '=' characters stay in the
    // value.
    EXPECT_EQ(ReadCompound(File, "Series", "Names"),
        Lines({ "Serie0=first", "Serie1=a=b=c",
            "Serie2=Temp\xC3\xA9rature \xC2\xB0"
            "C",
            "Serie3=\xE6\x97\xA5\xE6\x9C\xAC" }));
    EXPECT_EQ(ReadCompound(File, "Series", "Serie0"), SeriesBytes({ { 1, 2 }, { 3, 4 }, { 299, 199 } }));
    EXPECT_EQ(ReadCompound(File, "Series", "Serie1"), SeriesBytes({ { INT32_MIN, INT32_MAX }, { -7, 0 } }));
    // Serie2 has no points, so its stream is only the 4-byte zero count.
    EXPECT_EQ(ReadCompound(File, "Series", "Serie2"), SeriesBytes({}));
    const std::string Specs = ReadCompound(File, "Series", "Specs");
    // Specs is the fixed SpecsText followed by CRLF, 115 bytes in all; the olefile test checks the
    // same size.
    EXPECT_EQ(Specs.size(), 115u);
    EXPECT_EQ(Specs, std::string(SpecsText) + "\r\n");
}

TEST_F(TSessionFixture, OptionalLinesAndElementsAreLeftOutWhenUnset)
{
    // A fresh document has only these two calibration values set. Labels fall back to x and y and
    // the size to the paint box's 640 x 480, and unset calibration keys and empty parts write
    // nothing.
    Doc.Input->SetOrigin({ 3, 4 });
    Doc.Input->SetScaleY(7);
    const std::string File = PathOf("min.phs");
    Doc.SaveToFile(File);
    EXPECT_THAT(ElementNames(File, ""), ElementsAre("Content", "Document"));
    EXPECT_EQ(ReadCompound(File, "", "Document"),
        Lines({ "PictureName=", "Width=640", "Height=480", "XLabel=x", "YLabel=y", "Origin=(3,4)",
            "ScaleY=7" }));
}

TEST_F(TSessionFixture, NumbersFollowTheLocaleSeparator)
{
    // This guard ends before the fixture's, so the point locale comes back once the test is over.
    TLocaleGuard Comma(CommaLocale());
    Doc.Input->SetScaleX(2.5);
    Doc.Input->SetScaleY(1e20);
    const std::string File = PathOf("comma.phs");
    Doc.SaveToFile(File);
    const std::string Text = ReadCompound(File, "", "Document");
    EXPECT_THAT(Text, HasSubstr("\r\nScaleX=2,5\r\n"));
    // A whole mantissa has no separator to localize, so 1e20 reads the same under either locale.
    EXPECT_THAT(Text, HasSubstr("\r\nScaleY=1E20\r\n"));
}

TEST_F(TSessionFixture, LineBreaksInsideValuesAreWrittenAsBlanks)
{
    // A CR and an LF become one blank each, so "two\r\nlines" is saved with two blanks and "a\nb"
    // with one, and each value stays on one line.
    Doc.Input->SetXLabel("two\r\nlines");
    Doc.Input->AddSeries()->SetName("a\nb");
    Doc.Input->AddSeries()->SetName("c");
    const std::string File = PathOf("breaks.phs");
    Doc.SaveToFile(File);
    EXPECT_THAT(ReadCompound(File, "", "Document"), HasSubstr("\r\nXLabel=two  lines\r\n"));
    EXPECT_EQ(ReadCompound(File, "Series", "Names"), Lines({ "Serie0=a b", "Serie1=c" }));

    // A file without a picture raises the picture question once; one Ignore is queued for it.
    TScriptedPrompter P;
    TMemoryPaintBox Box2;
    TDocument D2(&Box2);
    P.AnswerMessage(TModalResult::Ignore); // no picture
    D2.LoadFromFile(File);
    ASSERT_EQ(D2.Input->SeriesCount(), 2);
    // Reading back shows that the blanked name did not split the Names stream into extra lines:
    // the second series is still named c.
    EXPECT_EQ(D2.Input->GetSeries(1)->Name, "c");
}

TEST_F(TSessionFixture, SaveChangesNothingInTheDocument)
{
    FillDocument(Doc);
    int Changes = 0;
    // Counts change notifications from the data during the save; saving must raise none.
    Doc.Input->OnChange = [&](TObject*) { ++Changes; };
    Doc.SaveToFile(PathOf("x.phs"));
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Doc.Input->SeriesCount(), 4);
    EXPECT_EQ(Doc.PictureName, "Messung \xC3\xBC.png");
}

// An independent reader of the compound file layout sees the same tree.
TEST_F(TSessionFixture, IndependentReaderSeesTheTree)
{
    // Runs only where a system python3 with the olefile module exists; otherwise the test is
    // skipped, not failed.
    const QString Python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(Python))
        GTEST_SKIP() << "no /usr/bin/python3";
    FillDocument(Doc);
    const std::string File = PathOf("ole.phs");
    Doc.SaveToFile(File);
    // The script prints each element's path and type, with the size for streams, in sorted order.
    // It then prints the Specs stream's length and whether it equals the passed text plus CRLF in
    // ASCII.
    const char* Script = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for e in sorted(ole.listdir(streams=True, storages=True)):
    p = '/'.join(e)
    t = ole.get_type(p)
    print(p, 'storage' if t == olefile.STGTY_STORAGE else 'stream %d' % ole.get_size(p))
specs = ole.openstream('Series/Specs').read()
print('specs', len(specs), specs == (sys.argv[2] + '\r\n').encode('ascii'))
)PY";
    QProcess Py;
    // SpecsText is passed as an argument, so the script compares against the same text the saver
    // writes.
    Py.start(Python,
        { "-c", QString::fromUtf8(Script), QString::fromStdString(File), QString::fromUtf8(SpecsText) });
    // Waits up to a minute; a timeout fails the test.
    ASSERT_TRUE(Py.waitForFinished(60000));
    const QString Err = QString::fromUtf8(Py.readAllStandardError());
    // A missing olefile module shows only as an import error on stderr with a nonzero exit, and
    // that case becomes a skip.
    if (Py.exitCode() != 0 && Err.contains("No module named 'olefile'"))
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_EQ(Py.exitCode(), 0) << Err.toStdString();
    const QStringList Out = QString::fromUtf8(Py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const std::string Document = ReadCompound(File, "", "Document");
    // The series sizes follow SeriesBytes, 4 bytes of count plus 8 per point: 3, 2, 0 and 1 points
    // give 28, 20, 4 and 12.
    const QStringList Expected {
        QString("Content stream %1").arg(ReadCompound(File, "", "Content").size()),
        QString("Document stream %1").arg(Document.size()),
        QString("Picture stream %1").arg(PngBytes.size()),
        "Series storage",
        QString("Series/Names stream %1").arg(ReadCompound(File, "Series", "Names").size()),
        "Series/Serie0 stream 28",
        "Series/Serie1 stream 20",
        "Series/Serie2 stream 4",
        "Series/Serie3 stream 12",
        "Series/Specs stream 115",
        "specs 115 True",
    };
    EXPECT_EQ(Out.join('\n').toStdString(), Expected.join('\n').toStdString());
}

// ---------------------------------------------------------------------------
// Round trips

TEST_F(TSessionFixture, FullSessionRoundTrip)
{
    FillDocument(Doc);
    const std::string File = PathOf("full.phs");
    Doc.SaveToFile(File);

    // No answers are queued, because this complete file must load without any question.
    TScriptedPrompter P; // no question at all
    TMemoryPaintBox Box2;
    TDocument D2(&Box2);
    // D2 starts with a series of its own. Loading must drop it, so the count comparison below also
    // checks that old series are cleared.
    D2.Input->AddSeries()->SetName("old");
    D2.LoadFromFile(File);

    EXPECT_EQ(D2.PictureName, Doc.PictureName);
    EXPECT_EQ(D2.Width(), 300);
    EXPECT_EQ(D2.Height(), 200);
    ASSERT_TRUE(D2.Picture.HasGraphic());
    EXPECT_EQ(D2.Picture.Bytes(), PngBytes);
    // PNG is lossless, so the decoded image matches the source pixel for pixel; the conversion
    // only rules out a difference in pixel format.
    EXPECT_EQ(D2.Picture.Image().convertToFormat(QImage::Format_RGB32), Gradient(300, 200));
    const TDataInput& A = *Doc.Input;
    const TDataInput& B = *D2.Input;
    EXPECT_EQ(B.XLabel, A.XLabel);
    EXPECT_EQ(B.YLabel, A.YLabel);
    EXPECT_EQ(B.Origin, A.Origin);
    EXPECT_EQ(B.PointX, A.PointX);
    EXPECT_EQ(B.PointY, A.PointY);
    EXPECT_EQ(B.ScaleX, A.ScaleX);
    EXPECT_EQ(B.ScaleY, A.ScaleY);
    // Every calibration line was present in the file, so the loaded calibration reports itself
    // complete.
    EXPECT_TRUE(B.IsComplete());
    ASSERT_EQ(B.SeriesCount(), A.SeriesCount());
    for (int i = 0; i < A.SeriesCount(); ++i) {
        EXPECT_EQ(B.GetSeries(i)->Name, A.GetSeries(i)->Name) << i;
        EXPECT_EQ(B.GetSeries(i)->Points, A.GetSeries(i)->Points) << i;
    }
    // The loaded picture is what the renderer draws.
    Box2.Repaint();
    EXPECT_EQ(Box2.Image().pixel(100, 50), Gradient(300, 200).pixel(100, 50));
}

TEST_F(TSessionFixture, JpegPictureKeepsItsBytes)
{
    // JPEG is lossy, so only the stored bytes can be compared exactly, not the pixels. The
    // upper-case extension in the name is accepted.
    const std::vector<uint8_t> Jpeg = Encode(Gradient(64, 48), "JPG");
    TPicture Pic;
    Pic.LoadFromBytes(Jpeg, "jpg", "photo.JPG");
    Doc.SetPicture(Pic, "photo.JPG", true);
    const std::string File = PathOf("jpeg.phs");
    Doc.SaveToFile(File);

    TScriptedPrompter P;
    TMemoryPaintBox Box2;
    TDocument D2(&Box2);
    D2.LoadFromFile(File);
    EXPECT_EQ(D2.Picture.Bytes(), Jpeg);
    EXPECT_EQ(D2.Picture.Width(), 64);
}

TEST_F(TSessionFixture, WithoutSeriesNoStorageAndLoadingClearsSeries)
{
    const std::string File = PathOf("noseries.phs");
    // A non-empty picture name without a Picture stream, so loading this file raises no question.
    Doc.PictureName = "p.png";
    Doc.SaveToFile(File);
    // No series means no Series storage at all.
    EXPECT_THAT(ElementNames(File, ""), ElementsAre("Content", "Document"));

    TScriptedPrompter P;
    TMemoryPaintBox Box2;
    TDocument D2(&Box2);
    // Loading a file without series clears the series the document already had.
    D2.Input->AddSeries()->AddPoint(1, 1);
    D2.LoadFromFile(File);
    EXPECT_EQ(D2.Input->SeriesCount(), 0);
}

TEST_F(TSessionFixture, NoPictureAsksAboutThePictureAndGoesOnWithIgnore)
{
    Doc.Input->AddSeries()->SetName("s");
    const std::string File = PathOf("nopic.phs");
    Doc.SaveToFile(File);
    // An empty picture name is still written as a key with nothing after '='.
    EXPECT_THAT(ReadCompound(File, "", "Document"), HasSubstr("PictureName=\r\n"));

    TScriptedPrompter P;
    // The one question, about the picture, is a warning offering Abort and Ignore; with Ignore the
    // series are read afterwards.
    P.AnswerMessage(TModalResult::Ignore);
    TMemoryPaintBox Box2;
    TDocument D2(&Box2);
    D2.LoadFromFile(File);
    ASSERT_EQ(P.Asked.size(), 1u);
    EXPECT_EQ(P.Asked[0].Text, "Cannot load picture. Continue anyway?");
    EXPECT_EQ(P.Asked[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(P.Asked[0].Buttons, mbAbort | mbIgnore);
    EXPECT_EQ(D2.Input->SeriesCount(), 1);
}

// ---------------------------------------------------------------------------
// Loading small files: one edge case each

TEST_F(TSessionFixture, CalibrationKeysAreWrittenOnlyWhenUsedAndWithAPoint)
{
    // Saved under the comma locale on purpose: the calibration keys added below always use a
    // point, as the expected 0.5 and -1E-9 show.
    TLocaleGuard Comma(CommaLocale());
    FillDocument(Doc);
    const std::string Plain = PathOf("plain.phs");
    Doc.SaveToFile(Plain);
    const std::string PlainText = ReadCompound(Plain, "", "Document");
    // Zero origin values, linear axes and the default mapping write no lines, so a file using none
    // of them keeps its older text.
    EXPECT_THAT(PlainText, Not(HasSubstr("OriginValue")));
    EXPECT_THAT(PlainText, Not(HasSubstr("Kind")));
    EXPECT_THAT(PlainText, Not(HasSubstr("Mapping")));

    Doc.Input->SetOriginValues(0.5, -1e-9);
    Doc.Input->SetAxisKinds(TAxisKind::Log10, TAxisKind::Linear);
    Doc.Input->SetMapping(TMapping::Affine);
    const std::string File = PathOf("keys.phs");
    Doc.SaveToFile(File);
    // The new keys follow every older line. Only ScaleKindX appears because the Y axis stayed
    // linear.
    EXPECT_EQ(ReadCompound(File, "", "Document"),
        PlainText
            + Lines({ "OriginValueX=0.5", "OriginValueY=-1E-9", "ScaleKindX=Log10", "Mapping=Affine" }));
}

TEST_F(TSessionFixture, CalibrationRoundTripsUnderEitherLocale)
{
    FillDocument(Doc);
    Doc.Input->SetScaleX(1000.5);
    Doc.Input->SetScaleY(2e5);
    Doc.Input->SetOriginValues(0.25, 3.125);
    Doc.Input->SetAxisKinds(TAxisKind::Log10, TAxisKind::Log10);
    Doc.Input->SetMapping(TMapping::Affine);
    // All four pairings of save locale and load locale must read back the same values without a
    // question, since loading accepts either separator.
    for (bool SaveComma : { false, true })
        for (bool LoadComma : { false, true }) {
            // The same file is written on each pass, each save replacing the previous one.
            const std::string File = PathOf("rt.phs");
            {
                // This guard ends with the block, so the load below runs under its own locale
                // alone.
                TLocaleGuard L(SaveComma ? CommaLocale() : PointLocale());
                Doc.SaveToFile(File);
            }
            TLocaleGuard L(LoadComma ? CommaLocale() : PointLocale());
            TScriptedPrompter NoQuestions;
            TMemoryPaintBox Box2;
            TDocument Back(&Box2);
            Back.LoadFromFile(File);
            const TDataInput& B = *Back.Input;
            EXPECT_EQ(B.ScaleX, 1000.5) << SaveComma << LoadComma;
            EXPECT_EQ(B.ScaleY, 2e5);
            EXPECT_EQ(B.OriginValueX, 0.25);
            EXPECT_EQ(B.OriginValueY, 3.125);
            EXPECT_EQ(B.KindX, TAxisKind::Log10);
            EXPECT_EQ(B.KindY, TAxisKind::Log10);
            EXPECT_EQ(B.Mapping, TMapping::Affine);
            // No question in any pairing: neither separator is ever reported as unreadable.
            EXPECT_TRUE(NoQuestions.Asked.empty());
        }
}

TEST_F(TSessionFixture, OldSessionLoadsWithTheOldCalibrationAndSavesTheSameBytes)
{
    FillDocument(Doc);
    const std::string Old = PathOf("old.phs");
    Doc.SaveToFile(Old);
    // A document that used every new setting opens the old file: the file's
    // calibration is the one it was made with.
    TMemoryPaintBox Box2;
    TDocument Back(&Box2);
    // None of these settings may survive the load. An absent calibration key resets to its
    // default, unlike an absent Origin line, which leaves the origin as it was.
    Back.Input->SetOriginValues(1, 1);
    Back.Input->SetAxisKinds(TAxisKind::Log10, TAxisKind::Log10);
    Back.Input->SetMapping(TMapping::Affine);
    Back.LoadFromFile(Old);
    EXPECT_EQ(Back.Input->OriginValueX, 0.0);
    EXPECT_EQ(Back.Input->OriginValueY, 0.0);
    EXPECT_EQ(Back.Input->KindX, TAxisKind::Linear);
    EXPECT_EQ(Back.Input->KindY, TAxisKind::Linear);
    EXPECT_EQ(Back.Input->Mapping, TMapping::Turned);
    const std::string Again = PathOf("again.phs");
    Back.SaveToFile(Again);
    // Saving the loaded document gives the same Document and Names text, so a file without the new
    // keys stays without them.
    EXPECT_EQ(ReadCompound(Again, "", "Document"), ReadCompound(Old, "", "Document"));
    EXPECT_EQ(ReadCompound(Again, "Series", "Names"), ReadCompound(Old, "Series", "Names"));
}

// One row of the load table. The root streams are optional, and nullopt leaves a stream out of the
// file. The row also holds the Series storage's streams, the expected questions in order, a check
// on the loaded document, and an optional Picture stream.
struct TLoadCase
{
    const char* Name;
    // A stream set to an empty string is still written, which differs from nullopt.
    std::optional<std::string> Content;
    std::optional<std::string> Document;
    std::optional<TStreams> Series;
    std::vector<std::string> Prompts; // messages, without the question
    // May be empty; the row then checks only the questions.
    std::function<void(const TDocument&)> Check;
    // Defaulted so that most rows can omit it; it is written only when set.
    std::optional<std::string> Picture = {};
};

// A content tag and version that load without a question.
const std::string GoodContent = Lines({ "Content=Brenmoor.Plotharvest.Session", "Version=1" });
// A minimal Document with no calibration. Rows using it without a Picture stream expect no picture
// question, so a named picture whose stream is absent is not asked about.
const std::string GoodDocument
    = Lines({ "PictureName=plot.png", "Width=800", "Height=600", "XLabel=Time", "YLabel=Volt" });

// GoodContent with its Version line replaced by Line.
std::string WithVersion(const std::string& Line)
{
    return Lines({ "Content=Brenmoor.Plotharvest.Session", Line });
}

// Built once in a function-local static, so the instantiation below can hold a reference to it.
// Each Name becomes part of a test name and so must be a unique identifier.
const std::vector<TLoadCase>& LoadCases()
{
    static const std::vector<TLoadCase> Cases {
        { "MissingContent", std::nullopt, GoodDocument, {}, { "Stream Content missing" },
            [](const TDocument& D) { EXPECT_EQ(D.Input->XLabel, "Time"); } },
        { "MissingDocument", GoodContent, std::nullopt, {},
            { "Stream Document missing", "Cannot load picture" },
            [](const TDocument& D) {
                // Without a Document stream nothing from it is applied: the size stays 640 x 480,
                // the labels x and y, the picture name empty and the origin unset.
                EXPECT_EQ(D.Width(), 640);
                EXPECT_EQ(D.Height(), 480);
                EXPECT_EQ(D.Input->XLabel, "x");
                EXPECT_EQ(D.Input->YLabel, "y");
                EXPECT_EQ(D.PictureName, "");
                EXPECT_FALSE(D.Input->OriginSet);
            } },
        { "Version2", WithVersion("Version=2"), GoodDocument, {}, { "Unknown version (2)" + VersionTail },
            {} },
        { "Version01", WithVersion("Version=01"), GoodDocument, {}, { "Unknown version (01)" + VersionTail },
            {} },
        { "VersionAbsent", Lines({ "Content=Brenmoor.Plotharvest.Session" }), GoodDocument, {},
            { "Unknown version ()" + VersionTail }, {} },
        { "VersionWithBlank", WithVersion("Version= 1"), GoodDocument, {},
            { "Unknown version ( 1)" + VersionTail }, {} },
        { "OtherContent", Lines({ "Content=Other.Program", "Version=1" }), GoodDocument, {},
            { "Unknown content (Other.Program)" }, {} },
        { "ContentKeyAbsentAndVersion2", Lines({ "Version=2" }), GoodDocument, {},
            { "Unknown content ()", "Unknown version (2)" + VersionTail }, {} },
        { "ContentTagInAnyCase", Lines({ "content=BRENMOOR.plotharvest.session", "VERSION=1" }), GoodDocument,
            {}, {}, {} },
        { "EmptyXLabelAndUnreadableSize", GoodContent,
            Lines({ "PictureName=p.png", "Width=wide", "Height=12.5", "XLabel=", "YLabel=" }), {}, {},
            [](const TDocument& D) {
                // Width=wide and Height=12.5 are no whole numbers and are dropped without a
                // question, unlike an unreadable scale. Empty labels also fall back to x and y.
                EXPECT_EQ(D.Width(), 640);
                EXPECT_EQ(D.Height(), 480);
                EXPECT_EQ(D.Input->XLabel, "x");
                EXPECT_EQ(D.Input->YLabel, "y");
            } },
        { "SizesNoPaintBoxCanTake", GoodContent,
            Lines({ "PictureName=p.png", "Width=100000", "Height=100000" }), {}, {},
            [](const TDocument& D) {
                // A size the paint box cannot take is refused, and both dimensions stay 640 x 480.
                EXPECT_EQ(D.Width(), 640);
                EXPECT_EQ(D.Height(), 480);
            } },
        // Their product with 4 bytes a pixel leaves 64 bits.
        { "SizesWhoseProductOverflows", GoodContent,
            Lines({ "PictureName=p.png", "Width=2147483647", "Height=2147483647" }), {}, {},
            [](const TDocument& D) {
                // Both dimensions fall back here, not just one of them.
                EXPECT_EQ(D.Width(), 640);
                EXPECT_EQ(D.Height(), 480);
            } },
        { "NegativeWidth", GoodContent, Lines({ "PictureName=p.png", "Width=-5", "Height=70" }), {}, {},
            [](const TDocument& D) {
                // Only the negative width is refused; the valid height 70 is still taken.
                EXPECT_EQ(D.Width(), 640);
                EXPECT_EQ(D.Height(), 70);
            } },
        // A session written under a decimal-comma locale reads the same here.
        { "DecimalCommaUnderPointLocale", GoodContent,
            Lines({ "PictureName=p.png", "ScaleX=2,5", "ScaleY=1.5" }), {}, {},
            [](const TDocument& D) {
                // A comma separator is read even under the point locale. ScaleXSet records that
                // the value came from the file.
                EXPECT_EQ(D.Input->ScaleX, 2.5);
                EXPECT_TRUE(D.Input->ScaleXSet);
                EXPECT_EQ(D.Input->ScaleY, 1.5);
            } },
        // An unreadable scale or position is asked about, naming the key and
        // the text; going on takes the default.
        { "UnreadableScaleAsksThenFallsBackToOne", GoodContent,
            Lines({ "PictureName=p.png", "ScaleX=2;5", "ScaleY=1.5.0" }), {},
            { "Unreadable ScaleX (2;5)", "Unreadable ScaleY (1.5.0)" },
            [](const TDocument& D) {
                // Each unreadable scale raises its own question naming the key and the text; after
                // Ignore that scale is 1.
                EXPECT_EQ(D.Input->ScaleX, 1.0);
                EXPECT_EQ(D.Input->ScaleY, 1.0);
            } },
        { "ScalesThatAreNoNumbersAsk", GoodContent, Lines({ "PictureName=p.png", "ScaleX=NaN", "ScaleY=" }),
            {}, { "Unreadable ScaleX (NaN)", "Unreadable ScaleY ()" },
            [](const TDocument& D) {
                // NaN and an empty value are unreadable as well.
                EXPECT_EQ(D.Input->ScaleX, 1.0);
                EXPECT_EQ(D.Input->ScaleY, 1.0);
            } },
        { "ScaleOfLettersAndInfinityAsk", GoodContent,
            Lines({ "PictureName=p.png", "ScaleX=abc", "ScaleY=1e999", "Origin=(a,b)", "PointX=" }), {},
            { "Unreadable Origin ((a,b))", "Unreadable PointX ()", "Unreadable ScaleX (abc)",
                "Unreadable ScaleY (1e999)" },
            [](const TDocument& D) {
                // Questions come in the loader's key order, Origin and PointX before the scales,
                // not in file order. The fallbacks here are (320, 240) and (640, 240), the middle
                // of the 640 x 480 picture and the middle of its right edge; 1e999 overflows and
                // counts as unreadable.
                EXPECT_EQ(D.Input->Origin, (TPoint { 320, 240 }));
                EXPECT_EQ(D.Input->PointX, (TPoint { 640, 240 }));
                EXPECT_EQ(D.Input->ScaleX, 1.0);
            } },
        { "OriginValuesAxisKindsAndMapping", GoodContent,
            Lines({ "PictureName=p.png", "ScaleX=1000", "ScaleY=2", "OriginValueX=0.001", "OriginValueY=-2,5",
                "ScaleKindX=Log10", "scalekindy=LINEAR", "Mapping=Affine" }),
            {}, {},
            [](const TDocument& D) {
                // Calibration values accept a comma (-2,5), and key names and enum values are
                // matched without regard to case (scalekindy=LINEAR).
                EXPECT_EQ(D.Input->OriginValueX, 0.001);
                EXPECT_EQ(D.Input->OriginValueY, -2.5);
                EXPECT_EQ(D.Input->KindX, TAxisKind::Log10);
                EXPECT_EQ(D.Input->KindY, TAxisKind::Linear);
                EXPECT_EQ(D.Input->Mapping, TMapping::Affine);
            } },
        { "LogAxisItCannotBeLoadsAsLinear", GoodContent,
            Lines({ "PictureName=p.png", "ScaleX=10", "ScaleY=5", "OriginValueY=5", "ScaleKindX=Log10",
                "ScaleKindY=Log10" }),
            {},
            { "A logarithmic X axis needs an origin value greater than 0, not 0. The axis is loaded as "
              "linear",
                "A logarithmic Y axis needs different values at the origin and at its axis point, not 5 at "
                "both. The axis is loaded as linear" },
            [](const TDocument& D) {
                // A log X axis with origin value 0, and a log Y axis with the same value at both
                // points, cannot be used. Each raises its own question and loads as linear, while
                // the scales stay as written.
                EXPECT_EQ(D.Input->KindX, TAxisKind::Linear);
                EXPECT_EQ(D.Input->KindY, TAxisKind::Linear);
                EXPECT_EQ(D.Input->ScaleX, 10.0);
            } },
        { "UnreadableCalibrationKeysAskAndTakeTheDefault", GoodContent,
            Lines({ "PictureName=p.png", "OriginValueX=abc", "OriginValueY=NAN", "ScaleKindY=Log2",
                "Mapping=Skewed" }),
            {},
            { "Unreadable OriginValueX (abc)", "Unreadable OriginValueY (NAN)",
                "Unreadable ScaleKindY (Log2)", "Unreadable Mapping (Skewed)" },
            [](const TDocument& D) {
                // After Ignore, each unreadable calibration key takes its default: 0 for the
                // origin values, Linear for the axis kind and Turned for the mapping.
                EXPECT_EQ(D.Input->OriginValueX, 0.0);
                EXPECT_EQ(D.Input->OriginValueY, 0.0);
                EXPECT_EQ(D.Input->KindY, TAxisKind::Linear);
                EXPECT_EQ(D.Input->Mapping, TMapping::Turned);
            } },
        { "CalibrationValuesAndTheirDefaults", GoodContent,
            Lines({ "PictureName=p.png", "Origin=(12,5)", "PointX= ( 100 , 5 ) ", "PointY=(1;2)",
                "ScaleX=1E-7" }),
            {}, { "Unreadable PointY ((1;2))" },
            [](const TDocument& D) {
                // Blanks around a point and its parts are allowed. The unreadable PointY is still
                // marked set, at (320, 0), and ScaleY, absent, stays unset.
                EXPECT_EQ(D.Input->Origin, (TPoint { 12, 5 }));
                EXPECT_EQ(D.Input->PointX, (TPoint { 100, 5 }));
                EXPECT_EQ(D.Input->PointY, (TPoint { 320, 0 }));
                EXPECT_TRUE(D.Input->PointYSet);
                EXPECT_EQ(D.Input->ScaleX, 1e-7);
                EXPECT_FALSE(D.Input->ScaleYSet);
            } },
        { "KeysIgnoreCaseAndTheFirstOneCounts", GoodContent,
            Lines({ "PICTURENAME=p.png", "width=1000", "Width=5", "Height", "Height =7", "Height=300",
                "Unknown=1" }),
            {}, {},
            [](const TDocument& D) {
                // The first line of a key wins, so width=1000 beats Width=5. A bare "Height" and
                // "Height " with a trailing blank match no key, so Height=300 is the first Height;
                // unknown keys are skipped.
                EXPECT_EQ(D.PictureName, "p.png");
                EXPECT_EQ(D.Width(), 1000);
                EXPECT_EQ(D.Height(), 300);
            } },
        { "EveryLineBreakKind", GoodContent,
            std::string("PictureName=p.png\rWidth=900\nHeight=700\r\n\r\nXLabel=a\r\rYLabel=b=c"), {}, {},
            [](const TDocument& D) {
                // Every break kind separates lines and empty lines are skipped; YLabel keeps
                // everything after its first '='.
                EXPECT_EQ(D.Width(), 900);
                EXPECT_EQ(D.Height(), 700);
                EXPECT_EQ(D.Input->XLabel, "a");
                EXPECT_EQ(D.Input->YLabel, "b=c");
            } },
        { "Windows1252Text", GoodContent,
            Lines({ "PictureName=Me\xDF"
                    "daten.png",
                "XLabel=Temp\xE9rature \xB0"
                "C",
                "YLabel=\x80 \x81 \x9F \xC3\xA9" }),
            {}, {},
            [](const TDocument& D) {
                // Bytes that are not UTF-8 in a Document line are read as Windows-1252, the same
                // conversion as SessionText::DecodeText.
                EXPECT_EQ(D.PictureName,
                    "Me\xC3\x9F"
                    "daten.png");
                EXPECT_EQ(D.Input->XLabel,
                    "Temp\xC3\xA9rature \xC2\xB0"
                    "C");
                // Valid UTF-8 stays as it is next to bytes read as Windows-1252.
                EXPECT_EQ(D.Input->YLabel, "\xE2\x82\xAC \xC2\x81 \xC5\xB8 \xC3\xA9");
            } },
        { "NamesInTheOrderSerie1Serie0", GoodContent, GoodDocument,
            TStreams { { "Serie0", SeriesBytes({ { 1, 1 } }) },
                { "Serie1", SeriesBytes({ { 2, 2 }, { 3, 3 } }) },
                { "Names", Lines({ "Serie1=second", "Serie0=first" }) } },
            {},
            [](const TDocument& D) {
                // Series follow the order of the Names lines, not the stream numbers, so Serie1
                // becomes series 0.
                ASSERT_EQ(D.Input->SeriesCount(), 2);
                EXPECT_EQ(D.Input->GetSeries(0)->Name, "second");
                EXPECT_EQ(D.Input->GetSeries(0)->Points, (std::vector<TPointF> { { 2, 2 }, { 3, 3 } }));
                EXPECT_EQ(D.Input->GetSeries(1)->Name, "first");
                EXPECT_EQ(D.Input->GetSeries(1)->Points, (std::vector<TPointF> { { 1, 1 } }));
            } },
        { "NamesLineWithoutEquals", GoodContent, GoodDocument,
            TStreams {
                { "Serie0", SeriesBytes({ { 1, 1 } }) }, { "Names", Lines({ "Serie0", "Serie0=first" }) } },
            { "Stream  missing" },
            [](const TDocument& D) {
                // A line without '=' yields an empty stream name, reported as missing with nothing
                // between the words; the next line still loads.
                ASSERT_EQ(D.Input->SeriesCount(), 1);
                EXPECT_EQ(D.Input->GetSeries(0)->Name, "first");
            } },
        { "NamedStreamMissing", GoodContent, GoodDocument,
            TStreams { { "Serie0", SeriesBytes({}) }, { "Names", Lines({ "Serie7=gone", "Serie0=here" }) } },
            { "Stream Serie7 missing" },
            [](const TDocument& D) {
                // A missing stream is asked about and skipped, and the following series still
                // loads, at index 0.
                ASSERT_EQ(D.Input->SeriesCount(), 1);
                EXPECT_EQ(D.Input->GetSeries(0)->Name, "here");
            } },
        { "NamesKeysIgnoreCaseAndTakeTheFirstValue", GoodContent, GoodDocument,
            TStreams {
                { "Serie0", SeriesBytes({ { 4, 4 } }) }, { "Names", Lines({ "SERIE0=a", "serie0=b" }) } },
            {},
            [](const TDocument& D) {
                // SERIE0 and serie0 name the same stream, so two series are loaded from it, and
                // both take the name given on the first line.
                ASSERT_EQ(D.Input->SeriesCount(), 2);
                EXPECT_EQ(D.Input->GetSeries(0)->Name, "a");
                EXPECT_EQ(D.Input->GetSeries(1)->Name, "a");
                EXPECT_EQ(D.Input->GetSeries(1)->Points, (std::vector<TPointF> { { 4, 4 } }));
            } },
        // Every question a file can raise, in the order loading meets them:
        // an empty picture name is one, the picture stream that then has no
        // extension to be loaded by is another.
        { "EveryPromptInItsOrder", Lines({ "Content=Other", "Version=3" }), std::nullopt,
            TStreams {
                { "Serie0", SeriesBytes({ { 7, 8 } }) }, { "Names", Lines({ "Serie5=x", "Serie0=y" }) } },
            { "Unknown content (Other)", "Unknown version (3)" + VersionTail, "Stream Document missing",
                "Cannot load picture", "Cannot load picture", "Stream Serie5 missing" },
            [](const TDocument& D) {
                // After all six questions, the only series whose stream exists loads, with its
                // point.
                EXPECT_FALSE(D.Picture.HasGraphic());
                ASSERT_EQ(D.Input->SeriesCount(), 1);
                EXPECT_EQ(D.Input->GetSeries(0)->Name, "y");
                EXPECT_EQ(D.Input->GetSeries(0)->Points, (std::vector<TPointF> { { 7, 8 } }));
            },
            std::string("\x89PNG") },
        // A GIF of 35 bytes whose screen is 16000 x 16000: decoding it would
        // take a gigabyte.
        { "TinyGifDeclaringAGigabyte", GoodContent, Lines({ "PictureName=tiny.gif" }), {},
            { "Cannot load picture" }, [](const TDocument& D) { EXPECT_FALSE(D.Picture.HasGraphic()); },
            std::string("GIF89a\x80\x3E\x80\x3E\x80\0\0"
                        "\0\0\0\xFF\xFF\xFF"
                        "\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B",
                35) },
        { "NameWithEqualsSplitAtTheFirstOnly", GoodContent, GoodDocument,
            TStreams { { "Serie0", SeriesBytes({}) }, { "Names", Lines({ "Serie0==x=y" }) } }, {},
            [](const TDocument& D) {
                // Only the first '=' splits, so the name keeps the '=' that follows it.
                ASSERT_EQ(D.Input->SeriesCount(), 1);
                EXPECT_EQ(D.Input->GetSeries(0)->Name, "=x=y");
            } },
    };
    return Cases;
}

// The parameterised suite over LoadCases(); it adds nothing beyond the parameter type.
class LoadCase : public ::testing::TestWithParam<TLoadCase>
{
};

TEST_P(LoadCase, PromptsAndResult)
{
    const TLoadCase& C = GetParam();
    // Each row runs under the point locale, so the decimal-comma row really reads a comma under
    // the point locale.
    TLocaleGuard Locale(PointLocale());
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("case.phs").toStdString();
    TStreams Root;
    // Root streams are written only when the row sets them, in the order Content, Document,
    // Picture.
    if (C.Content)
        Root.push_back({ "Content", *C.Content });
    if (C.Document)
        Root.push_back({ "Document", *C.Document });
    if (C.Picture)
        Root.push_back({ "Picture", *C.Picture });
    WriteCompound(File, Root, C.Series);

    TScriptedPrompter P;
    // One Ignore per expected question, so loading runs to its end and the check sees the full
    // result.
    for (size_t i = 0; i < C.Prompts.size(); ++i)
        P.AnswerMessage(TModalResult::Ignore);
    TMemoryPaintBox Box;
    TDocument D(&Box);
    D.LoadFromFile(File);
    std::vector<std::string> Expected;
    // The table holds bare messages; each is expected to be asked with Ask appended.
    for (const std::string& M : C.Prompts)
        Expected.push_back(M + Ask);
    EXPECT_EQ(P.Messages(), Expected);
    // Every question a load file raises is a warning offering Abort and Ignore.
    for (const auto& A : P.Asked) {
        EXPECT_EQ(A.Kind, TMsgKind::Warning);
        EXPECT_EQ(A.Buttons, mbAbort | mbIgnore);
    }
    if (C.Check)
        C.Check(D);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadCase, ::testing::ValuesIn(LoadCases()),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Recipe values the extraction cannot run with are loading problems, named
// by series, key and value; going on, what runs is what is saved again.
TEST_F(TSessionFixture, HostileRecipesAreAskedAboutAndWhatRunsIsSaved)
{
    // The Recipes stream holds one block per series, each starting at a Series line. Series a has
    // a step too fine and a tolerance too large; series b has its sizes reversed and a region
    // wholly beyond the 640 x 480 picture.
    const std::string File = PathOf("recipes.phs");
    WriteCompound(File,
        { { "Content", GoodContent },
            { "Document", Lines({ "PictureName=p.png", "Width=640", "Height=480" }) },
            { "Recipes",
                Lines({ "Series=a", "Mode=Line", "Step=0.0001", "Tolerance=1e308", "Series=b", "Mode=Markers",
                    "Units=Pixels", "Region=700,10,800,100", "MinSize=9", "MaxSize=2" }) } });
    TScriptedPrompter P;
    // Four questions are expected, two for each series.
    for (int i = 0; i < 4; ++i)
        P.AnswerMessage(TModalResult::Ignore);
    Doc.LoadFromFile(File);
    // Within a series, questions follow the loader's order, not the file's. Series b's sizes are
    // asked about before its region, although the file lists Region first.
    EXPECT_EQ(P.Messages(),
        (std::vector<std::string> { "Recipe of series \"a\": Step=0.0001 cannot be used (the finest step is "
                                    "0.05 pixels); 0.05 is used"
                + Ask,
            "Recipe of series \"a\": Tolerance=1e308 cannot be used (a number from 0 to 1000); 20 is used"
                + Ask,
            "Recipe of series \"b\": MinSize=9 is larger than MaxSize=2; 3 and 30 are used" + Ask,
            "Recipe of series \"b\": Region=700,10,800,100 lies wholly outside the picture (640 x 480 "
            "pixels); "
            "the whole picture is used"
                + Ask }));
    // Ignoring a question puts the value the question names in place: step 0.05, tolerance 20, and
    // the whole picture as region.
    ASSERT_EQ(Doc.Recipes.size(), 2u);
    EXPECT_EQ(Doc.Recipes[0].Step, 0.05);
    EXPECT_EQ(Doc.Recipes[0].Tolerance, 20.0);
    EXPECT_TRUE(Doc.Recipes[1].WholePicture());
    // Saved and read again: what ran, without a question.
    const std::string Again = PathOf("again.phs");
    // The corrected values are saved, so the second load asks nothing and gives equal recipes.
    Doc.SaveToFile(Again);
    TScriptedPrompter None;
    TMemoryPaintBox Box2;
    TDocument Doc2(&Box2);
    Doc2.LoadFromFile(Again);
    EXPECT_TRUE(None.Asked.empty());
    EXPECT_EQ(Doc2.Recipes, Doc.Recipes);
}

TEST_F(TSessionFixture, AbortStopsWithTheBareMessageAndKeepsWhatWasDone)
{
    // State before the load: the origin and the series "kept" are compared afterwards to see what
    // the aborted load changed.
    Doc.Input->SetOrigin({ 1, 1 });
    Doc.Input->AddSeries()->SetName("kept");
    const std::string File = PathOf("abort.phs");
    WriteCompound(File,
        { { "Content", GoodContent },
            { "Document", Lines({ "PictureName=", "Width=321", "XLabel=New", "Origin=(9,9)" }) } },
        TStreams { { "Serie0", SeriesBytes({}) }, { "Names", Lines({ "Serie0=n" }) } });
    TScriptedPrompter P;
    // Abort at the picture question ends loading with an exception carrying the message alone.
    P.AnswerMessage(TModalResult::Abort);
    try {
        Doc.LoadFromFile(File);
        FAIL() << "no exception";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "Cannot load picture");
    }
    // Document lines read before the question stay applied (width 321, label New, origin 9,9). The
    // file's series are not read, so the document keeps its own series "kept".
    EXPECT_EQ(P.Messages(), std::vector<std::string> { "Cannot load picture" + Ask });
    EXPECT_EQ(Doc.Width(), 321);
    EXPECT_EQ(Doc.Input->XLabel, "New");
    EXPECT_EQ(Doc.Input->Origin, (TPoint { 9, 9 }));
    ASSERT_EQ(Doc.Input->SeriesCount(), 1);
    EXPECT_EQ(Doc.Input->GetSeries(0)->Name, "kept");
}

TEST_F(TSessionFixture, ClosingThePromptCountsAsAbort)
{
    const std::string File = PathOf("closed.phs");
    WriteCompound(File, { { "Document", GoodDocument } });
    TScriptedPrompter P;
    P.AnswerMessage(TModalResult::Cancel);
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        {
            try {
                Doc.LoadFromFile(File);
            } catch (const std::runtime_error& E) {
                EXPECT_STREQ(E.what(), "Stream Content missing");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(Doc.Input->XLabel, "x"); // stopped before the document lines
}

TEST_F(TSessionFixture, AbsentOriginKeepsTheOldOne)
{
    // An absent Origin line leaves the origin set and unchanged.
    Doc.Input->SetOrigin({ 17, 23 });
    const std::string File = PathOf("noorigin.phs");
    WriteCompound(File, { { "Content", GoodContent }, { "Document", GoodDocument } });
    TScriptedPrompter P;
    Doc.LoadFromFile(File);
    EXPECT_TRUE(Doc.Input->OriginSet);
    EXPECT_EQ(Doc.Input->Origin, (TPoint { 17, 23 }));
}

TEST_F(TSessionFixture, NotACompoundFileLeavesTheDocumentUntouched)
{
    const QString File = Dir.filePath("text.phs");
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("Content=Brenmoor.Plotharvest.Session\r\n");
    F.close();
    Doc.Input->SetXLabel("mine");
    TScriptedPrompter P;
    // A plain text file and a missing path both fail with the same storage error before anything
    // is applied, so the label set beforehand survives.
    for (const std::string& Name : { File.toStdString(), PathOf("missing.phs") }) {
        try {
            Doc.LoadFromFile(Name);
            ADD_FAILURE() << "no exception for " << Name;
        } catch (const std::exception& E) {
            EXPECT_STREQ(E.what(), "No storage file!");
        }
    }
    EXPECT_EQ(Doc.Input->XLabel, "mine");
}

TEST_F(TSessionFixture, SeriesWithoutNamesRaisesWithoutAPrompt)
{
    const std::string File = PathOf("nonames.phs");
    WriteCompound(File, { { "Content", GoodContent }, { "Document", GoodDocument } },
        TStreams { { "Serie0", SeriesBytes({}) } });
    TScriptedPrompter P;
    // Series streams without a Names stream raise EStorageError directly, without a question.
    EXPECT_THROW(Doc.LoadFromFile(File), EStorageError);
    EXPECT_TRUE(P.Asked.empty());
}

TEST_F(TSessionFixture, SeriesStreamWithABadCountRaisesTheSeriesError)
{
    struct TBad
    {
        std::string Bytes;
        const char* Message;
    };
    // Three malformed streams, each with its own message: 10 bytes where 4 + 8 are needed, a count
    // of -1 from four FF bytes, and 2 bytes, too few for the count.
    const std::vector<TBad> Bad {
        { SeriesBytes({ { 1, 2 } }).substr(0, 10), "Series stream is too short for its 1 points" },
        { std::string("\xFF\xFF\xFF\xFF", 4), "Series stream holds a negative point count (-1)" },
        { std::string("\x01\x00", 2), "Series stream ends before its point count" },
    };
    for (const TBad& B : Bad) {
        // The same file is rewritten for each case.
        const std::string File = PathOf("badcount.phs");
        WriteCompound(File, { { "Content", GoodContent }, { "Document", GoodDocument } },
            TStreams { { "Serie0", B.Bytes }, { "Names", Lines({ "Serie0=s" }) } });
        TScriptedPrompter P;
        try {
            Doc.LoadFromFile(File);
            ADD_FAILURE() << "no exception for " << B.Message;
        } catch (const std::runtime_error& E) {
            EXPECT_STREQ(E.what(), B.Message);
        }
    }
}

TEST_F(TSessionFixture, OneStreamNamedMoreOftenThanTheFileCanHoldIsAnError)
{
    struct TCase
    {
        const char* Name;
        size_t Points;
        int Lines;
        int SeriesAtError;
    };
    // A large stream named a few times passes the file's size; a small one
    // named many times passes the number of streams.
    const std::vector<TCase> Cases { { "LargeStream", 2000, 3, 3 }, { "ManyLines", 0, 5000, 3 } };
    // In both cases SeriesAtError is 3: the two distinct series and one repeat are added before
    // the limit stops the load.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Two distinct series come first, then C.Lines repeats of Serie0.
        std::string Names = "Serie0=s\r\nSerie1=t\r\n";
        for (int i = 0; i < C.Lines; ++i)
            Names += "Serie0=s\r\n";
        const std::string File = PathOf("repeat.phs");
        WriteCompound(File, { { "Content", GoodContent }, { "Document", GoodDocument } },
            TStreams { { "Serie0", SeriesBytes(std::vector<TPoint>(C.Points, TPoint { 1, 1 })) },
                { "Serie1", SeriesBytes({}) }, { "Names", Names } });
        TScriptedPrompter P;
        try {
            Doc.LoadFromFile(File);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& E) {
            EXPECT_STREQ(E.what(), TextSeriesListDamaged);
        }
        // Series added before the error stay in the document.
        EXPECT_EQ(Doc.Input->SeriesCount(), C.SeriesAtError);
    }
}

// The picture goes through a temporary file, which never outlives the load.
struct TPictureLoadFixture : TSessionFixture
{
    // A private temporary folder that TMPDIR points at during each test, so temporary files made
    // while a picture loads can be counted there.
    QTemporaryDir Temp;
    // The caller's TMPDIR, read when the fixture is built; a null array means it was unset, and
    // TearDown then unsets it again.
    QByteArray SavedTmp = qgetenv("TMPDIR");
    void SetUp() override { qputenv("TMPDIR", Temp.path().toLocal8Bit()); }
    void TearDown() override
    {
        if (SavedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", SavedTmp);
    }
    // Hidden files count too, so a dot-named temporary file cannot go unseen.
    QStringList TempFiles() const { return QDir(Temp.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(TPictureLoadFixture, PicturesThatDoNotLoadAskAndLeaveNoTemporaryFile)
{
    // Checks the premise: if Qt did not see the new TMPDIR, the emptiness checks below would look
    // in the wrong folder.
    ASSERT_EQ(QDir::tempPath(), Temp.path());
    const std::vector<uint8_t> Png = Encode(Gradient(8, 8), "PNG");
    const std::string PngText(Png.begin(), Png.end());
    struct TCase
    {
        std::string PictureName;
        std::string Bytes;
        bool Loads;
    };
    // Loading depends on both the bytes and the name. A Windows path ending in .PNG loads, while
    // broken or cut bytes, PNG bytes named .bmp, an unknown or missing extension, or a name like
    // a.png/../../escape do not.
    const std::vector<TCase> Cases {
        { "ok.png", PngText, true },
        { "C:\\scans\\ok.PNG", PngText, true },
        { "broken.png", "not a picture", false },
        { "cut.png", PngText.substr(0, PngText.size() / 2), false },
        { "wrong.bmp", PngText, false },
        { "unknown.xyz", PngText, false },
        { "noextension", PngText, false },
        { "a.png/../../escape", PngText, false },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.PictureName);
        const std::string File = PathOf("pic.phs");
        WriteCompound(File,
            { { "Content", GoodContent }, { "Document", Lines({ "PictureName=" + C.PictureName }) },
                { "Picture", C.Bytes } });
        TScriptedPrompter P;
        // Only failing cases raise the picture question, and it gets one Ignore.
        if (!C.Loads)
            P.AnswerMessage(TModalResult::Ignore);
        Doc.LoadFromFile(File);
        EXPECT_EQ(Doc.Picture.HasGraphic(), C.Loads);
        EXPECT_EQ(P.Messages(),
            C.Loads ? std::vector<std::string> {} : std::vector { "Cannot load picture" + Ask });
        // Checked after each case, whether it loaded or not.
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(", ").toStdString();
    }
}

TEST_F(TPictureLoadFixture, AbortAfterAFailedPictureLeavesNoTemporaryFile)
{
    const std::string File = PathOf("pic.phs");
    WriteCompound(File,
        { { "Content", GoodContent }, { "Document", Lines({ "PictureName=x.gif" }) }, { "Picture", "GIF" } });
    TScriptedPrompter P;
    P.AnswerMessage(TModalResult::Abort);
    // Abort after the failed picture still leaves no temporary file once the exception has left
    // LoadFromFile.
    EXPECT_THROW(Doc.LoadFromFile(File), std::runtime_error);
    EXPECT_FALSE(Doc.Picture.HasGraphic());
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(TPictureLoadFixture, ATemporaryFolderThatCannotBeWrittenRaisesWithoutAPrompt)
{
    const QString NotADir = Temp.filePath("file");
    QFile F(NotADir);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.close();
    // TMPDIR now names a regular file, so no temporary file can be made there.
    qputenv("TMPDIR", NotADir.toLocal8Bit());
    const std::string File = PathOf("pic.phs");
    const std::vector<uint8_t> Png = Encode(Gradient(8, 8), "PNG");
    WriteCompound(File,
        { { "Content", GoodContent }, { "Document", Lines({ "PictureName=ok.png" }) },
            { "Picture", std::string(Png.begin(), Png.end()) } });
    TScriptedPrompter P;
    // This failure is a runtime error and asks no question, unlike a picture that cannot be
    // decoded.
    EXPECT_THROW(Doc.LoadFromFile(File), std::runtime_error);
    EXPECT_TRUE(P.Asked.empty());
}

// ---------------------------------------------------------------------------
// A failed save never destroys the previous file

// Writing beyond a file size limit, as on a full disk: the write fails
// half-way through a stream.
class TFileSizeLimit
{
public:
    // Lowers the soft RLIMIT_FSIZE of this process to Bytes. SIGXFSZ is ignored, so a write past
    // the limit fails with an error instead of killing the test. Active records whether setrlimit
    // succeeded; a soft limit above the hard one is refused.
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit Low = Saved;
        Low.rlim_cur = Bytes;
        Active = setrlimit(RLIMIT_FSIZE, &Low) == 0;
    }
    // Restores the saved limits and then the previous SIGXFSZ handler.
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }
    // Not copyable: each copy would restore the limits and handler again.
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool Active = false;

private:
    // Both soft and hard limits as they were before construction; only the soft one is changed.
    struct rlimit Saved;
    void (*OldHandler)(int) = SIG_DFL;
};

TEST_F(TSessionFixture, FailedSaveLeavesThePreviousFileByteIdentical)
{
    const std::string File = PathOf("keep.phs");
    FillDocument(Doc);
    Doc.SaveToFile(File);
    // Captured once; every failed save below must leave exactly these bytes.
    const QByteArray Before = FileBytes(QString::fromStdString(File));

    struct TCase
    {
        const char* Name;
        std::function<void(TDocument&)> Fill;
        std::optional<rlim_t> SizeLimit;
    };
    const std::vector<TCase> Cases {
        // More series than a compound file of ours may hold: the save fails
        // after many streams were written.
        { "TooManySeries",
            [](TDocument& D) {
                // 5000 single-point series, each of which needs its own stream.
                for (int i = 0; i < 5000; ++i)
                    D.Input->AddSeries()->Points = { TPoint { i, i } };
            },
            std::nullopt },
        // A picture larger than the file may grow: a stream write fails.
        { "StreamWriteFails",
            [](TDocument& D) {
                QImage Noise(600, 600, QImage::Format_RGB32);
                // A fixed seed keeps the noise, and so the PNG size, the same on every run; random
                // pixels barely compress.
                std::mt19937 R(5);
                for (int y = 0; y < Noise.height(); ++y)
                    for (int x = 0; x < Noise.width(); ++x)
                        Noise.setPixel(x, y, R() & 0xFFFFFF);
                TPicture Pic;
                Pic.LoadFromBytes(Encode(Noise, "PNG"), "png");
                // More than twice the 200000-byte limit, so the Picture stream cannot be written
                // within it.
                ASSERT_GT(Pic.Bytes().size(), 400'000u);
                D.SetPicture(Pic, "noise.png", true);
                D.Input->AddSeries()->Points = { { 1, 1 } };
            },
            rlim_t(200'000) },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMemoryPaintBox Box2;
        TDocument Other(&Box2);
        C.Fill(Other);
        {
            // The limit ends with this block, before the checks and the next case run.
            std::optional<TFileSizeLimit> Limit;
            if (C.SizeLimit) {
                Limit.emplace(*C.SizeLimit);
                ASSERT_TRUE(Limit->Active);
            }
            // Both kinds of failure reach the caller as EStorageError.
            EXPECT_THROW(Other.SaveToFile(File), EStorageError);
        }
        EXPECT_EQ(FileBytes(QString::fromStdString(File)), Before);
        // Nothing else may remain in the folder, so a failed save must not leave its temporary
        // file behind.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "keep.phs" });
    }
}

TEST_F(TSessionFixture, SaveToAPlaceThatCannotTakeAFileFails)
{
    FillDocument(Doc);
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder"));
    QFile Inner(Dir.filePath("folder/inside.txt"));
    ASSERT_TRUE(Inner.open(QIODevice::WriteOnly));
    Inner.write("x");
    Inner.close();
    QFile Plain(Dir.filePath("plain"));
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();

    // A target that is a folder and a target below a regular file both throw. The folder keeps its
    // single file and the parent gets no stray file.
    EXPECT_THROW(Doc.SaveToFile(PathOf("folder")), EStorageError);
    EXPECT_THROW(Doc.SaveToFile(PathOf("plain/s.phs")), EStorageError);
    EXPECT_TRUE(QFileInfo(Dir.filePath("folder")).isDir());
    EXPECT_EQ(
        QDir(Dir.filePath("folder")).entryList(QDir::Files | QDir::Hidden), QStringList { "inside.txt" });
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "plain" });
}

// ---------------------------------------------------------------------------
// Damaged files found by fuzzing, and any input that ever broke the loader
// (tests/fuzz/run.sh keeps those here): each must end in a prompt or an
// exception, and what was loaded must draw.

// A stream name from the file holding a NUL or other control characters is
// shown whole, the control characters escaped, in every message.
TEST_F(TSessionFixture, AControlCharacterInANameDoesNotCutTheMessage)
{
    // The Names stream gets an explicit length of 28 because it contains a NUL, which would end a
    // C string early.
    const std::string Path = PathOf("nul.phs");
    WriteCompound(Path, { { "Content", GoodContent }, { "Document", GoodDocument } },
        TStreams { { "Serie0", SeriesBytes({ { 1, 1 } }) },
            { "Names", std::string("Ser\0ie7\x01\x7F=gone\r\nSerie0=here\r\n", 28) } });
    // Ignored, the question names the stream; aborted, so does the error.
    {
        // Abort at the first question stops loading, and the exception repeats the same escaped
        // name.
        TScriptedPrompter Script;
        Script.AnswerMessage(TModalResult::Abort);
        std::string Msg;
        try {
            Doc.LoadFromFile(Path);
        } catch (const std::exception& E) {
            Msg = E.what();
        }
        EXPECT_EQ(Msg, "Stream Ser\\x00ie7\\x01\\x7F missing");
        ASSERT_EQ(Script.Asked.size(), 1u);
        EXPECT_EQ(Script.Asked[0].Text, "Stream Ser\\x00ie7\\x01\\x7F missing. Continue anyway?");
    }
    // PrintableText writes NUL, tab and other control bytes as \xNN in upper-case hex and leaves
    // valid UTF-8 as it is.
    EXPECT_EQ(PrintableText(std::string_view("a\0b\tc\xC3\xA9\x1F", 8)), "a\\x00b\\x09c\xC3\xA9\\x1F");
}

// The size field of the picture's directory entry set far beyond the file:
// the error names that stream, not another one libgsf then loses.
TEST_F(TSessionFixture, AStreamLargerThanTheFileIsNamedInTheError)
{
    // A real saved file is patched in place: the name with its terminator locates the Picture
    // entry, which must begin on a 128-byte boundary, and its size is set to 0x7FFFFFFF.
    FillDocument(Doc);
    const std::string Path = PathOf("bigpicture.phs");
    Doc.SaveToFile(Path);
    QFile F(QString::fromStdString(Path));
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    QByteArray Bytes = F.readAll();
    // The directory entry's name, in UTF-16, at its start; the size at 0x78.
    const QByteArray Name = QByteArray("P\0i\0c\0t\0u\0r\0e\0\0\0", 16);
    const qsizetype At = Bytes.indexOf(Name);
    ASSERT_GE(At, 0);
    ASSERT_EQ(At % 128, 0);
    // The size is written low byte first, like every number in the file.
    for (int i = 0; i < 4; ++i)
        Bytes[At + 0x78 + i] = char((0x7FFFFFFFu >> (8 * i)) & 0xFF);
    ASSERT_TRUE(F.seek(0));
    ASSERT_EQ(F.write(Bytes), Bytes.size());
    F.close();

    TMemoryPaintBox Box2;
    TDocument D(&Box2);
    TScriptedPrompter Script;
    std::string Msg;
    try {
        D.LoadFromFile(Path);
    } catch (const std::exception& E) {
        Msg = E.what();
    }
    // The error names both the file path and the Picture stream. No question is asked, because a
    // damaged container ends in an exception, not a prompt.
    EXPECT_EQ(Msg, "Damaged storage file \"" + Path + "\": invalid size of the stream \"Picture\"");
    EXPECT_TRUE(Script.Asked.empty());
}

// Loads every file in CG_TEST_DATA/fuzz-regress with all questions ignored. A load may throw, but
// only with a non-empty message, and whatever it left in the document must still draw or update.
TEST(FuzzRegressions, EveryKeptInputLoadsOrFailsCleanly)
{
    const char* Data = std::getenv("CG_TEST_DATA");
    ASSERT_NE(Data, nullptr);
    const QString Folder = QString::fromUtf8(Data) + "/fuzz-regress";
    QDirIterator It(Folder, QDir::Files);
    int Count = 0;
    while (It.hasNext()) {
        const std::string File = It.next().toStdString();
        SCOPED_TRACE(File);
        TIgnoreAll P;
        TMemoryPaintBox Box;
        TDocument D(&Box);
        try {
            D.LoadFromFile(File);
        } catch (const std::exception& E) {
            EXPECT_STRNE(E.what(), "");
        }
        // The product is taken in 64 bits so two int sizes cannot overflow. Above 4,000,000 pixels
        // only Update runs, in place of a full repaint.
        if (int64_t(D.Width()) * D.Height() <= 4'000'000)
            Box.Repaint();
        else
            D.Input->Update();
        ++Count;
    }
    // An empty or missing folder fails, so a wrong CG_TEST_DATA cannot pass unnoticed.
    EXPECT_GT(Count, 0) << "no inputs in " << Folder.toStdString();
}

} // namespace

namespace {

// The recipes are a stream of their own: a session without them is written
// without it, and one with them reads them back; loading replaces them.
TEST(SessionRecipes, KeptInTheirOwnStream)
{
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("r.phs").toStdString();
    TScriptedPrompter P;
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.PictureName = "p.png";
    // A document without recipes is saved without a Recipes stream.
    Doc.SaveToFile(File);
    {
        // Opened in its own block, so this exclusive read storage is closed before the next save
        // of the same file.
        TStorage Root(File, StgMode(stgRead, stgShareExclusive, stgOpenExisting));
        EXPECT_FALSE(Root.StreamExists("Recipes"));
    }
    TRecipe A;
    A.Series = "a";
    A.Color = RGBColor(1, 2, 3);
    TRecipe B = A;
    B.Series = "b";
    B.Mode = TRecipe::TMode::Markers;
    Doc.AddRecipe(A);
    Doc.AddRecipe(B);
    A.Tolerance = 7; // the same series again replaces its recipe
    // Adding A again after changing its tolerance replaces its recipe in place, so the order stays
    // A, B.
    Doc.AddRecipe(A);
    ASSERT_EQ(Doc.Recipes.size(), 2u);
    Doc.SaveToFile(File);

    TMemoryPaintBox Box2;
    TDocument Back(&Box2);
    // Three old recipes in the target document must be replaced by the file's two, not added to.
    Back.Recipes = { B, B, B };
    Back.LoadFromFile(File);
    ASSERT_EQ(Back.Recipes.size(), 2u);
    EXPECT_EQ(Back.Recipes[0], A);
    EXPECT_EQ(Back.Recipes[1], B);
}

} // namespace
