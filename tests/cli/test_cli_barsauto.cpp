// apply --auto-calibrate on a bar plot's template: means with error bars of
// three groups, drawn by matplotlib on two pictures whose value axes differ
// (0 to 8 and 0 to 12). The template is made on the first; on the second
// the value axis is read off its tick labels, the categories' axis (names,
// no numbers) is not needed, and the bars and whiskers come out as drawn.

#include "clirun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using ::testing::HasSubstr;

namespace {

TCliRun Cli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

QString Fixture(const char* Name)
{
    const char* D = std::getenv("CG_TEST_DATA");
    return QString::fromUtf8(D ? D : "") + "/bars/" + Name;
}

QStringList CsvLines(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return QString::fromUtf8(F.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
}

struct TGroup
{
    double Mean, Sd;
};

// What the pictures were drawn from; the second's axis runs to 12 over the
// same 312 pixels as the first's to 8 (drawn by groups.py beside them).
const char* const GroupNames[3] = { "Control", "Drug A", "Drug B" };
const TGroup First[3] = { { 4.2, 0.6 }, { 6.8, 0.9 }, { 5.1, 0.7 } };
const TGroup Second[3] = { { 7.35, 1.1 }, { 3.9, 0.55 }, { 9.6, 1.45 } };
constexpr double FirstPerPixel = 8.0 / 312.0, SecondPerPixel = 12.0 / 312.0;

struct TBarsAuto : ::testing::Test
{
    QTemporaryDir Dir;
    QString Template = Dir.filePath("means.phs");

    void SetUp() override
    {
        // Origin on the baseline (value 0) and the axis point at 8, where
        // matplotlib put them on the first picture.
        TCliRun R = Cli({ "new", Fixture("groups_a.png"), "--kind", "bars", "--origin", "120.19,354.99=0,0",
            "--y-point", "120.19,42.99=8", "--output", Template });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        R = Cli(
            { "extract", Template, "--bars", "--color", "#1f77b4", "--name", "Means", "--output", Template });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        ASSERT_EQ(R.Out, "Means: 3 bars\n");
        R = Cli({ "extract", Template, "--error-bars", "--color", "#000000", "--series", "Means", "--output",
            Template });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        ASSERT_EQ(R.Out, "Means: 3 error bars found, 0 points without one\n");
    }

    // The exported rows of a run on Picture: category, mean, low, high.
    // matplotlib draws a whisker's cap (a marker, as its ticks) centred on
    // the whole pixel row floor(y + 1) of its value's position y: the end
    // is read where it was drawn, its bar's top where its value is.
    void Expect(const QString& Csv, const TGroup (&Truth)[3], double PerPixel)
    {
        const auto Drawn = [PerPixel](double V) {
            const double Row = 354.99 - V / PerPixel;
            return (354.99 - std::floor(Row + 1.0)) * PerPixel;
        };
        const QStringList Lines = CsvLines(Csv);
        ASSERT_EQ(Lines.size(), 5) << Lines.join('\n').toStdString();
        EXPECT_EQ(Lines[1], "x,y,y_low,y_high");
        for (int k = 0; k < 3; ++k) {
            const QStringList F = Lines[2 + k].split(',');
            ASSERT_EQ(F.size(), 4);
            // Each group by the name printed under it on this picture.
            EXPECT_EQ(F[0], GroupNames[k]);
            EXPECT_NEAR(F[1].toDouble(), Truth[k].Mean, 0.25 * PerPixel) << "group " << k + 1;
            EXPECT_NEAR(F[2].toDouble(), Drawn(Truth[k].Mean - Truth[k].Sd), 0.5 * PerPixel)
                << "group " << k + 1;
            EXPECT_NEAR(F[3].toDouble(), Drawn(Truth[k].Mean + Truth[k].Sd), 0.5 * PerPixel)
                << "group " << k + 1;
        }
    }
};

TEST_F(TBarsAuto, TheValueAxisIsReadOffEachPicture)
{
    const QString Out = Dir.filePath("out");
    const TCliRun R = Cli({ "apply", Template, Fixture("groups_a.png"), Fixture("groups_b.png"), "--outdir",
        Out, "--auto-calibrate" });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    Expect(Out + "/groups_a.csv", First, FirstPerPixel);
    Expect(Out + "/groups_b.csv", Second, SecondPerPixel);
}

// Without it the template's axis (0 to 8) reads the second picture's bars
// two thirds as high as they are: what the reading above mends.
TEST_F(TBarsAuto, WithoutItTheTemplatesAxisIsTaken)
{
    const QString Out = Dir.filePath("plain");
    const TCliRun R = Cli({ "apply", Template, Fixture("groups_b.png"), "--outdir", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QStringList Lines = CsvLines(Out + "/groups_b.csv");
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_NEAR(Lines[2].split(',')[1].toDouble(), Second[0].Mean * 8.0 / 12.0, 0.25 * FirstPerPixel);
}

// A polar template keeps its own calibration, and says so: no x-y axes
// found on the picture are taken for its centre and radius.
TEST(PolarAuto, KeepsTheTemplatesCalibration)
{
    QTemporaryDir Dir;
    const QString Session = Dir.filePath("polar.phs");
    TCliRun R = Cli({ "new", Fixture("groups_a.png"), "--kind", "polar", "--center", "250,200",
        "--radius-point", "350,200=10", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    R = Cli({ "extract", Session, "--color", "#1f77b4", "--name", "Trace", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QString Out = Dir.filePath("out");
    R = Cli({ "apply", Session, Fixture("groups_a.png"), "--outdir", Out, "--auto-calibrate", "--sessions" });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err, HasSubstr("keeps the template's calibration"));
    const TCliRun Info = Cli({ "info", Out + "/groups_a.phs" });
    ASSERT_EQ(Info.Exit, 0) << Info.Err;
    EXPECT_THAT(Info.Out, HasSubstr("\"plotKind\": \"Polar\""));
    EXPECT_THAT(Info.Out, HasSubstr("\"origin\": [\n        250,\n        200\n    ]"));
}

} // namespace
