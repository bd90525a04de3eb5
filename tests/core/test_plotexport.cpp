// Exports of a picture with several plots: one block per plot in the table
// formats, one struct per plot in MatLab, a "plots" array in JSON beside the
// first plot's own keys; one plot exports exactly as a single input does.

#include "core/dataexport.h"
#include "core/numtext.h"
#include "localeguard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// This renderer link draws nothing. It lets B act as the plot linked to the renderer without any
// drawing taking place.
struct TNullDraw : TDrawLink
{
    void Redraw() override { }
};

// x = pixel / 10, y = (100 - pixel) / 100 on panel "A"; panel "B, lower" has
// its origin 200 pixels lower and counts y ten times larger.
struct PlotExport : ::testing::Test
{
    // A point locale makes the expected texts below use "0.75" rather than "0,75".
    TLocaleGuard Locale { PointLocale() };
    TDataInput A, B;
    TNullDraw Draw;

    // The origin is at pixel (0, Top + 100), x reaches 10 at pixel x 100, and y reaches ScaleY at
    // pixel y Top. Example: A's (20, 25) gives x 2 and y 0.75. B's (50, 250) gives x 5 and y (300
    // - 250) / 100 * 10 = 5.
    static void Calibrate(TDataInput& In, double Top, double ScaleY)
    {
        In.Quiet = true;
        In.SetOrigin({ 0, Top + 100 });
        In.SetPointX({ 100, Top + 100 });
        In.SetPointY({ 0, Top });
        In.SetScaleX(10);
        In.SetScaleY(ScaleY);
    }
    static void Add(TDataInput& In, const std::string& Name, std::vector<TPointF> Points)
    {
        TDataSet* S = In.AddSeries();
        S->SetName(Name);
        S->Points = std::move(Points);
    }
    void SetUp() override
    {
        Calibrate(A, 0, 1);
        Calibrate(B, 200, 10);
        A.SetYLabel("volts");
        Add(A, "a1", { { 10, 50 }, { 20, 25 } });
        Add(A, "a2", { { 30, 0 } });
        Add(B, "b1", { { 50, 250 } });
        // The current plot is B: it is linked to the renderer.
        B.Draw = &Draw;
    }
    // Draw is declared after B, so it is destroyed first. Unlinking it here keeps B from holding a
    // pointer to it while B is destroyed.
    void TearDown() override { B.Draw = nullptr; }
    TDataExport Both() const
    {
        return TDataExport(std::vector<TExportPlotSource> { { "A", &A }, { "B, lower", &B } });
    }
};

TEST_F(PlotExport, OnePlotIsTheInputsOwnExport)
{
    // A is linked for the same reason as B, so both exports take their colours from the same
    // renderer. The link is removed again at the end of the test.
    A.Draw = &Draw;
    const TDataExport Single(A);
    const TDataExport Listed(std::vector<TExportPlotSource> { { "A", &A } });
    for (TExportFormat F : { TExportFormat::Csv, TExportFormat::Txt, TExportFormat::Html,
             TExportFormat::MatLab, TExportFormat::Json })
        EXPECT_EQ(Listed.Text(F, "t"), Single.Text(F, "t")) << ExportFormatInfo(F)->Name;
    A.Draw = nullptr;
}

TEST_F(PlotExport, TablesComeOnePlotAfterTheOther)
{
    const TDataExport E = Both();
    // Each series takes two columns headed by its name and then by x and the plot's y label. B has
    // no label, so its column reads "y". A shorter series is padded with empty cells. A blank line
    // separates the plots, and "B, lower" is quoted because it contains a comma.
    EXPECT_EQ(E.CsvText(),
        "A\r\n"
        "a1,,a2,\r\n"
        "x,volts,x,volts\r\n"
        "1,0.5,3,1\r\n"
        "2,0.75,,\r\n"
        "\r\n"
        "\"B, lower\"\r\n"
        "b1,\r\n"
        "x,y\r\n"
        "5,5\r\n");
    // The tab-separated text has the same layout with no quoting.
    EXPECT_EQ(E.TxtText(),
        "A\r\n"
        "a1\t\ta2\t\r\n"
        "x\tvolts\tx\tvolts\r\n"
        "1\t0.5\t3\t1\r\n"
        "2\t0.75\t\t\r\n"
        "\r\n"
        "B, lower\r\n"
        "b1\t\r\n"
        "x\ty\r\n"
        "5\t5\r\n");
    const std::string Html = E.HtmlText("fig");
    // In HTML each plot is an h2 heading followed by its own table. A must come before B, and b1's
    // header must come after B's heading.
    const size_t HA = Html.find("    <h2>A</h2>\r\n    <table>\r\n");
    const size_t HB = Html.find("    <h2>B, lower</h2>\r\n    <table>\r\n");
    ASSERT_NE(HA, std::string::npos) << Html;
    ASSERT_NE(HB, std::string::npos) << Html;
    EXPECT_LT(HA, HB);
    EXPECT_NE(Html.find("<td>0.75</td>"), std::string::npos);
    EXPECT_LT(Html.find("<th>b1</th>"), Html.size());
    EXPECT_GT(Html.find("<th>b1</th>"), HB);
}

