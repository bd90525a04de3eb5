// Bar plots: bars read off charts drawn from known values, to a quarter of a
// pixel, every bar and nothing else; their values through a bar plot's
// calibration, and bar plots in the session file.

#include "barchart.h"
#include "compoundfile.h"
#include "core/dataexport.h"
#include "document/document.h"
#include "document/extraction.h"
#include "document/paintbox.h"
#include "extract/barextract.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Within = 0.25; // pixels

QImage AsJpeg(const QImage& Image, int Quality)
{
    QByteArray Bytes;
    QBuffer B(&Bytes);
    B.open(QIODevice::WriteOnly);
    Image.save(&B, "JPG", Quality);
    QImage Back;
    Back.loadFromData(Bytes, "JPG");
    return Back;
}

struct TBarCase
{
    const char* Name;
    TBarLayout Layout;
    bool Jpeg;
};

class TBarFinding : public ::testing::TestWithParam<TBarCase>
{
};

// Every bar of every colour, in category order, its far edge within a
// quarter pixel of the truth, and nothing besides: no grid line, axis,
// tick label or value label is taken for a bar.
TEST_P(TBarFinding, FindsEveryBarAtItsEdge)
{
    const TBarCase& Case = GetParam();
    const TBarChart Chart = DrawBarChart(Case.Layout);
    const QImage Picture = Case.Jpeg ? AsJpeg(Chart.Image, 75) : Chart.Image;
    const bool Lying = Case.Layout == TBarLayout::Lying;
    for (size_t c = 0; c < Chart.Tops.size(); ++c) {
        Extract::TBarSettings S;
        S.Color = TColor(BarColors[c].rgb() & 0xffffff);
        S.Horizontal = Lying;
        S.Baseline = Chart.Base - 0.5;
        const std::vector<Extract::TBar> Found = Extract::FindBars(Picture, S);
        const std::vector<TPointF>& Truth = Chart.Tops[c];
        ASSERT_EQ(Found.size(), Truth.size()) << Case.Name << " colour " << c;
        for (size_t k = 0; k < Truth.size(); ++k) {
            const double Edge = Lying ? Found[k].Top.x : Found[k].Top.y;
            const double TrueEdge = Lying ? Truth[k].x : Truth[k].y;
            EXPECT_NEAR(Edge, TrueEdge, Within) << Case.Name << " colour " << c << " bar " << k + 1;
            // Across the bar: its middle, within a pixel (its sides are blended too).
            const double Across = Lying ? Found[k].Top.y : Found[k].Top.x;
            EXPECT_NEAR(Across, Lying ? Truth[k].y : Truth[k].x, 1.0) << Case.Name << " bar " << k + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, TBarFinding,
    ::testing::Values(TBarCase { "upright", TBarLayout::Single, false },
        TBarCase { "grouped", TBarLayout::Grouped, false },
        TBarCase { "stacked", TBarLayout::Stacked, false }, TBarCase { "lying", TBarLayout::Lying, false },
        TBarCase { "upright JPEG", TBarLayout::Single, true },
        TBarCase { "grouped JPEG", TBarLayout::Grouped, true }),
    [](const auto& Info) {
        std::string N = Info.param.Name;
        for (char& Ch : N)
            if (Ch == ' ')
                Ch = '_';
        return N;
    });

// A colour the chart is not drawn in finds nothing; a black one neither
// (axes, ticks and text are black).
TEST(BarFinding, NoBarsOfColoursThatDrawNoBars)
{
    const TBarChart Chart = DrawBarChart(TBarLayout::Single);
    for (TColor Colour : { TColor(0xd62728), TColor(0x000000), TColor(0xdddddd) }) {
        Extract::TBarSettings S;
        S.Color = Colour;
        EXPECT_TRUE(Extract::FindBars(Chart.Image, S).empty()) << std::hex << Colour;
    }
}

// The bar plot's calibration: origin (value 0) and a point of the value
// axis (value 9); each bar's value at its edge, its x its category number.
TInputState BarCalibration(const TBarChart& Chart, bool Lying)
{
    TInputState S;
    TCalibration& C = S.Calibration;
    C.Shape.Kind = TPlotKind::Bars;
    C.Shape.Horizontal = Lying;
    C.Mapping = TMapping::Affine;
    C.Origin = Lying ? TPointF { Chart.Base - 0.5, 300 } : TPointF { 79.5, Chart.Base - 0.5 };
    const TPointF Far = Lying ? TPointF { Chart.Base - 0.5 + 9 * Chart.PixelsPerUnit, 300 }
                              : TPointF { 79.5, Chart.Base - 0.5 - 9 * Chart.PixelsPerUnit };
    S.OriginSet = true;
    if (Lying) {
        C.PointX = Far;
        C.ValueX = 9;
        S.PointXSet = S.ScaleXSet = true;
    } else {
        C.PointY = Far;
        C.ValueY = 9;
        S.PointYSet = S.ScaleYSet = true;
    }
    return S;
}

TEST(BarPlot, ExtractedBarsGiveCategoryAndValue)
{
    for (const TBarLayout Layout : { TBarLayout::Single, TBarLayout::Lying, TBarLayout::Stacked }) {
        const bool Lying = Layout == TBarLayout::Lying;
        const TBarChart Chart = DrawBarChart(Layout);
        TDataInput In;
        In.Quiet = true;
        In.SetState(BarCalibration(Chart, Lying));
        ASSERT_TRUE(In.IsComplete());
        const size_t Colour = Layout == TBarLayout::Stacked ? 1 : 0;
        const TExtractSettings S = BarSettingsFor(In, TColor(BarColors[Colour].rgb() & 0xffffff), 20);
        std::vector<TPointF> Points = RunExtraction(Chart.Image, S, CalibrationRegion(In, 640, 480));
        ASSERT_EQ(Points.size(), BarValues[0].size());
        // Added in any order, the categories count from the left (bottom).
        std::reverse(Points.begin(), Points.end());
        TDataSet* Set = In.AddSeries();
        Set->Points = Points;
        const std::vector<TValuePoint> Values = In.SeriesValues(*Set);
        const size_t n = Values.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t Category = n - i; // reversed
            EXPECT_EQ(Values[i].x, double(Category));
            EXPECT_EQ(In.SeriesValue(*Set, int(i)).x, double(Category));
            // Stacked: the second colour's edge is the sum of the first two.
            const double Truth = Layout == TBarLayout::Stacked
                ? BarValues[0][Category - 1] + BarValues[1][Category - 1]
                : BarValues[0][Category - 1];
            EXPECT_NEAR(Values[i].y, Truth, Within / Chart.PixelsPerUnit) << "category " << Category;
        }
    }
}

// Polar values against hand-computed ones: centre (200, 200), radius 10 at
// (300, 200).
struct TPolarCase
{
    const char* Name;
    bool Clockwise, Radians, Log;
    TPointF Angle0; // the centre: to the right
    TPointF At;
    double Angle, Radius;
};

TEST(PolarPlot, ValuesAreAngleAndRadius)
{
    const double Pi = 3.14159265358979323846;
    const TPolarCase Cases[] = {
        { "up, counter-clockwise", false, false, false, { 200, 200 }, { 200, 150 }, 90, 5 },
        { "up, clockwise", true, false, false, { 200, 200 }, { 200, 150 }, 270, 5 },
        { "lower left", false, false, false, { 200, 200 }, { 170, 230 }, 225, std::sqrt(1800.0) / 10 },
        { "radians", false, true, false, { 200, 200 }, { 200, 250 }, 1.5 * Pi, 5 },
        { "on the ray", false, false, false, { 200, 200 }, { 280, 200 }, 0, 8 },
        { "angle 0 up", false, false, false, { 200, 120 }, { 300, 200 }, 270, 10 },
        { "angle 0 up, clockwise", true, false, false, { 200, 120 }, { 300, 200 }, 90, 10 },
        // log10: 1 at the centre, 100 at radius 100 px: 10 at 50 px, 1000 at 150 px.
        { "log radius", false, false, true, { 200, 200 }, { 200, 250 }, 270, 10 },
        { "log radius outside", false, true, true, { 200, 200 }, { 50, 200 }, Pi, 1000 },
    };
    for (const TPolarCase& Case : Cases) {
        TInputState S;
        TCalibration& C = S.Calibration;
        C.Shape = { TPlotKind::Polar, false, Case.Clockwise, Case.Radians };
        C.Origin = { 200, 200 };
        C.PointX = { 300, 200 };
        C.OriginValueX = Case.Log ? 1 : 0;
        C.ValueX = Case.Log ? 100 : 10;
        C.KindX = Case.Log ? TAxisKind::Log10 : TAxisKind::Linear;
        C.PointY = Case.Angle0;
        S.OriginSet = S.PointXSet = S.ScaleXSet = true;
        // A ray not given is the one to the right.
        S.PointYSet = !(Case.Angle0 == C.Origin);
        TDataInput In;
        In.Quiet = true;
        In.SetState(S);
        ASSERT_TRUE(In.IsComplete()) << Case.Name;
        const TValuePoint V = In.PositionToValue(Case.At);
        EXPECT_NEAR(V.x, Case.Angle, 1e-9) << Case.Name;
        EXPECT_NEAR(V.y, Case.Radius, 1e-9) << Case.Name;
        // Angles stay below a full turn.
        EXPECT_LT(V.x, Case.Radians ? 2 * Pi : 360.0) << Case.Name;
    }
}

// Just below the ray of angle 0 the angle is just below a full turn, never
// the full turn itself.
TEST(PolarPlot, AnglesStayBelowAFullTurn)
{
    for (bool Radians : { false, true }) {
        const double A = PolarAngle({ 0, 0 }, { 0, 0 }, { 1e9, 1e-9 }, false, Radians);
        EXPECT_GE(A, 0.0);
        EXPECT_LT(A, Radians ? 2 * 3.14159265358979323846 : 360.0);
    }
}

struct TKindSessionFixture : ::testing::Test
{
    QTemporaryDir Dir;
    std::string PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }
};

