// The batch tool on bar and polar plots: new --kind, extract --bars, info
// showing the kind, apply repeating bar extraction, and the errors that name
// the value they cannot use.

#include "barchart.h"
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TCliRun Cli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

std::string FileText(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return F.readAll().toStdString();
}

// The CSV's data rows (after the name and header lines) as x and y.
std::vector<std::pair<double, double>> CsvRows(const std::string& Text)
{
    std::vector<std::pair<double, double>> Rows;
    const QStringList Lines
        = QString::fromStdString(Text).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < Lines.size(); ++i) {
        const QStringList F = Lines[i].split(',');
        if (F.size() >= 2)
            Rows.push_back({ F[0].toDouble(), F[1].toDouble() });
    }
    return Rows;
}

struct TCliKinds : ::testing::Test
{
    QTemporaryDir Dir;
    QString PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)); }

    QJsonObject Info(const QString& Session)
    {
        const TCliRun R = Cli({ "info", Session });
        EXPECT_EQ(R.Exit, 0) << R.Err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    }
};

// Grouped bars of three colours: each colour's bars are categories 1 to 6
// with their drawn values, within a quarter pixel (40 pixels a unit); apply
// on the same picture repeats them.
TEST_F(TCliKinds, BarsFromNewToExtractToApply)
{
    const TBarChart Chart = DrawBarChart(TBarLayout::Grouped);
    ASSERT_TRUE(Chart.Image.save(PathOf("grouped.png")));
    const QString Session = PathOf("bars.phs");
    // The origin on the baseline (value 0), the axis point 9 units up; the
    // origin's x value is ignored.
    TCliRun R = Cli({ "new", PathOf("grouped.png"), "--kind", "bars", "--origin", "79.5,419.5=123,0",
        "--y-point", "79.5,59.5=9", "--ylabel", "Sales", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const char* Names[3] = { "North", "South", "East" };
    for (int c = 0; c < 3; ++c) {
        const QString Csv = PathOf("c.csv");
        R = Cli({ "extract", Session, "--bars", "--color", BarColors[c].name(), "--name", Names[c],
            "--output", Session, "--csv", Csv });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        EXPECT_EQ(R.Out, std::string(Names[c]) + ": 6 bars\n");
        const auto Rows = CsvRows(FileText(Csv));
        ASSERT_EQ(Rows.size(), 6u);
        // Each category by the name printed under it (Tesseract reads the
        // 9-point J of "Jan" and "Jun" as j at times: letter case aside).
        const QStringList Lines
            = QString::fromStdString(FileText(Csv)).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(
                Lines[qsizetype(k) + 2].section(',', 0, 0).compare(BarMonths[k], Qt::CaseInsensitive), 0)
                << Names[c] << " " << Lines[qsizetype(k) + 2].toStdString();
            EXPECT_NEAR(Rows[k].second, BarValues[size_t(c)][k], 0.25 / 40) << Names[c] << " bar " << k + 1;
        }
        EXPECT_NE(FileText(Csv).find("x,Sales"), std::string::npos);
    }
    const QJsonObject J = Info(Session);
    EXPECT_EQ(J["plotKind"].toString(), "Bars");
    EXPECT_EQ(J["barDirection"].toString(), "vertical");
    const QJsonArray Categories = J["categories"].toArray();
    ASSERT_EQ(Categories.size(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Categories[k].toString().compare(BarMonths[k], Qt::CaseInsensitive), 0) << k;
    ASSERT_EQ(J["series"].toArray().size(), 3);
    const QJsonArray Values = J["series"].toArray()[1].toObject()["values"].toArray();
    ASSERT_EQ(Values.size(), 6);
    EXPECT_EQ(Values[2].toArray()[0].toDouble(), 3.0);
    EXPECT_NEAR(Values[2].toArray()[1].toDouble(), BarValues[1][2], 0.25 / 40);

    const QString Out = PathOf("out");
    R = Cli({ "apply", Session, PathOf("grouped.png"), "--outdir", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const std::string Applied = FileText(Out + "/grouped.csv");
    // Three series side by side: x and y of each.
    const QStringList Lines
        = QString::fromStdString(Applied).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 8);
    const QStringList Fourth = Lines[5].split(',');
    ASSERT_EQ(Fourth.size(), 6);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Fourth[2 * c].compare(BarMonths[3], Qt::CaseInsensitive), 0) << Fourth[2 * c].toStdString();
        EXPECT_NEAR(Fourth[2 * c + 1].toDouble(), BarValues[size_t(c)][3], 0.25 / 40) << Names[c];
    }
}

// Lying bars (values on the X axis, categories from the bottom) beside a
// polar plot, each in its --plot group; info names both kinds.
TEST_F(TCliKinds, LyingBarsAndPolarPlotsPerPlotGroup)
{
    const TBarChart Chart = DrawBarChart(TBarLayout::Lying);
    ASSERT_TRUE(Chart.Image.save(PathOf("lying.png")));
    const QString Session = PathOf("two.phs");
    TCliRun R = Cli({ "new", PathOf("lying.png"), "--plot", "wind", "--kind", "polar", "--center",
        "320,240=1", "--radius-point", "420,240=100", "--angle0", "320,140", "--clockwise", "--radians",
        "--log-r", "--plot", "lying", "--kind", "bars", "--origin", "79.5,300=0,0", "--x-point",
        "529.5,300=9", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject J = Info(Session);
    const QJsonArray Plots = J["plots"].toArray();
    ASSERT_EQ(Plots.size(), 2);
    const QJsonObject Polar = Plots[0].toObject();
    EXPECT_EQ(Polar["plotKind"].toString(), "Polar");
    EXPECT_EQ(Polar["angleSense"].toString(), "clockwise");
    EXPECT_EQ(Polar["angleUnit"].toString(), "radians");
    EXPECT_EQ(Polar["radiusScale"].toString(), "Log10");
    EXPECT_EQ(Polar["centerRadius"].toDouble(), 1.0);
    EXPECT_EQ(Polar["radius"].toDouble(), 100.0);
    EXPECT_EQ(Polar["angle0Point"].toArray()[1].toDouble(), 140.0);
    EXPECT_EQ(Plots[1].toObject()["barDirection"].toString(), "horizontal");

    const QString Csv = PathOf("lying.csv");
    R = Cli({ "extract", Session, "--plot", "2", "--bars", "--color", BarColors[0].name(), "--csv", Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const auto Rows = CsvRows(FileText(Csv));
    ASSERT_EQ(Rows.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(Rows[k].first, double(k + 1));
        EXPECT_NEAR(Rows[k].second, BarValues[0][k], 0.25 / 50) << "bar " << k + 1;
    }
    // The polar plot has no bars.
    R = Cli({ "extract", Session, "--plot", "1", "--bars", "--color", "#1f77b4", "--csv", Csv });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_NE(R.Err.find("--bars needs a bar plot"), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("a polar plot"), std::string::npos) << R.Err;
}

// Each bad value is named in the message.
TEST_F(TCliKinds, ErrorsNameTheBadValue)
{
    QImage Img(300, 200, QImage::Format_RGB32);
    Img.fill(Qt::white);
    ASSERT_TRUE(Img.save(PathOf("blank.png")));
    const QString Out = PathOf("x.phs");
    struct TCase
    {
        QStringList Args;
        int Exit;
        const char* Says;
    };
    const TCase Cases[] = {
        { { "--kind", "pie" }, 2, "--kind \"pie\" is not xy, bars or polar" },
        { { "--kind", "polar", "--center", "100,100", "--radius-point", "150,100=abc" }, 2,
            "--radius-point \"150,100=abc\" is not X,Y=R" },
        { { "--kind", "polar", "--center", "100,100" }, 2, "missing --radius-point" },
        { { "--kind", "polar", "--center", "100,100", "--radius-point", "150,100=10", "--log-r" }, 2,
            "--log-r needs the radius at the centre" },
        { { "--kind", "polar", "--center", "100,100=0", "--radius-point", "150,100=10", "--log-r" }, 1,
            "greater than 0, not 0" },
        { { "--kind", "polar", "--center", "100,100", "--radius-point", "150,100=10", "--origin", "1,1=0,0" },
            2, "--origin is not for polar plots" },
        { { "--kind", "bars", "--origin", "10,190=0,0" }, 2, "--y-point X,Y=V (upright bars) or --x-point" },
        { { "--kind", "bars", "--origin", "10,190=0,0", "--y-point", "10,20=ten" }, 2,
            "--y-point \"10,20=ten\"" },
        { { "--kind", "bars", "--origin", "10,190=0,0", "--y-point", "10,20=5", "--clockwise" }, 2,
            "--clockwise is not for bar plots" },
        { { "--center", "100,100" }, 2, "--center is for --kind polar" },
    };
    for (const TCase& C : Cases) {
        const TCliRun R
            = Cli(QStringList { "new", PathOf("blank.png") } + C.Args + QStringList { "--output", Out });
        EXPECT_EQ(R.Exit, C.Exit) << C.Says << "\n" << R.Err;
        EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
        EXPECT_FALSE(QFile::exists(Out)) << C.Says;
    }
}

} // namespace
