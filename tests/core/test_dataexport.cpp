/*
 * Checks the exporter that snapshots a TDataInput's series, labels and colours into a table of
 * text cells and writes it as CSV, tab text, HTML, a MatLab script or JSON. The Export fixture
 * sets a point locale, attaches a do-nothing renderer and gives each test a temporary folder. Each
 * test adds series, builds a TDataExport from the input, and compares its text or saved file with
 * expected lines or golden files. Some tests edit the exporter's Entries directly and call
 * BuildTable, to reach values the input cannot produce. The free tests cover the format lookup
 * table and check that the streamed JSON equals the text a QJsonDocument tree of the same data
 * writes.
 */
#include "core/datadraw.h"
#include "core/dataexport.h"
#include "core/numtext.h"
#include "core/palette.h"
#include "localeguard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& P)
{
    // Binary mode keeps the CR LF line ends exactly as written, so every comparison sees the
    // file's real bytes.
    std::ifstream F(P, std::ios::binary);
    std::ostringstream S;
    S << F.rdbuf();
    return S.str();
}

std::string Golden(const std::string& Name)
{
    const char* Dir = std::getenv("CG_TEST_DATA");
    // CG_TEST_DATA, when set, replaces the default folder, which is otherwise taken relative to
    // the working directory.
    const fs::path P = fs::path(Dir ? Dir : "tests/data") / "export" / Name;
    // EXPECT rather than ASSERT: a missing golden file is reported, and the comparison that
    // follows then fails against whatever was read.
    EXPECT_TRUE(fs::exists(P)) << P;
    return ReadBytes(P);
}

// The lines of a file, without their CR LF; fails on a line not ended so.
std::vector<std::string> Lines(const std::string& Bytes)
{
    // Only CR LF ends a line, so a lone LF stays inside a line. For example, "a\r\nb\r\n" gives
    // {"a", "b"}, and empty input gives no lines.
    std::vector<std::string> L;
    size_t Begin = 0;
    while (Begin < Bytes.size()) {
        const size_t End = Bytes.find("\r\n", Begin);
        if (End == std::string::npos) {
            // A trailing fragment is reported and left out of the result.
            ADD_FAILURE() << "last line without CR LF: " << Bytes.substr(Begin);
            break;
        }
        L.push_back(Bytes.substr(Begin, End - Begin));
        Begin = End + 2;
    }
    return L;
}

// The lines of the script from "% Define Data" up to "nSeries = ...".
std::vector<std::string> DataBlock(const std::string& Script)
{
    // The lines returned start at the script's first line, so each expected block covers
    // everything before the terminating line.
    std::vector<std::string> L = Lines(Script);
    auto End = std::find(L.begin(), L.end(), "nSeries = length(Data);");
    // If the terminator is absent, the failure is recorded and the whole script is returned.
    EXPECT_NE(End, L.end());
    return std::vector<std::string>(L.begin(), End);
}

std::string LineStarting(const std::string& Bytes, const std::string& Head)
{
    // rfind at position 0 is a prefix test; the first matching line wins.
    for (const std::string& L : Lines(Bytes))
        if (L.rfind(Head, 0) == 0)
            return L;
    // Returns a message instead of an empty string, so a failed EXPECT_EQ shows which head was
    // missing.
    return "(no line starting with " + Head + ")";
}

int OpenFileCount()
{
    int N = 0;
    // Counts this process's open descriptors on Linux. The iterator's own descriptor is counted on
    // every call, so two counts can be compared directly.
    for ([[maybe_unused]] const auto& E : fs::directory_iterator("/proc/self/fd"))
        ++N;
    return N;
}

// Stands in for the renderer: the exporter only asks whether there is one.
struct TNullDraw : TDrawLink
{
    void Redraw() override { }
};

// Members are built in declaration order, so the locale guard is active before the input exists
// and is restored after everything else is destroyed.
struct Export : ::testing::Test
{
    TLocaleGuard Locale { PointLocale() };
    TDataInput In;
    TNullDraw Draw;
    // Each test writes into its own temporary folder, which is removed with the fixture.
    QTemporaryDir Dir;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // With a renderer attached, the exporter takes series colours from it rather than black.
        In.Draw = &Draw;
    }
    // Draw is destroyed before In, because members are destroyed in reverse order, so the pointer
    // is cleared first.
    void TearDown() override { In.Draw = nullptr; }

    std::string PathOf(const std::string& Name) const
    {
        return Dir.filePath(QString::fromStdString(Name)).toStdString();
    }

    TDataSet* Series(const std::string& Name, std::initializer_list<TPoint> Points)
    {
        // Points are added in pixels; the returned series can be edited further by the caller.
        TDataSet* S = In.AddSeries();
        S->SetName(Name);
        for (TPoint P : Points)
            S->AddPoint(P.x, P.y);
        return S;
    }

    // Series A with the values (1, 2) and (3, 4), series B with (5, 6). Only
    // the origin is set, so values are pixel offsets from it with y up.
    void TwoSeries()
    {
        // With only an origin at (10, 20), pixel (11, 18) becomes value (11 - 10, 20 - 18) = (1,
        // 2).
        In.SetOrigin({ 10, 20 });
        Series("A", { { 11, 18 }, { 13, 16 } });
        Series("B", { { 15, 14 } });
    }

    // x in units of 1E-5 per pixel, y in units of 2.5 per pixel.
    void FineCalibration()
    {
        // The x point lies 1000 pixels right of the origin at 0.01, giving 1E-5 per pixel. The y
        // point lies 400 pixels above at 1000, giving 2.5 per pixel.
        In.SetOrigin({ 100, 400 });
        In.SetPointX({ 1100, 400 });
        In.SetScaleX(0.01);
        In.SetPointY({ 100, 0 });
        In.SetScaleY(1000);
    }
};