// A polar plot first and lying bars second (in Plots/Plot2) come back as
// they were, with their values.
TEST_F(TKindSessionFixture, KindsRoundTripInEveryPlot)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    TInputState Polar;
    Polar.Calibration.Shape = { TPlotKind::Polar, false, true, true };
    Polar.Calibration.Origin = { 200.25, 210 };
    Polar.Calibration.PointX = { 300, 210 };
    Polar.Calibration.PointY = { 200.25, 100 };
    Polar.Calibration.OriginValueX = 2;
    Polar.Calibration.ValueX = 200;
    Polar.Calibration.KindX = TAxisKind::Log10;
    Polar.Calibration.Mapping = TMapping::Affine;
    Polar.OriginSet = Polar.PointXSet = Polar.ScaleXSet = Polar.PointYSet = true;
    Doc.Input->SetState(Polar);
    TDataSet* P = Doc.Input->AddSeries();
    P->Points = { { 250, 160 }, { 100, 210 } };
    const TBarChart Chart = DrawBarChart(TBarLayout::Lying);
    Doc.AddPlot("bars", BarCalibration(Chart, true));
    TDataSet* B = Doc.PlotInput(1).AddSeries();
    B->Points = { { 300, 100 }, { 200.5, 300 } };
    const std::vector<TValuePoint> PolarValues = Doc.Input->SeriesValues(*P);
    const std::vector<TValuePoint> BarValuesBefore = Doc.PlotInput(1).SeriesValues(*B);
    const std::string File = PathOf("kinds.phs");
    Doc.SaveToFile(File);

    TScriptedPrompter Prompts;
    Prompts.AnswerMessage(TModalResult::Ignore);
    TMemoryPaintBox Box2;
    TDocument Back(&Box2);
    Back.LoadFromFile(File, TDocument::TPictureLoading::Skip);
    ASSERT_EQ(Back.PlotCount(), 2);
    EXPECT_EQ(Back.PlotInput(0).State(), Doc.PlotInput(0).State());
    EXPECT_EQ(Back.PlotInput(1).State(), Doc.PlotInput(1).State());
    const std::vector<TValuePoint> PolarBack
        = Back.PlotInput(0).SeriesValues(*Back.PlotInput(0).GetSeries(0));
    const std::vector<TValuePoint> BarsBack = Back.PlotInput(1).SeriesValues(*Back.PlotInput(1).GetSeries(0));
    ASSERT_EQ(PolarBack.size(), 2u);
    ASSERT_EQ(BarsBack.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(PolarBack[i].x, PolarValues[i].x);
        EXPECT_EQ(PolarBack[i].y, PolarValues[i].y);
        EXPECT_EQ(BarsBack[i].x, BarValuesBefore[i].x);
        EXPECT_EQ(BarsBack[i].y, BarValuesBefore[i].y);
    }
    // Hand-computed: the point at (100, 210) lies 100.25 px left of the
    // centre; clockwise from straight up that is 270 degrees, 3 pi / 2.
    EXPECT_NEAR(PolarBack[1].x, 1.5 * 3.14159265358979323846, 1e-12);
    // The lower lying bar is category 1.
    EXPECT_EQ(BarsBack[1].x, 1.0);
    EXPECT_EQ(BarsBack[0].x, 2.0);

    // The keys an older reader passes over, beside the plain calibration it reads.
    const std::string First = ReadCompound(File, "", "Document");
    for (const char* Key : { "PlotKind=Polar\r\n", "AngleSense=Clockwise\r\n", "AngleUnit=Radians\r\n",
             "ScaleKindX=Log10\r\n", "Origin=(200,210)\r\n", "OriginF=" })
        EXPECT_NE(First.find(Key), std::string::npos) << Key;
    EXPECT_EQ(First.find("BarDirection"), std::string::npos);
}

