// Session files with exact (sub-pixel) positions: the whole pixels stay where
// older readers look, the exact ones ride beside them.

#include "compoundfile.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/storage.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <optional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Joins the lines as a key stream holds them, each ended by CR LF, the last one included.
std::string Lines(std::initializer_list<std::string> L)
{
    std::string S;
    for (const std::string& Line : L)
        S += Line + "\r\n";
    return S;
}

// Packs each value as four little-endian bytes. Going through uint32_t gives negatives their
// two's-complement bytes, so -1 becomes four 0xFF bytes.
std::string Int32s(std::initializer_list<int32_t> Values)
{
    std::string S;
    for (int32_t V : Values)
        for (int k = 0; k < 4; ++k)
            S += char(uint32_t(V) >> (8 * k));
    return S;
}

// Builds an exact-points stream: a 32-bit count, then each double's eight bytes, little-endian.
// The count is given apart from the values, so a case can write a count that does not match them.
std::string Doubles(int32_t Count, std::initializer_list<double> Values)
{
    std::string S = Int32s({ Count });
    for (double V : Values) {
        const uint64_t Bits = std::bit_cast<uint64_t>(V);
        for (int k = 0; k < 8; ++k)
            S += char(Bits >> (8 * k));
    }
    return S;
}

// Sorted names of the elements in the file's Series storage.
std::vector<std::string> SeriesElements(const std::string& Path)
{
    const uint16_t Mode = StgMode(stgRead, stgShareExclusive, stgOpenExisting);
    TStorage R(Path, Mode);
    TStorage Sub("Series", Mode, R);
    std::vector<std::string> Names;
    TStgElement E;
    Sub.ResetEnumeration();
    while (Sub.Next(E))
        Names.push_back(E.Name);
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Minimal root streams for hand-written sessions: the content key, and a Names stream that maps
// Serie0 to "a".
const std::string Content = Lines({ "Content=Brenmoor.Plotharvest.Session", "Version=1" });
const std::string Names = Lines({ "Serie0=a" });

struct TExactFixture : ::testing::Test
{
    TLocaleGuard Locale { PointLocale() };
    QTemporaryDir Dir;
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };

    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }

    // Fractional positions go into the calibration and into series "fractional", and whole ones
    // into series "whole", so only the first series needs exact values.
    void FillExact(TDocument& D)
    {
        D.Input->SetOrigin({ 100.25, 400.5 });
        D.Input->SetPointX({ 500, 399.75 });
        D.Input->SetPointY({ 0.1, 3.5 });
        D.Input->SetScaleX(10);
        D.Input->SetScaleY(20);
        TDataSet* S = D.Input->AddSeries();
        S->SetName("fractional");
        S->Points = { { 2.5, 3.5 }, { 120.125, -0.75 }, { 1.0 / 3.0, 7 } };
        S = D.Input->AddSeries();
        S->SetName("whole");
        S->Points = { { 5, 6 } };
    }

    // Loads File into a new document answering "Ignore" to the missing
    // picture's question.
    std::unique_ptr<TDocument> Load(const std::string& File, TMemoryPaintBox& B)
    {
        TScriptedPrompter P;
        P.AnswerMessage(TModalResult::Ignore);
        auto D = std::make_unique<TDocument>(&B);
        D->LoadFromFile(File);
        return D;
    }
};

} // namespace

TEST_F(TExactFixture, FractionalPositionsRoundTripAndWholePixelsStayForOtherReaders)
{
    // Whatever the locale, the exact keys use ".".
    TLocaleGuard Comma(CommaLocale());
    FillExact(Doc);
    const std::string File = PathOf("exact.phs");
    Doc.SaveToFile(File);

    // Whole keys hold rounded values, with halves going to the even neighbour (400.5 to 400, 3.5
    // to 4). The F keys hold the exact values separated by ";".
    EXPECT_EQ(ReadCompound(File, "", "Document"),
        Lines({ "PictureName=", "Width=640", "Height=480", "XLabel=x", "YLabel=y", "Origin=(100,400)",
            "PointX=(500,400)", "PointY=(0,4)", "ScaleX=10", "ScaleY=20", "OriginF=100.25;400.5",
            "PointXF=500;399.75", "PointYF=0.1;3.5" }));
    // Only the series with a fractional position gets an exact stream.
    EXPECT_THAT(SeriesElements(File), ElementsAre("Names", "Serie0", "Serie0F", "Serie1", "Specs"));
    // Serie0 keeps its rounded pixels after a count of 3; 2.5 becomes 2 but 3.5 becomes 4.
    EXPECT_EQ(ReadCompound(File, "Series", "Serie0"), Int32s({ 3, 2, 4, 120, -1, 0, 7 }));
    EXPECT_EQ(
        ReadCompound(File, "Series", "Serie0F"), Doubles(3, { 2.5, 3.5, 120.125, -0.75, 1.0 / 3.0, 7 }));

    TMemoryPaintBox B2;
    const auto D2 = Load(File, B2);
    EXPECT_EQ(D2->Input->State(), Doc.Input->State());
    ASSERT_EQ(D2->Input->SeriesCount(), 2);
    EXPECT_EQ(D2->Input->GetSeries(0)->Points, Doc.Input->GetSeries(0)->Points);
    EXPECT_EQ(D2->Input->GetSeries(1)->Points, (std::vector<TPointF> { { 5, 6 } }));
}

TEST_F(TExactFixture, WholePositionsWriteNoExactKeyOrStream)
{
    Doc.Input->SetOrigin({ 3, 4 });
    Doc.Input->AddSeries()->Points = { { 1, 2 } };
    const std::string File = PathOf("whole.phs");
    Doc.SaveToFile(File);
    // No key ending in "F=" is written, and no Serie0F, when every position is whole.
    EXPECT_THAT(ReadCompound(File, "", "Document"), Not(HasSubstr("F=")));
    EXPECT_THAT(SeriesElements(File), ElementsAre("Names", "Serie0", "Specs"));
}