// The JSON is QJsonDocument's text of the tree a script reads.
TEST_F(PlotExport, JsonListsEveryPlotAndKeepsTheFirstOnTop)
{
    const TDataExport E = Both();
    // This rebuilds each series' object from Entries: its pixels and values as [x, y] pairs, and
    // its colour as lowercase #rrggbb.
    const auto SeriesOf = [](const TDataExport& P) {
        QJsonArray Series;
        for (const TExportSeries& S : P.Entries) {
            QJsonArray Pixels, Values;
            for (const TPointF& Px : S.Pixels)
                Pixels.append(QJsonArray { Px.x, Px.y });
            for (const TValuePoint& V : S.Values)
                Values.append(QJsonArray { V.x, V.y });
            char Color[8];
            std::snprintf(Color, sizeof Color, "#%02x%02x%02x", ColorRed(S.Color), ColorGreen(S.Color),
                ColorBlue(S.Color));
            Series.append(QJsonObject { { "name", QString::fromStdString(S.Name) }, { "color", Color },
                { "pixels", Pixels }, { "values", Values } });
        }
        return Series;
    };
    QJsonArray Plots;
    // The first entry is E itself and the second is the plot held in MorePlots.
    for (const TDataExport* P : { &E, &E.MorePlots[0] })
        Plots.append(QJsonObject { { "name", QString::fromStdString(P->PlotName) },
            { "series", SeriesOf(*P) }, { "xLabel", QString::fromStdString(P->XLabel) },
            { "yLabel", QString::fromStdString(P->YLabel) } });
    // The first plot's series and labels also sit at the top level beside "plots". QJsonObject
    // keeps its keys sorted, so the order written here does not change the text.
    const QJsonObject Root { { "plots", Plots }, { "series", SeriesOf(E) }, { "xLabel", "x" },
        { "yLabel", "volts" } };
    EXPECT_EQ(E.JsonText(), QJsonDocument(Root).toJson(QJsonDocument::Indented).toStdString());

    // And what a script finds in it, by hand.
    const QJsonObject Read = QJsonDocument::fromJson(QByteArray::fromStdString(E.JsonText())).object();
    ASSERT_EQ(Read["plots"].toArray().size(), 2);
    const QJsonObject Lower = Read["plots"].toArray()[1].toObject();
    EXPECT_EQ(Lower["name"].toString(), "B, lower");
    // This is b1's single point, read as [x, y]; its y is 5.
    EXPECT_EQ(Lower["series"].toArray()[0].toObject()["values"].toArray()[0].toArray()[1].toDouble(), 5.0);
    EXPECT_EQ(Read["series"].toArray().size(), 2);
    // The series take the renderer's colours, whichever plot is linked to it.
    EXPECT_EQ(Read["series"].toArray()[1].toObject()["color"].toString(), "#0080ff");
}

TEST_F(PlotExport, MatLabDefinesOneStructPerPlot)
{
    const QString Octave = QStandardPaths::findExecutable("octave");
    // The test is skipped rather than failed on machines without Octave.
    if (Octave.isEmpty())
        GTEST_SKIP() << "octave is not on PATH";
    QTemporaryDir Dir;
    const std::string Script = Dir.filePath("plots.m").toStdString();
    const std::string Output = Dir.filePath("out.txt").toStdString();
    Both().SaveToMatLab(Script);
    // The gnuplot toolkit is chosen only when it is available, and figures stay hidden. The script
    // is then sourced, and counts, names and sample values are printed for the checks below.
    const std::string Eval = "if any(strcmp(available_graphics_toolkits(), 'gnuplot')), "
                             "graphics_toolkit('gnuplot'); end; "
                             "set(0, 'defaultfigurevisible', 'off'); source('"
        + Script
        + "'); printf('plots %d [%s] [%s] %d %d\\n', numel(Plots), Plots{1}.Name, Plots{2}.Name, "
          "numel(Plots{1}.Data), numel(Plots{2}.Data)); "
          "printf('values %g %g %g %s\\n', Plots{1}.Data{1}(2,2), Plots{2}.Data{1}(1,1), "
          "Plots{2}.Data{1}(2,1), "
          "Plots{1}.YName); printf('ran to the end %d\\n', p);";
    // Both output streams go to the file, so any Octave error shows in the failure messages.
    const std::string Command = "\"" + Octave.toStdString() + "\" --no-gui --quiet --eval \"" + Eval
        + "\" > \"" + Output + "\" 2>&1";
    const int Rc = std::system(Command.c_str());
    std::ifstream F(Output);
    std::stringstream Out;
    Out << F.rdbuf();
    EXPECT_EQ(Rc, 0) << Out.str();
    EXPECT_NE(Out.str().find("plots 2 [A] [B, lower] 2 1"), std::string::npos) << Out.str();
    // Each series' data has x in row 1 and y in row 2, one column per point. So
    // Plots{1}.Data{1}(2,2) is a1's second y, 0.75, and b1's single column gives 5 and 5.
    EXPECT_NE(Out.str().find("values 0.75 5 5 volts"), std::string::npos) << Out.str();
    EXPECT_NE(Out.str().find("ran to the end 2"), std::string::npos) << Out.str();
}

} // namespace