// The same keys in a plot's own storage, read by an independent reader of
// the compound file format, as an older version of the program would find them.
TEST_F(TKindSessionFixture, OlderReaderFindsKindKeysInPlotStorages)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    const TBarChart Chart = DrawBarChart(TBarLayout::Single);
    Doc.AddPlot("bars", BarCalibration(Chart, false));
    Doc.AddPlot("lying", BarCalibration(DrawBarChart(TBarLayout::Lying), true));
    const std::string File = PathOf("older.phs");
    Doc.SaveToFile(File);
    // An x-y plot says nothing of kinds.
    EXPECT_EQ(ReadCompound(File, "", "Document").find("PlotKind"), std::string::npos);

    const char* Script = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for p in ('Plots/Plot2/Document', 'Plots/Plot3/Document'):
    keys = dict(l.split('=', 1) for l in ole.openstream(p).read().decode('latin-1').split('\r\n') if '=' in l)
    print(p, keys.get('PlotKind'), keys.get('BarDirection'), keys.get('Origin'), keys.get('PointY'), keys.get('ScaleY'), keys.get('PointX'), keys.get('ScaleX'))
)PY";
    QProcess Py;
    Py.start("/usr/bin/python3", { "-c", QString::fromUtf8(Script), QString::fromStdString(File) });
    ASSERT_TRUE(Py.waitForFinished(60000));
    const QString Err = QString::fromUtf8(Py.readAllStandardError());
    if (Py.exitCode() != 0 && Err.contains("No module named 'olefile'"))
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_EQ(Py.exitCode(), 0) << Err.toStdString();
    EXPECT_EQ(QString::fromUtf8(Py.readAllStandardOutput()).toStdString(),
        "Plots/Plot2/Document Bars None (80,420) (80,60) 9 None None\n"
        "Plots/Plot3/Document Bars Horizontal (80,300) None None (530,300) 9\n");
}