using Writer = void (TDataExport::*)(const std::string&) const;

// Pairs a file extension with the exporter's writer for it, so one loop covers the four text
// formats that have golden files.
struct TGolden
{
    const char* Ext;
    Writer Save;
};

const TGolden Formats[] = {
    { "csv", &TDataExport::SaveToCsv },
    { "txt", &TDataExport::SaveToTxt },
    { "html", &TDataExport::SaveToHtml },
    { "m", &TDataExport::SaveToMatLab },
};

TEST_F(Export, TwoSeriesOfDifferentLengthsMatchGoldenFiles)
{
    TwoSeries();
    const TDataExport E(In);
    // One exporter writes every format.
    for (const TGolden& G : Formats) {
        const std::string Name = std::string("two_series.") + G.Ext;
        (E.*G.Save)(PathOf(Name));
        EXPECT_EQ(ReadBytes(PathOf(Name)), Golden(Name)) << Name;
    }
}

TEST_F(Export, NoSeriesMatchGoldenFiles)
{
    const TDataExport E(In);
    // With no series there are no columns, yet the two header rows are still counted.
    EXPECT_EQ(E.ColCount, 0);
    EXPECT_EQ(E.RowCount, 2);
    for (const TGolden& G : Formats) {
        const std::string Name = std::string("no_series.") + G.Ext;
        (E.*G.Save)(PathOf(Name));
        EXPECT_EQ(ReadBytes(PathOf(Name)), Golden(Name)) << Name;
    }
}

TEST_F(Export, SnapshotTableAndAccessors)
{
    TwoSeries();
    In.SetXLabel("t");
    // Not const, because the test later edits Entries and rebuilds the table.
    TDataExport E(In);

    ASSERT_EQ(E.SeriesCount(), 2);
    EXPECT_EQ(E.GetName(0), "A");
    EXPECT_EQ(E.GetName(1), "B");
    EXPECT_EQ(E.PointCount(0), 2);
    EXPECT_EQ(E.PointCount(1), 1);
    EXPECT_EQ(E.GetX(0, 1), 3);
    EXPECT_EQ(E.GetY(0, 1), 4);
    EXPECT_EQ(E.GetX(1, 0), 5);
    EXPECT_EQ(E.GetY(1, 0), 6);
    EXPECT_EQ(E.XLabel, "t");
    EXPECT_EQ(E.YLabel, "y");
    EXPECT_EQ(E.HeaderRows, 2);
    // Each series takes two columns, x and y, so two series give 4. The rows are 2 header rows
    // plus the longest series' 2 points.
    EXPECT_EQ(E.ColCount, 4);
    EXPECT_EQ(E.RowCount, 4);

    // The name sits above the x column with a blank beside it; a shorter series is padded with
    // empty cells.
    const std::vector<std::vector<std::string>> Expected = {
        { "A", "", "B", "" },
        { "t", "y", "t", "y" },
        { "1", "2", "5", "6" },
        { "3", "4", "", "" },
    };
    for (int r = 0; r < E.RowCount; ++r)
        for (int c = 0; c < E.ColCount; ++c)
            EXPECT_EQ(E.Table.Cell(r, c), Expected[size_t(r)][size_t(c)]) << "row " << r << " col " << c;

    // Later edits of the input do not reach the exporter.
    In.GetSeries(0)->SetName("Changed");
    // The exporter holds copies, so none of these edits may change its counts, names or text.
    In.GetSeries(1)->AddPoint(0, 0);
    In.SetXLabel("u");
    In.AddSeries();
    EXPECT_EQ(E.SeriesCount(), 2);
    EXPECT_EQ(E.GetName(0), "A");
    EXPECT_EQ(E.PointCount(1), 1);
    EXPECT_EQ(E.CsvText(), "A,,B,\r\nt,y,t,y\r\n1,2,5,6\r\n3,4,,\r\n");

    // Rebuilding from edited entries follows them.
    E.Entries[1].Values.push_back({ 7, 8 });
    E.Entries[1].Values.push_back({ 9, 10 });
    // BuildTable regenerates Table and RowCount from Entries: B now has 3 points, so the row count
    // is 2 + 3 = 5.
    E.BuildTable();
    EXPECT_EQ(E.RowCount, 5);
    EXPECT_EQ(E.CsvText(), "A,,B,\r\nt,y,t,y\r\n1,2,5,6\r\n3,4,7,8\r\n,,9,10\r\n");
}