TEST_F(TExactFixture, IndependentReaderSeesTheRoundedPoints)
{
    const QString Python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(Python))
        GTEST_SKIP() << "no /usr/bin/python3";
    FillExact(Doc);
    const std::string File = PathOf("ole.phs");
    Doc.SaveToFile(File);
    // Reads only the whole keys and Serie0's integers, as a reader of the older layout does.
    const char* Script = R"PY(
import sys, struct, olefile
ole = olefile.OleFileIO(sys.argv[1])
doc = ole.openstream('Document').read().decode('utf-8')
for line in doc.split('\r\n'):
    if line.startswith(('Origin=', 'PointX=', 'PointY=')):
        print(line)
b = ole.openstream('Series/Serie0').read()
n = struct.unpack('<i', b[:4])[0]
print(n, list(struct.unpack('<%di' % (2 * n), b[4:4 + 8 * n])))
)PY";
    QProcess Py;
    Py.start(Python, { "-c", QString::fromUtf8(Script), QString::fromStdString(File) });
    ASSERT_TRUE(Py.waitForFinished(60000));
    const QString Err = QString::fromUtf8(Py.readAllStandardError());
    if (Py.exitCode() != 0 && Err.contains("No module named 'olefile'"))
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_EQ(Py.exitCode(), 0) << Err.toStdString();
    // 2.5 -> 2, 3.5 -> 4, 120.125 -> 120, -0.75 -> -1, 1/3 -> 0; 100.25 ->
    // 100, 400.5 -> 400, 399.75 -> 400, 0.1 -> 0.
    EXPECT_EQ(QString::fromUtf8(Py.readAllStandardOutput()).toStdString(),
        "Origin=(100,400)\nPointX=(500,400)\nPointY=(0,4)\n3 [2, 4, 120, -1, 0, 7]\n");
}

TEST_F(TExactFixture, ExactKeysAndStreamsThatDisagreeAreIgnored)
{
    // These are the whole values every case shares. Only the F keys and the Serie0F stream vary by
    // case, and Serie0's integers are 2, 4, 9, 9.
    const std::string Doc0 = Lines(
        { "PictureName=", "Origin=(100,400)", "PointX=(500,400)", "PointY=(100,0)", "ScaleX=1", "ScaleY=1" });
    // Each case gives the extra keys, the exact stream, and what the load must yield: exact values
    // where they agree with the whole ones, and the whole values otherwise.
    const struct
    {
        const char* Why;
        std::string ExtraKeys;
        std::string Stream;
        TPointF Origin, PointX;
        std::vector<TPointF> Points;
    } Cases[] = {
        { "all agree", "OriginF=100.5;399.5\r\nPointXF=499.75;400.25\r\n", Doubles(2, { 2.5, 3.5, 9, 9.25 }),
            { 100.5, 399.5 }, { 499.75, 400.25 }, { { 2.5, 3.5 }, { 9, 9.25 } } },
        { "too far", "OriginF=101;400\r\nPointXF=500;400.6\r\n", Doubles(2, { 2.5, 3.5, 9, 9.75 }),
            { 100, 400 }, { 500, 400 }, { { 2, 4 }, { 9, 9 } } },
        { "unreadable", "OriginF=100,5;400\r\nPointXF=500 400\r\n", Doubles(3, { 2.5, 3.5, 9, 9.25, 1, 1 }),
            { 100, 400 }, { 500, 400 }, { { 2, 4 }, { 9, 9 } } },
        { "not finite", "OriginF=nan;400\r\nPointXF=inf;400\r\n", Doubles(2, { 2.5, 3.5 }), { 100, 400 },
            { 500, 400 }, { { 2, 4 }, { 9, 9 } } },
    };
    // In "too far", 101 against 100, 400.6 against 400 and 9.75 against 9 are each rejected, while
    // "all agree" passes 399.5 against 400. The "unreadable" stream holds three points against two
    // whole ones, and the "not finite" stream is one pair short of its count of 2.
    for (const auto& C : Cases) {
        const std::string File = PathOf("case.phs");
        WriteCompound(File, { { "Content", Content }, { "Document", Doc0 + C.ExtraKeys } },
            TStreams {
                { "Names", Names }, { "Serie0", Int32s({ 2, 2, 4, 9, 9 }) }, { "Serie0F", C.Stream } });
        TMemoryPaintBox B;
        const auto D = Load(File, B);
        EXPECT_EQ(D->Input->Origin, C.Origin) << C.Why;
        EXPECT_EQ(D->Input->PointX, C.PointX) << C.Why;
        // No case has a PointYF key, so PointY stays the whole value in each.
        EXPECT_EQ(D->Input->PointY, (TPointF { 100, 0 })) << C.Why;
        ASSERT_EQ(D->Input->SeriesCount(), 1) << C.Why;
        EXPECT_EQ(D->Input->GetSeries(0)->Points, C.Points) << C.Why;
    }
}

TEST_F(TExactFixture, AnExactKeyWithoutItsWholePartnerIsIgnored)
{
    const std::string File = PathOf("lonely.phs");
    WriteCompound(
        File, { { "Content", Content }, { "Document", Lines({ "PictureName=", "OriginF=10.5;20.5" }) } });
    TMemoryPaintBox B;
    const auto D = Load(File, B);
    EXPECT_FALSE(D->Input->OriginSet);
    EXPECT_EQ(D->Input->Origin, (TPointF {}));
}