// Damaged kind keys are asked about and leave an x-y plot (or the default).
TEST_F(TKindSessionFixture, UnreadableKindIsAskedAbout)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    const TBarChart Chart = DrawBarChart(TBarLayout::Single);
    Doc.Input->SetState(BarCalibration(Chart, false));
    const std::string File = PathOf("damaged.phs");
    Doc.SaveToFile(File);
    std::string Text = ReadCompound(File, "", "Document");
    const size_t At = Text.find("PlotKind=Bars");
    ASSERT_NE(At, std::string::npos);
    Text.replace(At, 13, "PlotKind=Pie");
    const std::string Broken = PathOf("broken.phs");
    WriteCompound(Broken, { { "Content", ReadCompound(File, "", "Content") }, { "Document", Text } });
    TScriptedPrompter Prompts;
    Prompts.AnswerMessage(TModalResult::Ignore);
    Prompts.AnswerMessage(TModalResult::Ignore);
    TMemoryPaintBox Box2;
    TDocument Back(&Box2);
    Back.LoadFromFile(Broken, TDocument::TPictureLoading::Skip);
    EXPECT_EQ(Back.Input->Shape.Kind, TPlotKind::XY);
    bool Asked = false;
    for (const std::string& M : Prompts.Messages())
        Asked = Asked || M.find("PlotKind (Pie)") != std::string::npos;
    EXPECT_TRUE(Asked);
}

