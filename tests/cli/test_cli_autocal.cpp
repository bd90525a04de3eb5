// curvegleaner-cli new --auto, run as a program: a calibration read off a
// real chart's axes is saved; a picture whose axes cannot be read saves
// nothing and says why.

#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

TCliRun RunCli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

QString Chart(const char* Name)
{
    const char* D = std::getenv("CG_CHARTS");
    return QString::fromUtf8(D ? D : "") + "/" + Name;
}

TEST(CliAutoCalibration, SavesTheCalibrationReadOffTheAxes)
{
    QTemporaryDir Dir;
    const QString Out = Dir.filePath("linlog.phs");
    const TCliRun R = RunCli({ "new", Chart("engauge_linlog.png"), "--auto", "--output", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const TCliRun Info = RunCli({ "info", Out });
    ASSERT_EQ(Info.Exit, 0) << Info.Err;
    const QJsonObject J = QJsonDocument::fromJson(QByteArray::fromStdString(Info.Out)).object();
    // X 0..6 linear over pixels 77..479, Y 0.001..1000 log over rows 401..20
    // (the drawn tick pixels); the calibration points sit on the extreme ticks.
    EXPECT_EQ(J["scaleKindX"].toString(), "Linear");
    EXPECT_EQ(J["scaleKindY"].toString(), "Log10");
    EXPECT_DOUBLE_EQ(J["originValueX"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(J["originValueY"].toDouble(), 0.001);
    EXPECT_DOUBLE_EQ(J["scaleX"].toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(J["scaleY"].toDouble(), 1000.0);
    EXPECT_NEAR(J["origin"].toArray()[0].toDouble(), 77, 0.5);
    EXPECT_NEAR(J["origin"].toArray()[1].toDouble(), 401, 0.5);
    EXPECT_NEAR(J["pointX"].toArray()[0].toDouble(), 479, 0.5);
    EXPECT_NEAR(J["pointY"].toArray()[1].toDouble(), 20, 0.5);
}

TEST(CliAutoCalibration, UnreadableAxesSaveNothing)
{
    QTemporaryDir Dir;
    // A frame with no numbers along it.
    QImage Blank(300, 200, QImage::Format_RGB32);
    Blank.fill(Qt::white);
    for (int x = 20; x < 280; ++x)
        Blank.setPixel(x, 180, qRgb(0, 0, 0));
    for (int y = 20; y <= 180; ++y)
        Blank.setPixel(20, y, qRgb(0, 0, 0));
    const QString Picture = Dir.filePath("frame.png");
    ASSERT_TRUE(Blank.save(Picture));
    const QString Out = Dir.filePath("frame.phs");
    const TCliRun R = RunCli({ "new", Picture, "--auto", "--output", Out });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, StartsWith("error: "));
    EXPECT_THAT(R.Err, HasSubstr("frame.png"));
    EXPECT_THAT(R.Err, HasSubstr("no axes found"));
    EXPECT_FALSE(QFile::exists(Out));
}

TEST(CliAutoCalibration, AutoTakesNoPointsBesides)
{
    QTemporaryDir Dir;
    const QString Out = Dir.filePath("x.phs");
    const TCliRun R = RunCli({ "new", Chart("engauge_linlog.png"), "--auto", "--origin", "1,2=0,0", "--output", Out });
    EXPECT_EQ(R.Exit, 2);
    EXPECT_THAT(R.Err, HasSubstr("--auto and --origin"));
    EXPECT_FALSE(QFile::exists(Out));
}

} // namespace

namespace {

// apply --auto-calibrate: each picture gets its own calibration (a log-log
// chart through a linear-log template), a picture without readable axes is
// reported and skipped.
TEST(CliAutoCalibration, ApplyCalibratesEachPictureOnItsOwn)
{
    QTemporaryDir Dir;
    const QString Session = Dir.filePath("linlog.phs"), Template = Dir.filePath("template.phs");
    ASSERT_EQ(RunCli({ "new", Chart("engauge_linlog.png"), "--auto", "--output", Session }).Exit, 0);
    // The drawn line is black; the template records how it was read.
    const TCliRun E = RunCli({ "extract", Session, "--color", "#000000", "--region", "80,20,400,378", "--output",
        Template });
    ASSERT_EQ(E.Exit, 0) << E.Err;
    QImage Blank(300, 200, QImage::Format_RGB32);
    Blank.fill(Qt::white);
    for (int x = 20; x < 280; ++x)
        Blank.setPixel(x, 180, qRgb(0, 0, 0));
    for (int y = 20; y <= 180; ++y)
        Blank.setPixel(20, y, qRgb(0, 0, 0));
    ASSERT_TRUE(Blank.save(Dir.filePath("frame.png")));
    const QString Out = Dir.filePath("out");
    const TCliRun R = RunCli({ "apply", Template, Chart("engauge_loglog.png"), Dir.filePath("frame.png"), "--outdir",
        Out, "--auto-calibrate", "-j", "1" });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("frame.png: axes cannot be read, skipped (found 2 straight lines"));
    EXPECT_FALSE(QFile::exists(Out + "/frame.csv"));
    QFile Csv(Out + "/engauge_loglog.csv");
    ASSERT_TRUE(Csv.open(QIODevice::ReadOnly));
    // The log-log line runs from (0.001, 1000) to (1000, 0.001): with the
    // picture's own log X axis the x values span six decades.
    double MinX = 1e300, MaxX = 0;
    for (const QByteArray& Line : Csv.readAll().split('\n')) {
        const QList<QByteArray> F = Line.split(',');
        bool Ok = false;
        const double X = F.value(0).toDouble(&Ok);
        if (!Ok)
            continue;
        MinX = std::min(MinX, X);
        MaxX = std::max(MaxX, X);
    }
    EXPECT_LT(MinX, 0.0015);
    EXPECT_GT(MaxX, 700);
}

} // namespace