TEST_F(Export, ColoursComeFromTheRendererBlackWithoutOne)
{
    // Nine series, so the last one wraps back to the renderer's first colour.
    for (int i = 0; i < 9; ++i)
        Series("S" + std::to_string(i), { { i, i } });

    const TDataExport WithRenderer(In);
    EXPECT_EQ(WithRenderer.GetColor(0), RGBColor(255, 0, 0));
    EXPECT_EQ(WithRenderer.GetColor(3), RGBColor(254, 224, 2));
    EXPECT_EQ(WithRenderer.GetColor(8), WithRenderer.GetColor(0)) << "the ninth series takes colour 0 again";
    // MatLab colours are each channel divided by 255, to four decimals. For example, 128 / 255
    // gives 0.5020, 254 / 255 gives 0.9961 and 2 / 255 gives 0.0078.
    const std::vector<std::string> Colors = {
        "Colors = {[1.0000 0.0000 0.0000], ...",
        "          [0.0000 0.5020 1.0000], ...",
        "          [0.0000 0.7529 0.0000], ...",
        "          [0.9961 0.8784 0.0078], ...",
        "          [0.5020 0.0000 1.0000], ...",
        "          [1.0000 0.0000 0.5020], ...",
        "          [0.0000 0.7529 1.0000], ...",
        "          [1.0000 0.5020 0.0000], ...",
        "          [1.0000 0.0000 0.0000]};",
    };
    const std::vector<std::string> L = Lines(WithRenderer.MatLabText("t"));
    auto At = std::find(L.begin(), L.end(), Colors[0]);
    ASSERT_NE(At, L.end());
    // Guarantees nine lines after the first colour line before they are compared.
    ASSERT_GE(L.end() - At, 9);
    EXPECT_EQ(std::vector<std::string>(At, At + 9), Colors);

    In.Draw = nullptr;
    // With the renderer detached, every series colour is 0, which is black.
    const TDataExport Without(In);
    for (int i = 0; i < Without.SeriesCount(); ++i)
        EXPECT_EQ(Without.GetColor(i), 0u) << i;
    EXPECT_EQ(LineStarting(Without.MatLabText("t"), "Colors"), "Colors = {[0.0000 0.0000 0.0000], ...");

    // The document's renderer lends the colours it draws in.
    TDataDraw Renderer(&In, nullptr, {});
    // A new exporter reads the renderer's colour array at construction, so this edited entry
    // appears in it while the others keep their values.
    Renderer.Colors[0] = RGBColor(1, 2, 3);
    const TDataExport Drawn(In);
    EXPECT_EQ(Drawn.GetColor(0), RGBColor(1, 2, 3));
    EXPECT_EQ(Drawn.GetColor(1), RGBColor(0, 128, 255));
    EXPECT_EQ(Drawn.GetColor(8), RGBColor(1, 2, 3));

    // A colour chosen for a series is its colour in the export; without a
    // renderer the export stays black, as before.
    TMarkStyle Own;
    Own.HasColor = true;
    Own.Color = RGBColor(0, 0, 0x80);
    // Only series 1 gets its own colour; series 2 still takes the renderer's colour at index 2.
    In.GetSeries(1)->SetStyle(Own);
    const TDataExport Styled(In);
    EXPECT_EQ(Styled.GetColor(1), RGBColor(0, 0, 0x80));
    EXPECT_EQ(Styled.GetColor(2), RGBColor(0, 192, 0));
    // 0x80 is 128, which becomes 0.5020 in the script.
    EXPECT_NE(Styled.MatLabText("t").find("          [0.0000 0.0000 0.5020], ..."), std::string::npos);
    In.Draw = nullptr;
    EXPECT_EQ(TDataExport(In).GetColor(1), 0u);
}

TEST_F(Export, EmptyFirstName)
{
    Series("", { { 1, -2 } });
    const TDataExport E(In);
    // An empty name is an empty cell in CSV and tab text, &nbsp; in HTML and '' in MatLab.
    EXPECT_EQ(Lines(E.CsvText())[0], ",");
    EXPECT_EQ(Lines(E.TxtText())[0], "\t");
    EXPECT_EQ(Lines(E.HtmlText("t"))[5], "        <th>&nbsp;</th><th>&nbsp;</th>");
    EXPECT_EQ(LineStarting(E.MatLabText("t"), "Series"), "Series = {''};");
}

TEST_F(Export, QuotesInNamesLabelsAndTitleAreDoubledForMatLab)
{
    Series("it's", { { 1, -2 } });
    Series("'", { { 3, -4 } });
    In.SetXLabel("x 'left'");
    In.SetYLabel("y''");
    const TDataExport E(In);
    // The script's Title is taken from the file's base name, so the saved name carries a quote of
    // its own.
    E.SaveToMatLab(PathOf("Bob's data.m"));
    const std::vector<std::string> L = Lines(ReadBytes(PathOf("Bob's data.m")));
    // A MatLab string is in single quotes, with each quote inside doubled: y'' becomes 'y'''''.
    const std::vector<std::string> Labels = {
        "XName = 'x ''left''';",
        "YName = 'y''''';",
        "Title = 'Bob''s data';",
        "Series = {'it''s', ...",
        "          ''''};",
    };
    auto At = std::find(L.begin(), L.end(), Labels[0]);
    ASSERT_NE(At, L.end());
    ASSERT_GE(L.end() - At, 5);
    EXPECT_EQ(std::vector<std::string>(At, At + 5), Labels);
    // The tabular formats write names as they are.
    EXPECT_EQ(Lines(E.CsvText())[0], "it's,,',");
}

TEST_F(Export, CsvQuotesCellsThatWouldSplitARow)
{
    Series("Smith, \"J\"", { { 1, -2 } });
    Series("plain", { { 3, -4 } });
    In.SetXLabel("a\nb");
    const TDataExport E(In);
    const std::string Csv = E.CsvText();
    // A cell holding a comma, quote or line break is wrapped in quotes, and each inner quote is
    // doubled.
    EXPECT_EQ(Csv.substr(0, Csv.find("\r\n")), "\"Smith, \"\"J\"\"\",,plain,");
    // The line feed stays inside the quoted cell, so the raw text is searched rather than split
    // into lines.
    EXPECT_NE(Csv.find("\r\n\"a\nb\",y,\"a\nb\",y\r\n"), std::string::npos) << Csv;
    // Tab text keeps cells as they are.
    EXPECT_EQ(Lines(E.TxtText())[0], "Smith, \"J\"\t\tplain\t");
}