// Category names go into the session beside the calibration (only when
// there are some: a bar plot without them is written as before) and come
// back; the exports write a named category's name for its number, and the
// number where a category has none.
TEST_F(TKindSessionFixture, CategoryNamesRoundTripAndNameTheExportedBars)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    const TBarChart Chart = DrawBarChart(TBarLayout::Single);
    Doc.Input->SetState(BarCalibration(Chart, false));
    TDataSet* S = Doc.Input->AddSeries();
    S->SetName("Sales");
    // Added right to left: the categories count from the left whatever the order.
    S->Points
        = { { 300, Chart.Base - 0.5 - 80 }, { 200, Chart.Base - 0.5 - 40 }, { 100, Chart.Base - 0.5 - 120 } };
    const std::string Plain = PathOf("plain.phs");
    Doc.SaveToFile(Plain);
    EXPECT_EQ(ReadCompound(Plain, "", "Document").find("Categories"), std::string::npos);

    // A tab or line break in a name would end it in the file.
    Doc.Input->SetCategoryNames({ "Control", "", "Drug\tB", "" });
    EXPECT_EQ(Doc.Input->CategoryNames, (std::vector<std::string> { "Control", "", "Drug B" }));
    const std::string File = PathOf("named.phs");
    Doc.SaveToFile(File);
    TScriptedPrompter Prompts;
    Prompts.AnswerMessage(TModalResult::Ignore);
    TMemoryPaintBox Box2;
    TDocument Back(&Box2);
    Back.LoadFromFile(File, TDocument::TPictureLoading::Skip);
    EXPECT_EQ(Back.Input->CategoryNames, Doc.Input->CategoryNames);

    TDataExport Export(*Back.Input);
    // In the points' order: x (the category), then the value, 40 pixels a unit.
    std::string Csv = Export.CsvText();
    Csv.erase(std::remove(Csv.begin(), Csv.end(), '\r'), Csv.end());
    EXPECT_NE(Csv.find("x,y\nDrug B,2\n2,1\nControl,3\n"), std::string::npos) << Csv;
    const std::string Json = Export.JsonText();
    EXPECT_NE(Json.find("\"Control\",\n"), std::string::npos) << Json;
    EXPECT_NE(Json.find("\"Drug B\",\n"), std::string::npos) << Json;
    // An x-y plot has no categories, whatever names it was given.
    TInputState XY = BarCalibration(Chart, false);
    XY.Calibration.Shape = {};
    Back.Input->SetState(XY);
    EXPECT_EQ(Back.Input->CategoryName(1), "");
}

} // namespace
