// Date axes in the session file: keys of their own that older readers pass
// over, finding the seconds since 1970 as plain linear values.

#include "compoundfile.h"
#include "core/datetext.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Saves documents whose plots carry date or linear axis kinds, reads them back through TDocument,
// and checks the kinds, the stored values and the exact file text. The fixture's Calibrate gives a
// plot a full affine calibration whose X runs from 2020 to 2021 over 500 pixels. Load opens a file
// without its picture, so each load raises the picture question, which a scripted prompter
// answers. The damaged-key cases write the compound file by hand, so the reader meets values the
// saver never writes.
std::string Lines(std::initializer_list<std::string> L)
{
    std::string S;
    for (const std::string& Line : L)
        S += Line + "\r\n";
    return S;
}

// The Content stream each hand-written session starts with; only the damaged-key test uses it,
// next to its own Document stream.
const std::string Content = Lines({ "Content=Brenmoor.Plotharvest.Session", "Version=1" });
// 2020-01-01 and 2021-01-01 as seconds since 1970 (hand-computed: 18262
// and 18628 days).
constexpr double Jan2020 = 1577836800;
constexpr double Jan2021 = 1609459200;

struct TDateSessionFixture : ::testing::Test
{
    // The guard holds the locale from CommaLocale for each test's lifetime; it is declared before
    // Dir, so it is set before the rest of the fixture is built.
    TLocaleGuard Locale { CommaLocale() };
    QTemporaryDir Dir;

    // Files go into a temporary directory that is removed with the fixture, so a test can reuse a
    // name such as case.phs.
    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }

    static void Calibrate(TDataInput& In, TAxisKind KindX, TAxisKind KindY)
    {
        TCalibration C;
        // Origin and PointX share y=400, so X is horizontal and its 500 pixels stand for the 366
        // days of 2020; PointY sits 300 pixels above the origin.
        C.Origin = { 120, 400 };
        C.PointX = { 620, 400 };
        C.PointY = { 120, 100 };
        C.OriginValueX = Jan2020;
        C.ValueX = Jan2021;
        // A date Y axis gets the same year, with 3600.5 s added to its end value, so the half
        // second shows whether fractions survive the file.
        C.OriginValueY = KindY == TAxisKind::Date ? Jan2020 : 0;
        C.ValueY = KindY == TAxisKind::Date ? Jan2021 + 3600.5 : 10;
        C.KindX = KindX;
        C.KindY = KindY;
        C.Mapping = TMapping::Affine;
        // The five flags that follow the calibration are all set true along with it.
        In.SetState({ C, true, true, true, true, true });
    }

    std::unique_ptr<TDocument> Load(const std::string& File, TMemoryPaintBox& Box)
    {
        auto D = std::make_unique<TDocument>(&Box);
        // Skipping the picture makes the session's missing picture the expected prompt of a load.
        D->LoadFromFile(File, TDocument::TPictureLoading::Skip);
        return D;
    }
};

TEST_F(TDateSessionFixture, DateAxesRoundTripInEveryPlot)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    // Plot 0 gets a date X axis and a series with one pixel point, and plot 1 gets a date Y axis,
    // so both axes and both plots are covered.
    Calibrate(*Doc.Input, TAxisKind::Date, TAxisKind::Linear);
    TDataSet* S = Doc.Input->AddSeries();
    S->SetName("rain");
    // 370.75 lies 250.75 pixels right of the origin at 120, on the 500-pixel span for 366 days.
    S->Points = { { 370.75, 250 } };
    TInputState Second;
    Doc.AddPlot("second", Second);
    Calibrate(Doc.PlotInput(1), TAxisKind::Linear, TAxisKind::Date);
    const std::string File = PathOf("dates.phs");
    Doc.SaveToFile(File);

    // The only question: the session has no picture.
    TScriptedPrompter NoQuestions;
    NoQuestions.AnswerMessage(TModalResult::Ignore);
    TMemoryPaintBox Box2;
    const auto Back = Load(File, Box2);
    ASSERT_EQ(Back->PlotCount(), 2);
    const TDataInput& A = Back->PlotInput(0);
    EXPECT_EQ(A.KindX, TAxisKind::Date);
    EXPECT_EQ(A.KindY, TAxisKind::Linear);
    EXPECT_EQ(A.OriginValueX, Jan2020);
    // ScaleX holds the value at PointX, here the start of 2021.
    EXPECT_EQ(A.ScaleX, Jan2021);
    // The point keeps its time of day: 183.75 pixels of 63244.8 s after
    // 2020-07-02 (see the core's test), 13:10:34.
    EXPECT_EQ(DateText(A.PixelToValue(A.GetSeries(0)->GetPoint(0)).x), "2020-07-02T13:10:34");
    const TDataInput& B = Back->PlotInput(1);
    EXPECT_EQ(B.KindX, TAxisKind::Linear);
    EXPECT_EQ(B.KindY, TAxisKind::Date);
    // Exact equality: the fractional seconds come back unchanged.
    EXPECT_EQ(B.ScaleY, Jan2021 + 3600.5);
    EXPECT_EQ(NoQuestions.Messages(), std::vector<std::string> { "Cannot load picture. Continue anyway?" });
}