TEST_F(Export, HtmlEscapesCellsAndTitle)
{
    Series("R&D <1>", { { 1, -2 } });
    In.SetXLabel("a>b");
    In.SetYLabel("\"q\"");
    const TDataExport E(In);
    // The page title comes from the file name, escaped like the cells.
    E.SaveToHtml(PathOf("a&b <c>.html"));
    const std::vector<std::string> L = Lines(ReadBytes(PathOf("a&b <c>.html")));
    ASSERT_GE(L.size(), 12u);
    // Ampersand and angle brackets are escaped; the double quotes in the y label are left as they
    // are.
    EXPECT_EQ(L[1], "  <head><title>a&amp;b &lt;c&gt;</title></head>");
    EXPECT_EQ(L[5], "        <th>R&amp;D &lt;1&gt;</th><th>&nbsp;</th>");
    EXPECT_EQ(L[8], "        <th>a&gt;b</th><th>\"q\"</th>");
    EXPECT_EQ(L[11], "        <td>1</td><td>2</td>");
}

TEST_F(Export, TextIsWrittenAsUtf8Bytes)
{
    Series("Temperatur \xC2\xB0"
           "C",
        { { 1, -2 } });
    In.SetYLabel("\xCE\xBC"
                 "m");
    const TDataExport E(In);
    E.SaveToCsv(PathOf("u.csv"));
    // With no x label set, the default x is used. Names and labels pass through byte for byte,
    // with no conversion.
    EXPECT_EQ(ReadBytes(PathOf("u.csv")),
        "Temperatur \xC2\xB0"
        "C,\r\nx,\xCE\xBCm\r\n1,2\r\n");
}

// One locale's expected text for each format; Csv and Txt hold only the two value rows.
struct TLocaleCase
{
    const char* Name;
    QLocale Locale;
    std::vector<std::string> Csv; // the two value rows
    std::vector<std::string> Txt;
    std::string Html; // the first value cells
    std::vector<std::string> Data;
    std::string Colors;
};

TEST_F(Export, NumbersFollowTheLocale)
{
    const TLocaleCase Cases[] = {
        { "point", PointLocale(), { "5E-5,2.5,-1E-5,-2.5", "0.0025,5,," },
            { "5E-5\t2.5\t-1E-5\t-2.5", "0.0025\t5\t\t" }, "        <td>5E-5</td><td>2.5</td>",
            { "% Define Data", "Data = {...", "    [5E-5 2.5; ...", "     0.0025 5]', ...",
                "    [-1E-5 -2.5]'};" },
            "Colors = {[1.0000 0.0000 0.0000], ..." },
        // Decimal commas are quoted in CSV, and the MatLab script keeps the
        // point that MatLab reads.
        { "comma", QLocale(QLocale::German), { "5E-5,\"2,5\",-1E-5,\"-2,5\"", "\"0,0025\",5,," },
            { "5E-5\t2,5\t-1E-5\t-2,5", "0,0025\t5\t\t" }, "        <td>5E-5</td><td>2,5</td>",
            { "% Define Data", "Data = {...", "    [5E-5 2.5; ...", "     0.0025 5]', ...",
                "    [-1E-5 -2.5]'};" },
            "Colors = {[1.0000 0.0000 0.0000], ..." },
    };
    // With the fine calibration, (105, 399) becomes (5E-5, 2.5), (350, 398) becomes (250 * 1E-5, 2
    // * 2.5) = (0.0025, 5), and (99, 401) becomes (-1E-5, -2.5).
    FineCalibration();
    Series("A", { { 105, 399 }, { 350, 398 } });
    Series("B", { { 99, 401 } });
    for (const TLocaleCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The guard is nested inside the fixture's own guard and restores it at the end of each
        // pass.
        TLocaleGuard Guard(C.Locale);
        const TDataExport E(In);
        // Under a comma locale, a decimal comma would split a CSV cell, hence the quoted cells in
        // the second case.
        const std::vector<std::string> Csv = Lines(E.CsvText()), Txt = Lines(E.TxtText());
        ASSERT_EQ(Csv.size(), 4u);
        ASSERT_EQ(Txt.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(Csv.begin() + 2, Csv.end()), C.Csv);
        EXPECT_EQ(std::vector<std::string>(Txt.begin() + 2, Txt.end()), C.Txt);
        EXPECT_EQ(Lines(E.HtmlText("t"))[13], C.Html);
        EXPECT_EQ(DataBlock(E.MatLabText("t")), C.Data);
        EXPECT_EQ(LineStarting(E.MatLabText("t"), "Colors"), C.Colors);
    }
    // Checks that the nested guards unwound back to the fixture's point locale.
    EXPECT_EQ(LocaleDecimalSeparator(), ".") << "the locale is restored";
}

