// The batch tool's export at chosen x values: --at-x START:STEP:END and
// --at-x-file FILE, in every plot, with the loop warning and file errors.

#include "document/document.h"
#include "document/paintbox.h"

#include "clirun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sessions have no picture, which export does not need.
TCliRun Cli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), QStringList { "--keep-going" } + Args);
}

std::string FileText(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return F.readAll().toStdString();
}

void WriteText(const QString& Path, const char* Text)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
}

struct TCliAtX : ::testing::Test
{
    QTemporaryDir Dir;
    QString Session;

    // Two plots; x = pixel x / 10 and y = (100 - pixel y) / 10 in the first,
    // ten times those values in the second.
    void SetUp() override
    {
        Session = Dir.filePath("s.phs");
        TMemoryPaintBox Box(200, 200);
        TDocument Doc(&Box);
        for (int p = 0; p < 2; ++p) {
            const double F = p == 0 ? 1 : 10;
            TCalibration C;
            C.Origin = { 0, 100 };
            C.PointX = { 100, 100 };
            C.PointY = { 0, 0 };
            C.ValueX = 10 * F;
            C.ValueY = 10 * F;
            C.Mapping = TMapping::Affine;
            if (p == 1)
                Doc.AddPlot("second", C);
            TDataInput& In = Doc.PlotInput(p);
            if (p == 0)
                In.SetState({ C, true, true, true, true, true });
            TDataSet* S = In.AddSeries();
            S->SetName(p == 0 ? "tent" : "loop");
            // A tent gathered out of order; a rectangle drawn round.
            S->Points = p == 0 ? std::vector<TPointF> { { 60, 60 }, { 0, 100 }, { 100, 100 }, { 20, 60 } }
                               : std::vector<TPointF> { { 0, 100 }, { 50, 100 }, { 100, 100 }, { 100, 0 },
                                     { 50, 0 }, { 0, 0 }, { 0, 50 } };
        }
        Doc.SaveToFile(Session.toStdString());
    }
};

TEST_F(TCliAtX, EveryPlotAtTheRangesXValues)
{
    const QString Out = Dir.filePath("o.csv");
    const TCliRun R = Cli({ "export", Session, Out, "--at-x", "-1:3:11" });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // Plot 1 by hand: x -1 is outside, 2 -> 4, 5 -> 4, 8 -> 2, 11 outside.
    // Plot 2's rectangle runs 350 units round: 5 points 87.5 apart,
    // (0,0), (87.5,0), (100,75), (37.5,100), (0,50).
    EXPECT_EQ(FileText(Out),
        "Plot 1\r\ntent,\r\nx,y\r\n-1,\r\n2,4\r\n5,4\r\n8,2\r\n11,\r\n"
        "\r\nsecond\r\nloop,\r\nx,y\r\n0,0\r\n87.5,0\r\n100,75\r\n37.5,100\r\n0,50\r\n");
    EXPECT_NE(
        R.Err.find(
            "warning: Series \"loop\" of plot \"second\" folds back on itself: it is written at 5 points"),
        std::string::npos)
        << R.Err;
}

TEST_F(TCliAtX, AFileOfXValuesAndItsErrors)
{
    const QString Xs = Dir.filePath("xs.txt");
    WriteText(Xs, "7\n\n0\n");
    const QString Out = Dir.filePath("o.txt");
    TCliRun R = Cli({ "export", Session, Out, "--at-x-file", Xs });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_NE(FileText(Out).find("tent\t\r\nx\ty\r\n7\t3\r\n0\t0\r\n"), std::string::npos) << FileText(Out);

    WriteText(Xs, "1\n2\n3,5\n");
    R = Cli({ "export", Session, Out, "--at-x-file", Xs });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_NE(R.Err.find(Xs.toStdString() + ":3: 3,5 is no valid floating point value!"), std::string::npos)
        << R.Err;
    R = Cli({ "export", Session, Out, "--at-x-file", Dir.filePath("none.txt") });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_NE(R.Err.find("none.txt"), std::string::npos) << R.Err;
    R = Cli({ "export", Session, Out, "--at-x", "1:1:2", "--at-x-file", Xs });
    EXPECT_EQ(R.Exit, 2);
    EXPECT_NE(R.Err.find("--at-x and --at-x-file exclude each other"), std::string::npos) << R.Err;
}

} // namespace
