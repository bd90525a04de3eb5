// Every series at chosen x values: linear interpolation in the plot's value
// space, never beyond a series' ends; loops resampled along their length.

#include "core/dataexport.h"
#include "core/datainput.h"
#include "core/datetext.h"
#include "core/resample.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// x = pixel x / 10 from pixel 0 to 100, y = (100 - pixel y) / 10: one value
// unit is ten pixels.
void Calibrate(TDataInput& In, TAxisKind KX = TAxisKind::Linear, double X0 = 0, double X1 = 10,
    TAxisKind KY = TAxisKind::Linear, double Y0 = 0, double Y1 = 10)
{
    TCalibration C;
    C.Origin = { 0, 100 };
    C.PointX = { 100, 100 };
    C.PointY = { 0, 0 };
    C.OriginValueX = X0;
    C.OriginValueY = Y0;
    C.ValueX = X1;
    C.ValueY = Y1;
    C.KindX = KX;
    C.KindY = KY;
    C.Mapping = TMapping::Affine;
    In.Quiet = true;
    In.SetState({ C, true, true, true, true, true });
}

// A series of the linear plot given by its values.
void AddSeries(TDataInput& In, const char* Name, std::vector<TValuePoint> Values)
{
    TDataSet* S = In.AddSeries();
    S->Name = Name;
    for (TValuePoint V : Values)
        S->Points.push_back({ V.x * 10, 100 - V.y * 10 });
}

TDataExport AtX(TDataInput& In, const TAtX& At, std::vector<std::string>* Warnings = nullptr)
{
    TDataExport E(std::vector<TExportPlotSource> { { "p", &In } }, false);
    const auto W = ResampleAtX(E, At, ".");
    if (Warnings)
        *Warnings = W;
    return E;
}

TEST(AtX, LinearInterpolationAfterOrderingByXAndEmptyOutside)
{
    TDataInput In;
    Calibrate(In);
    // Gathered out of order (x 6, 0, 10, 2): ordered along x it is a tent.
    AddSeries(In, "tent", { { 6, 4 }, { 0, 0 }, { 10, 0 }, { 2, 4 } });
    std::vector<std::string> Warnings;
    const TDataExport E = AtX(In, TAtX::Range("-1:1:11"), &Warnings);
    EXPECT_TRUE(Warnings.empty());
    // Hand-computed: up by 2 per unit to x 2, level to 6, down by 1 per unit.
    const char* Expected[13][2]
        = { { "-1", "" }, { "0", "0" }, { "1", "2" }, { "2", "4" }, { "3", "4" }, { "4", "4" }, { "5", "4" },
              { "6", "4" }, { "7", "3" }, { "8", "2" }, { "9", "1" }, { "10", "0" }, { "11", "" } };
    ASSERT_EQ(E.RowCount, 2 + 13);
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(E.Table.Cell(2 + k, 0), Expected[k][0]) << k;
        EXPECT_EQ(E.Table.Cell(2 + k, 1), Expected[k][1]) << k;
    }
    // The same in every format: an empty cell, JSON's null.
    EXPECT_NE(E.CsvText().find("\r\n-1,\r\n0,0\r\n"), std::string::npos) << E.CsvText();
    EXPECT_NE(E.HtmlText("t").find("<td>-1</td><td>&nbsp;</td>"), std::string::npos);
    EXPECT_NE(E.MatLabText("t").find("[-1 NaN; ..."), std::string::npos);
    const QJsonArray V = QJsonDocument::fromJson(QByteArray::fromStdString(E.JsonText()))
                             .object()["series"]
                             .toArray()[0]
                             .toObject()["values"]
                             .toArray();
    EXPECT_TRUE(V[0].toArray()[1].isNull());
    EXPECT_EQ(V[2].toArray()[1].toDouble(), 2.0);
    // x 1 lies a fifth of the way from pixel 0 to pixel 20 (x 2).
    const QJsonArray P = QJsonDocument::fromJson(QByteArray::fromStdString(E.JsonText()))
                             .object()["series"]
                             .toArray()[0]
                             .toObject()["pixels"]
                             .toArray();
    EXPECT_EQ(P[2].toArray()[0].toDouble(), 10.0);
    EXPECT_EQ(P[2].toArray()[1].toDouble(), 80.0);
}