TEST_F(Export, MatLabSpellsSpecialValuesItsOwnWay)
{
    // A scale typed as 1E308 overflows to infinity a few pixels away.
    Series("A", { { 0, 0 } });
    TDataExport E(In);
    const double Inf = std::numeric_limits<double>::infinity();
    // Non-finite values are put straight into Entries, and the table is rebuilt from them.
    E.Entries[0].Values = { { std::numeric_limits<double>::quiet_NaN(), Inf }, { -Inf, 1 } };
    E.BuildTable();
    // Each series is a bracketed list of x y rows, transposed by ', with non-finite numbers spelt
    // NaN, Inf and -Inf.
    EXPECT_EQ(DataBlock(E.MatLabText("t")),
        (std::vector<std::string> {
            "% Define Data", "Data = {...", "    [NaN Inf; ...", "     -Inf 1]'};" }));
    // The tabular files keep the number text.
    const std::vector<std::string> Csv = Lines(E.CsvText());
    ASSERT_EQ(Csv.size(), 4u);
    // The tabular formats show the number text as formatted, here upper-case NAN and INF.
    EXPECT_EQ(Csv[2], "NAN,INF");
    EXPECT_EQ(Csv[3], "-INF,1");
}

TEST_F(Export, SeriesWithoutPointsKeepTheirPlaceInMatLabData)
{
    struct TCase
    {
        const char* Name;
        bool FirstEmpty;
        bool SecondEmpty;
        std::vector<std::string> Block;
    };
    // A series with no points becomes zeros(2,0). It keeps its place, so Data, Series and Colors
    // stay indexed alike.
    const TCase Cases[] = {
        { "first empty", true, false,
            { "% Define Data", "Data = {...", "    zeros(2,0), ...", "    [5 6]'};" } },
        { "last empty", false, true,
            { "% Define Data", "Data = {...", "    [1 2; ...", "     3 4]', ...", "    zeros(2,0)};" } },
        { "both empty", true, true,
            { "% Define Data", "Data = {...", "    zeros(2,0), ...", "    zeros(2,0)};" } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case builds its own input and renderer, so the fixture's state is not shared
        // between cases.
        TDataInput Input;
        TNullDraw D;
        Input.Draw = &D;
        Input.SetOrigin({ 10, 20 });
        TDataSet* A = Input.AddSeries();
        A->SetName("A");
        if (!C.FirstEmpty) {
            A->AddPoint(11, 18);
            A->AddPoint(13, 16);
        }
        TDataSet* B = Input.AddSeries();
        B->SetName("B");
        if (!C.SecondEmpty)
            B->AddPoint(15, 14);
        const TDataExport E(Input);
        const std::string Script = E.MatLabText("t");
        EXPECT_EQ(DataBlock(Script), C.Block);
        EXPECT_EQ(LineStarting(Script, "Series"), "Series = {'A', ...");
        EXPECT_EQ(LineStarting(Script, "Colors"), "Colors = {[1.0000 0.0000 0.0000], ...");
        // D is declared after Input and destroyed before it, so the pointer is cleared first.
        Input.Draw = nullptr;
    }
}

TEST_F(Export, WritingReplacesTheWholeFile)
{
    TwoSeries();
    const std::string Name = PathOf("old.csv");
    {
        std::ofstream Old(Name, std::ios::binary);
        // Old content far longer than the export; any leftover 'z' would show that the file was
        // not truncated.
        Old << std::string(10000, 'z');
    }
    TDataExport(In).SaveToCsv(Name);
    EXPECT_EQ(ReadBytes(Name), "A,,B,\r\nx,y,x,y\r\n1,2,5,6\r\n3,4,,\r\n");
}

TEST_F(Export, WriteFailuresNameTheFileAndTheReasonAndCloseIt)
{
    TDataSet* S = In.AddSeries();
    // Points are filled directly and Update is called afterwards; 20000 large pixels make text
    // well over 100000 bytes.
    S->Points.resize(20000, TPoint { 123456, 654321 });
    In.Update();
    const TDataExport Big(In);
    // Small is built from the now empty input; Big keeps its snapshot.
    In.ClearSeries();
    const TDataExport Small(In);
    ASSERT_GT(Big.CsvText().size(), 100000u) << "must exceed any stdio buffer";

    struct TCase
    {
        const char* Name;
        std::string File;
        const TDataExport* E;
        int Err;
    };
    // /dev/full accepts an open and fails every write with ENOSPC; the full-disk cases run only
    // where it exists.
    const bool HaveFull = fs::exists("/dev/full");
    std::vector<TCase> Cases = {
        { "missing folder", PathOf("no/such/folder/x.csv"), &Small, ENOENT },
        { "a folder", Dir.path().toStdString(), &Small, EISDIR },
    };
    if (HaveFull) {
        // Small: the disk fills up when the buffer is flushed on closing.
        Cases.push_back({ "full disk on close", "/dev/full", &Small, ENOSPC });
        // Big overflows the stream buffer, so the failure comes from a write before closing.
        Cases.push_back({ "full disk on write", "/dev/full", &Big, ENOSPC });
    }
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (const TGolden& G : Formats) {
            // Counting descriptors before and after each attempt shows whether a failed write left
            // the file open.
            const int Before = OpenFileCount();
            try {
                (C.E->*G.Save)(C.File);
                // Reached only if the writer returned without throwing.
                ADD_FAILURE() << "no error for " << G.Ext;
            } catch (const std::runtime_error& X) {
                const std::string M = X.what();
                EXPECT_NE(M.find(C.File), std::string::npos) << M;
                // The message must carry both the path and the system's text for the expected
                // errno.
                EXPECT_NE(M.find(std::strerror(C.Err)), std::string::npos) << M;
            }
            EXPECT_EQ(OpenFileCount(), Before) << "file left open by " << G.Ext;
        }
    }
    // The skip comes last, so the other cases still run and report before the test is marked
    // skipped.
    if (!HaveFull)
        GTEST_SKIP() << "no /dev/full: the full-disk cases did not run";
}