TEST_F(TDateSessionFixture, OlderReadersFindLinearSecondsAndPlotsWithoutDatesKeepTheirBytes)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Calibrate(*Doc.Input, TAxisKind::Linear, TAxisKind::Linear);
    const std::string Plain = PathOf("plain.phs");
    Doc.SaveToFile(Plain);
    // ReadCompound returns the text of the Document stream, which the checks below compare byte
    // for byte.
    const std::string PlainText = ReadCompound(Plain, "", "Document");
    // A save with only linear axes carries no key containing Kind at all.
    EXPECT_EQ(PlainText.find("Kind"), std::string::npos);

    // Only the X kind changes; the calibration values stay as Calibrate set them.
    Doc.Input->SetAxisKinds(TAxisKind::Date, TAxisKind::Linear);
    const std::string File = PathOf("date.phs");
    Doc.SaveToFile(File);
    const std::string Text = ReadCompound(File, "", "Document");
    // Only the new key is added, after every key an older reader knows;
    // ScaleKindX, which such a reader checks, is not written.
    EXPECT_EQ(Text, PlainText + Lines({ "ValueKindX=Date" }));
    // The date axis values are still written as whole seconds under the keys a linear reader uses.
    EXPECT_NE(Text.find("OriginValueX=1577836800\r\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("ScaleX=1609459200\r\n"), std::string::npos) << Text;

    // Back to numbers: the bytes of before.
    Doc.Input->SetAxisKinds(TAxisKind::Linear, TAxisKind::Linear);
    Doc.SaveToFile(File);
    // Setting the kinds back drops the added line, so the file matches the first save exactly.
    EXPECT_EQ(ReadCompound(File, "", "Document"), PlainText);
}

TEST_F(TDateSessionFixture, DamagedDateKeysAreAskedAbout)
{
    // A minimal Document stream with an empty PictureName and a calibration; each case appends its
    // kind keys to it.
    const std::string Doc0 = Lines({ "PictureName=", "Origin=(100,400)", "PointX=(500,400)", "PointY=(100,0)",
        "ScaleX=10", "ScaleY=1", "OriginValueX=1" });
    // Each case gives the appended keys, the expected question without its Continue anyway?
    // suffix, and the X kind the reader settles on: lower-case date passes silently, unknown
    // values and Log10 under ValueKindX fall back to linear, and Log10 together with Date keeps
    // the date kind.
    const struct
    {
        std::string Keys;
        std::string Asked; // empty: no question
        TAxisKind KindX;
    } Cases[] = {
        { "ValueKindX=date\r\n", "", TAxisKind::Date },
        { "ValueKindX=Banana\r\n", "Unreadable ValueKindX (Banana)", TAxisKind::Linear },
        { "ValueKindX=Log10\r\n", "Unreadable ValueKindX (Log10)", TAxisKind::Linear },
        { "ScaleKindX=Log10\r\nValueKindX=Date\r\n",
            "The X axis is both logarithmic and of dates, which cannot be; it is loaded as a linear axis of "
            "dates",
            TAxisKind::Date },
    };
    for (const auto& C : Cases) {
        const std::string File = PathOf("case.phs");
        // Every case overwrites the same file.
        WriteCompound(File, { { "Content", Content }, { "Document", Doc0 + C.Keys } });
        TScriptedPrompter P;
        // The first Ignore answers the picture question; a second is queued only when the case
        // expects a question of its own.
        P.AnswerMessage(TModalResult::Ignore);
        if (!C.Asked.empty())
            P.AnswerMessage(TModalResult::Ignore);
        TMemoryPaintBox B;
        const auto D = Load(File, B);
        EXPECT_EQ(D->Input->KindX, C.KindX) << C.Keys;
        // Besides the question about the missing picture.
        std::vector<std::string> Asked;
        for (const std::string& M : P.Messages())
            if (M != "Cannot load picture. Continue anyway?")
                Asked.push_back(M);
        if (C.Asked.empty())
            EXPECT_TRUE(Asked.empty()) << C.Keys;
        else
            EXPECT_EQ(Asked, std::vector<std::string> { C.Asked + ". Continue anyway?" }) << C.Keys;
        // Checks that each queued answer was consumed, so an expected question was really asked.
        EXPECT_TRUE(P.AllAnswersUsed()) << C.Keys;
    }
}

} // namespace