TEST(AtX, LogAxesInterpolateInLogSpace)
{
    // y from 1 at the bottom to 100 at the top: half way along x between
    // (0, 1) and (10, 100) is 10 (10^1), not 50.5.
    TDataInput In;
    Calibrate(In, TAxisKind::Linear, 0, 10, TAxisKind::Log10, 1, 100);
    TDataSet* S = In.AddSeries();
    S->Points = { { 0, 100 }, { 100, 0 } };
    const TDataExport E = AtX(In, TAtX::Range("5:1:5"));
    EXPECT_EQ(E.GetX(0, 0), 5.0);
    EXPECT_NEAR(E.GetY(0, 0), 10.0, 1e-12);

    // x from 1 to 1000: x 10 lies a third of the way in log space; the
    // line from y 0 to y 30 gives 10 there.
    TDataInput L;
    Calibrate(L, TAxisKind::Log10, 1, 1000);
    S = L.AddSeries();
    S->Points = { { 0, 100 }, { 100, 70 } };
    const TDataExport F = AtX(L, TAtX::Range("10:90:100"));
    EXPECT_NEAR(F.GetY(0, 0), 1.0, 1e-12);
    // x 100: two thirds of the way.
    EXPECT_NEAR(F.GetY(0, 1), 2.0, 1e-12);
}

TEST(AtX, ALoopKeepsItsOrderAndIsResampledAlongItsLengthWithAWarning)
{
    TDataInput In;
    Calibrate(In);
    // A rectangle drawn round from (0, 0), 35 units long. In order of x it
    // would zig-zag between its sides (53 units).
    AddSeries(In, "loop", { { 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 10 }, { 5, 10 }, { 0, 10 }, { 0, 5 } });
    AddSeries(In, "line", { { 0, 0 }, { 10, 10 } });
    std::vector<std::string> Warnings;
    const TDataExport E = AtX(In, TAtX::Range("0:5:10"), &Warnings);
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0],
        "Series \"loop\" folds back on itself: it is written at 3 points evenly along its length, in the "
        "order it "
        "was drawn, instead of at the x values.");
    // 0, 17.5 and 35 units along: (0, 0), (10, 7.5), (0, 5).
    ASSERT_EQ(E.PointCount(0), 3);
    EXPECT_EQ(E.GetX(0, 0), 0.0);
    EXPECT_EQ(E.GetY(0, 0), 0.0);
    EXPECT_NEAR(E.GetX(0, 1), 10.0, 1e-12);
    EXPECT_NEAR(E.GetY(0, 1), 7.5, 1e-12);
    EXPECT_NEAR(E.GetX(0, 2), 0.0, 1e-12);
    EXPECT_NEAR(E.GetY(0, 2), 5.0, 1e-12);
    // The other series at the x values.
    EXPECT_EQ(E.GetY(1, 1), 5.0);
}

TEST(AtX, DateAxesTakeDatesAndStepsWithUnits)
{
    TDataInput In;
    // 2020-01-01 (1577836800 s) at pixel 0 to 2020-01-11 at pixel 100.
    Calibrate(In, TAxisKind::Date, 1577836800, 1577836800 + 10 * 86400.0);
    TDataSet* S = In.AddSeries();
    S->Name = "t";
    S->Points = { { 0, 100 }, { 100, 0 } };
    const TDataExport E = AtX(In, TAtX::Range("2020-01-01T00:00:00:12h:2020-01-02"));
    ASSERT_EQ(E.PointCount(0), 3);
    EXPECT_EQ(E.Table.Cell(3, 0), "2020-01-01T12:00:00");
    // Half a day of ten: 0.05 of the way up to 10.
    EXPECT_EQ(E.Table.Cell(3, 1), "0.5");
    EXPECT_EQ(E.Table.Cell(4, 0), "2020-01-02");
    EXPECT_EQ(E.Table.Cell(4, 1), "1");
}

TEST(AtX, BadRangesAndFilesSayWhatAndWhere)
{
    TDataInput In;
    Calibrate(In);
    const auto Problem = [&](const TAtX& At) {
        try {
            At.Values(TAxisKind::Linear, ".");
        } catch (const std::runtime_error& E) {
            return std::string(E.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(Problem(TAtX::Range("0:0:10")),
        "\"0:0:10\" is no range of x values START:STEP:END, such as 0:0.5:10: the step must lead from START "
        "to END.");
    EXPECT_EQ(Problem(TAtX::Range("10:1:0")).substr(0, 12), "\"10:1:0\" is ");
    EXPECT_EQ(
        Problem(TAtX::Range("0:1")), "\"0:1\" is no range of x values START:STEP:END, such as 0:0.5:10.");
    EXPECT_NE(Problem(TAtX::Range("0:1e-9:1e9")).find("more than 10000000 x values"), std::string::npos);
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("xs.txt").toStdString();
    std::ofstream(File) << "1\r\n\r\n2.5\nabc\n";
    EXPECT_EQ(Problem(TAtX::File(File)), File + ":4: abc is no valid floating point value!");
    std::ofstream(File) << "1\n\n 2.5 \n";
    EXPECT_EQ(TAtX::File(File).Values(TAxisKind::Linear, "."), (std::vector<double> { 1, 2.5 }));
    EXPECT_THROW(TAtX::File(Dir.filePath("missing.txt").toStdString()), std::runtime_error);
}

} // namespace