TEST_F(Export, MatLabScriptRunsInOctave)
{
    const QString Octave = QStandardPaths::findExecutable("octave");
    if (Octave.isEmpty())
        GTEST_SKIP() << "octave is not on PATH";

    // With origin (0, 100), pixel (1, 90) becomes (1, 10). The points are not in x order, and the
    // first name holds quotes.
    In.SetOrigin({ 0, 100 });
    Series("First 'one'", { { 1, 90 }, { 3, 70 }, { 2, 80 }, { 5, 60 } });
    Series("Second", { { 1, 50 }, { 4, 20 }, { 6, 30 } });
    const std::string Script = PathOf("script.m");
    const std::string Output = PathOf("octave.txt");
    TDataExport(In).SaveToMatLab(Script);

    // A series without points in the middle and one with a single point:
    // the empty entry keeps Data, Series and Colors in step, and the whole
    // script, spline block included, still runs to its end.
    TDataExport Gaps(In);
    // Inserting and appending entries by hand gives four entries: one empty, placed between the
    // two real series, and one with a single value.
    Gaps.Entries.insert(Gaps.Entries.begin() + 1, TExportSeries { "Empty", RGBColor(0, 0, 0), {}, {}, {} });
    Gaps.Entries.push_back(TExportSeries { "Single", RGBColor(0, 0, 255), { { 2.5, 1.5 } }, {}, {} });
    const std::string GapsScript = PathOf("gaps.m");
    Gaps.SaveToMatLab(GapsScript);

    // Without a display only the gnuplot toolkit can draw, into an invisible figure.
    const std::string Eval = "if any(strcmp(available_graphics_toolkits(), 'gnuplot')), "
                             "graphics_toolkit('gnuplot'); end; "
                             "set(0, 'defaultfigurevisible', 'off'); source('"
        + Script
        + "'); printf('counts %d %d %d\\n', numel(Data), numel(Series), numel(Colors)); "
          "printf('rows %d %d\\n', size(Data{1}, 1), size(Data{2}, 1)); "
          "clear Data Series Colors; source('"
        + GapsScript
        + "'); printf('gaps %d %d %d %dx%d %s\\n', numel(Data), numel(Series), numel(Colors), "
          "rows(Data{2}), columns(Data{2}), Series{2}); printf('ran to the end %d\\n', exist('y', 'var'));";
    // The paths are quoted for the shell, and both output streams go to one file that is read back
    // below.
    const std::string Command = "\"" + Octave.toStdString() + "\" --no-gui --quiet --eval \"" + Eval
        + "\" > \"" + Output + "\" 2>&1";
    const int Rc = std::system(Command.c_str());
    const std::string Out = ReadBytes(Output);
    EXPECT_EQ(Rc, 0) << Out;
    EXPECT_NE(Out.find("counts 2 2 2"), std::string::npos) << Out;
    EXPECT_NE(Out.find("rows 2 2"), std::string::npos) << Out;
    EXPECT_NE(Out.find("gaps 4 4 4 2x0 Empty"), std::string::npos) << Out;
    EXPECT_NE(Out.find("ran to the end 1"), std::string::npos) << Out;
    // Octave 7 with gnuplot prints one harmless error while shutting down.
    std::string Errors;
    std::istringstream Stream(Out);
    // Any line mentioning an error fails the test, except the one shutdown message.
    for (std::string L; std::getline(Stream, L);)
        if (L.find("error") != std::string::npos && L.find("while preparing to exit") == std::string::npos)
            Errors += L + "\n";
    EXPECT_EQ(Errors, "") << Out;
}

} // namespace

namespace {

TEST(ExportFormat, ByNameAndByExtension)
{
    // Names match regardless of case, but only exact names: "htm" is not taken for HTML.
    EXPECT_EQ(ExportFormatByName("CSV"), TExportFormat::Csv);
    EXPECT_EQ(ExportFormatByName("Html"), TExportFormat::Html);
    EXPECT_EQ(ExportFormatByName("m"), TExportFormat::MatLab);
    EXPECT_EQ(ExportFormatByName("htm"), TExportFormat::None);
    EXPECT_EQ(ExportFormatByName(""), TExportFormat::None);
    EXPECT_EQ(ExportFormatByExtension("/tmp/out.TXT"), TExportFormat::Txt);
    EXPECT_EQ(ExportFormatByExtension("a.b/result.m"), TExportFormat::MatLab);
    // Only the last path part's extension counts, and a trailing dot with nothing after it is no
    // extension.
    EXPECT_EQ(ExportFormatByExtension("dir.csv/result"), TExportFormat::None);
    EXPECT_EQ(ExportFormatByExtension("result."), TExportFormat::None);
    // ExportExtension includes the leading dot, since "x" plus it must parse back to the same
    // format.
    for (TExportFormat F :
        { TExportFormat::Csv, TExportFormat::Txt, TExportFormat::Html, TExportFormat::MatLab })
        EXPECT_EQ(ExportFormatByExtension(std::string("x") + ExportExtension(F)), F);
}

} // namespace

namespace {

// The one table every place reads: the dialog lists the first four in the
// numbering of TExportFormat, and each entry's writer is the one SaveAs uses.
TEST(ExportFormat, OneTableForTheDialogAndTheBatchTool)
{
    // JSON is the fifth entry in the dialog filter.
    EXPECT_EQ(ExportDialogFilter(),
        "Comma Separated Value File (*.csv);;Tab Separated Text File (*.txt);;HTML Table (*.html);;"
        "MatLab Script (*.m);;JSON Data (*.json)");
    EXPECT_EQ(ExportDialogFormatCount(), 5);
    EXPECT_EQ(ExportFormatNames(), "csv, txt, html, m or json");
    // Entry i holds format i + 1, so the table follows the enum's numbering, with None as 0 and
    // not listed.
    for (size_t i = 0; i < ExportFormats().size(); ++i)
        EXPECT_EQ(int(ExportFormats()[i].Format), int(i) + 1);
    EXPECT_EQ(ExportFormatByName("JSON"), TExportFormat::Json);
    EXPECT_EQ(ExportFormatByExtension("run/out.json"), TExportFormat::Json);
    EXPECT_EQ(ExportFormatInfo(TExportFormat::None), nullptr);
    EXPECT_STREQ(ExportExtension(TExportFormat::None), "");
}

// A series of known pixels on a known calibration; the JSON holds names,
// pixels and values, and reads back as the very same doubles.
TEST(ExportJson, ReadsBackWithNamesPixelsAndValues)
{
    // Under a decimal-comma locale, any locale-formatted number would break the JSON parse.
    TLocaleGuard L(CommaLocale()); // JSON numbers never take the locale's comma
    TDataInput In;
    // The x point lies 100 pixels right at 1/3, and the y point 100 pixels up at 50. Pixel (60,
    // 60) is 50 right and 50 up, giving (1/6, 25); pixel (410, -90) gives (400 / 300, 200 / 2) =
    // (4/3, 100).
    In.SetOrigin({ 10, 110 });
    In.SetPointX({ 110, 110 });
    In.SetPointY({ 10, 10 });
    In.SetScaleX(1.0 / 3.0);
    In.SetScaleY(50);
    In.SetXLabel("t \"s\"");
    TDataSet* S = In.AddSeries();
    S->SetName("Temp\xC3\xA9rature");
    S->Points = { { 10, 110 }, { 60, 60 }, { 410, -90 } };
    In.AddSeries()->SetName("empty");
    In.Update();
    const std::string Text = TDataExport(In).JsonText();
    ASSERT_FALSE(Text.empty());
    // QJsonDocument's indented text ends in a newline, and the exporter's text must as well.
    EXPECT_EQ(Text.back(), '\n');
    QJsonParseError Error;
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(Text), &Error).object();
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Text;
    EXPECT_EQ(O["xLabel"].toString(), "t \"s\"");
    EXPECT_EQ(O["yLabel"].toString(), "y");
    const QJsonArray Series = O["series"].toArray();
    ASSERT_EQ(Series.size(), 2);
    const QJsonObject First = Series[0].toObject();
    EXPECT_EQ(First["name"].toString(), QString::fromUtf8("Temp\xC3\xA9rature"));
    EXPECT_EQ(First["pixels"].toArray(),
        (QJsonArray { QJsonArray { 10, 110 }, QJsonArray { 60, 60 }, QJsonArray { 410, -90 } }));
    // By hand: 100 pixels are 1/3 along x and 50 along y.
    const double Want[3][2] = { { 0, 0 }, { 1.0 / 6.0, 25 }, { 4.0 / 3.0, 100 } };
    const QJsonArray Values = First["values"].toArray();
    ASSERT_EQ(Values.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(Values[k].toArray()[0].toDouble(), Want[k][0]);
        EXPECT_DOUBLE_EQ(Values[k].toArray()[1].toDouble(), Want[k][1]);
    }
    // Exact equality, not DOUBLE_EQ: the written digits must read back as the very double
    // PixelToValue gives.
    EXPECT_EQ(Values[2].toArray()[0].toDouble(), In.PixelToValue({ 410, -90 }).x) << "not in full precision";
    // A series with no points still appears, with empty pixel and value arrays.
    EXPECT_EQ(Series[1].toObject()["pixels"].toArray(), QJsonArray());
    EXPECT_EQ(Series[1].toObject()["values"].toArray(), QJsonArray());
}

// A value that is no number (an axis of zero length) is null, never text that
// a JSON reader refuses.
TEST(ExportJson, WhatIsNoNumberIsNull)
{
    TDataInput In;
    In.Quiet = true;
    In.SetOrigin({ 0, 0 });
    In.SetPointX({ 0, 0 });
    In.SetPointY({ 0, 0 });
    In.SetScaleX(1);
    In.SetScaleY(1);
    In.AddSeries()->Points = { { 5, 5 } };
    In.Update();
    TDataExport E(In);
    // The values are overwritten after the snapshot, so the test does not rely on what the
    // degenerate axes produce.
    E.Entries[0].Values[0]
        = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    QJsonParseError Error;
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(E.JsonText()), &Error).object();
    ASSERT_EQ(Error.error, QJsonParseError::NoError);
    const QJsonArray V = O["series"].toArray()[0].toObject()["values"].toArray()[0].toArray();
    EXPECT_TRUE(V[0].isNull());
    EXPECT_TRUE(V[1].isNull());
}

// The JSON a QJsonDocument tree of the whole export writes: what the streamed
// writer must match byte for byte.
std::string JsonOfTree(const TDataExport& E)
{
    // Non-finite numbers become a null QJsonValue, which is the expected text for them.
    const auto Number = [](double V) { return std::isfinite(V) ? QJsonValue(V) : QJsonValue(); };
    QJsonArray Series;
    for (const TExportSeries& S : E.Entries) {
        QJsonArray Pixels, Values;
        for (const TPointF& P : S.Pixels)
            Pixels.append(QJsonArray { P.x, P.y });
        for (const TValuePoint& V : S.Values)
            Values.append(QJsonArray { Number(V.x), Number(V.y) });
        char Color[8];
        // Writes the colour as # and six lower-case hex digits; the 8-byte buffer fits those 7
        // characters and the terminator.
        std::snprintf(
            Color, sizeof Color, "#%02x%02x%02x", ColorRed(S.Color), ColorGreen(S.Color), ColorBlue(S.Color));
        // QJsonObject orders its keys alphabetically, so the streamed writer must emit color,
        // name, pixels, values and series, xLabel, yLabel in that order.
        Series.append(QJsonObject { { "name", QString::fromStdString(S.Name) }, { "color", Color },
            { "pixels", Pixels }, { "values", Values } });
    }
    const QJsonObject Root { { "xLabel", QString::fromStdString(E.XLabel) },
        { "yLabel", QString::fromStdString(E.YLabel) }, { "series", Series } };
    return QJsonDocument(Root).toJson(QJsonDocument::Indented).toStdString();
}

// The streamed JSON is QJsonDocument's own text: odd names (quotes,
// backslashes, control characters, other scripts, bytes that are no UTF-8),
// numbers of every kind and what is no number, series of no points, of one,
// and of more points than the writer takes at a time, and no series at all.
TEST(ExportJson, StreamedTextIsQJsonDocumentsText)
{
    TDataInput In;
    In.Quiet = true;
    In.SetOrigin({ 0, 0 });
    In.SetPointX({ 10, 0 });
    In.SetPointY({ 0, 10 });
    In.SetScaleX(1);
    In.SetScaleY(1);
    for (int i = 0; i < 4; ++i)
        In.AddSeries();
    In.Update();

    const double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> Numbers { 0.0, -0.0, 1.0, -7.0, 0.5, 1.0 / 3.0, -2.0 / 3.0, 1e21, 1e-7,
        123456789012345678.0, 9007199254740993.0, 1.7976931348623157e308, 5e-324, -1e300, NaN, Inf, -Inf,
        4900.25 };
    TDataExport E(In);
    // The labels hold quotes, a backslash, control bytes, multi-byte UTF-8 and, in the y label, a
    // byte that is not valid UTF-8.
    E.XLabel = "t \"s\" \\ \x01\t\n\x7f \xC2\xB0 \xE2\x82\xAC";
    E.YLabel = "\xF0\x9F\x93\x88 \xFF bad";
    const std::vector<std::string> Names { "plain", "\"quoted\" / slash", "\x1f\r\b\f ctl",
        "\xE6\xB8\xA9\xE5\xBA\xA6" };
    for (size_t s = 0; s < E.Entries.size(); ++s) {
        TExportSeries& S = E.Entries[s];
        S.Name = Names[s];
        // Distinct 24-bit colours per series: for s = 1, 0x123456 * 2 gives #2468ac.
        S.Color = TColor(0x123456u * uint32_t(s + 1) & 0xFFFFFFu);
        S.Pixels.clear();
        S.Values.clear();
    }
    // Series 0: every number as a value and a pixel; 1: none; 2: one point;
    // 3: chunks' worth, with fractional pixels.
    for (size_t i = 0; i < Numbers.size(); ++i)
        for (size_t j = 0; j < Numbers.size(); j += 5) {
            E.Entries[0].Values.push_back({ Numbers[i], Numbers[j] });
            // Pixel x falls back to 3.0 where the number is not finite, so only the values carry
            // NaN and infinities.
            E.Entries[0].Pixels.push_back({ std::isfinite(Numbers[i]) ? Numbers[i] : 3.0, double(j) });
        }
    E.Entries[2].Values.push_back({ 1.5, NaN });
    E.Entries[2].Pixels.push_back({ 12, 34 });
    // 3 * 4096 + 7 = 12295 points, a count that does not divide evenly into the sizes tried.
    for (int k = 0; k < 3 * 4096 + 7; ++k) {
        E.Entries[3].Pixels.push_back({ k / 4.0, 5000 - k / 3.0 });
        E.Entries[3].Values.push_back({ k * 0.1, std::sin(k) * 1e5 });
    }
    EXPECT_EQ(E.JsonText(), JsonOfTree(E));

    // Piece by piece, the same bytes, and never the whole text in one piece.
    std::string Pieces;
    size_t Largest = 0;
    // WriteJson hands its text to the callback in pieces, and their concatenation must equal the
    // tree's text.
    E.WriteJson([&](std::string_view P) {
        Pieces += P;
        Largest = std::max(Largest, P.size());
    });
    EXPECT_EQ(Pieces, JsonOfTree(E));
    // The largest piece must be under a quarter of the total, showing the writer streams rather
    // than building the whole text first.
    EXPECT_LT(Largest, Pieces.size() / 4);

    E.Entries.clear();
    // With no entries at all, the series array is empty and must still match.
    EXPECT_EQ(E.JsonText(), JsonOfTree(E));
}

} // namespace
