// The batch tool on date axes: new with --date-x / --date-y, info showing
// the axis kind and the dates, export writing dates.

#include "document/document.h"
#include "document/paintbox.h"

#include "clirun.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the batch tool as a separate program on a blank 700 by 500 picture to check date axes end
// to end. new takes dates in the value places of its points once --date-x or --date-y is set, info
// reports each axis kind and the dates, bad dates and log date axes are refused with a message
// naming them, and export writes dates in CSV, text, JSON, MATLAB and HTML. The fixture saves the
// picture in SetUp and parses info's JSON output. The export test reopens the saved session
// through TDocument to add a series, because new saves none.
TCliRun Cli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

// A file that cannot be opened fails the test without stopping it; readAll then gives an empty
// string, so the comparison that follows fails too and shows the path.
std::string FileText(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return F.readAll().toStdString();
}

struct TCliDates : ::testing::Test
{
    QTemporaryDir Dir;
    QString PathOf(const char* Name) const { return Dir.filePath(QString::fromUtf8(Name)); }

    // A blank picture is enough: every calibration point is given on the command line.
    void SetUp() override
    {
        QImage Img(700, 500, QImage::Format_RGB32);
        Img.fill(Qt::white);
        ASSERT_TRUE(Img.save(PathOf("chart.png")));
    }

    // If info fails or prints no JSON, the failure is recorded and the object comes back empty, so
    // the field checks after it fail instead of crashing.
    QJsonObject Info(const QString& Session)
    {
        const TCliRun R = Cli({ "info", Session });
        EXPECT_EQ(R.Exit, 0) << R.Err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    }
};

TEST_F(TCliDates, NewTakesDatesInTheValuePlacesAndInfoShowsThem)
{
    const QString Out = PathOf("d.phs");
    // The X axis spans 500 pixels (120 to 620) for 2020, a leap year of 366 days, which is 63244.8
    // s per pixel; Y runs from 0 at row 400 to 10 at row 100.
    const TCliRun R = Cli({ "new", PathOf("chart.png"), "--date-x", "--origin", "120,400=2020-01-01,0",
        "--x-point", "620,400=2021-01-01", "--y-point", "120,100=10", "--output", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject J = Info(Out);
    EXPECT_EQ(J["scaleKindX"].toString(), "Date");
    EXPECT_EQ(J["scaleKindY"].toString(), "Linear");
    // Seconds since 1970, hand-computed: 18262 and 18628 days.
    EXPECT_EQ(J["originValueX"].toDouble(), 1577836800.0);
    EXPECT_EQ(J["scaleX"].toDouble(), 1609459200.0);
    EXPECT_EQ(J["originDateX"].toString(), "2020-01-01");
    EXPECT_EQ(J["scaleDateX"].toString(), "2021-01-01");
    EXPECT_FALSE(J.contains("originDateY"));

    // Both axes of dates, with times, in a plot of its own.
    const QString Two = PathOf("two.phs");
    // Times may follow a date after a space or a "T"; a value with only a date is midnight.
    const TCliRun R2 = Cli({ "new", PathOf("chart.png"), "--plot", "hours", "--date-x", "--date-y",
        "--origin", "120,400=2020-03-15 12:30,2020-03-15T00:00:05", "--x-point", "620,400=2020-03-16",
        "--y-point", "120,100=2020-03-17", "--output", Two });
    ASSERT_EQ(R2.Exit, 0) << R2.Err;
    // One plot: its fields are the top level's (no "plots" list).
    const QJsonObject P = Info(Two);
    ASSERT_FALSE(P.contains("plots"));
    // A value given with a time comes back with "T" and seconds, while scaleDateY, given as a bare
    // date, stays a bare date.
    EXPECT_EQ(P["originDateX"].toString(), "2020-03-15T12:30:00");
    EXPECT_EQ(P["originDateY"].toString(), "2020-03-15T00:00:05");
    EXPECT_EQ(P["scaleDateY"].toString(), "2020-03-17");
}

TEST_F(TCliDates, BadDatesAndLogDateAxesAreRefusedNamingWhat)
{
    const QString Out = PathOf("bad.phs");
    const QStringList Base = { "new", PathOf("chart.png"), "--x-point", "620,400=2021-01-01", "--y-point",
        "120,100=10", "--output", Out };
    // A malformed date is an argument error (exit 2), while the log date axis below parses but is
    // refused later (exit 1).
    const TCliRun Month = Cli(Base + QStringList { "--date-x", "--origin", "120,400=2020-13-01,0" });
    EXPECT_EQ(Month.Exit, 2);
    EXPECT_NE(
        Month.Err.find(
            "--origin \"120,400=2020-13-01,0\": \"2020-13-01\" is no date: the month must be 01 to 12."),
        std::string::npos)
        << Month.Err;
    const TCliRun Log = Cli(Base + QStringList { "--date-x", "--log-x", "--origin", "120,400=2020-01-01,0" });
    EXPECT_EQ(Log.Exit, 1);
    EXPECT_NE(
        Log.Err.find("The X axis holds dates and times, which cannot be logarithmic"), std::string::npos)
        << Log.Err;
    // Without --date-x a date is no number.
    const TCliRun NoDate = Cli(Base + QStringList { "--origin", "120,400=2020-01-01,0" });
    EXPECT_EQ(NoDate.Exit, 2);
    // None of the three refused runs may leave a session behind.
    EXPECT_FALSE(QFile::exists(Out));
}

TEST_F(TCliDates, ExportWritesDatesInEveryFormat)
{
    const QString Session = PathOf("pts.phs");
    ASSERT_EQ(Cli({ "new", PathOf("chart.png"), "--date-x", "--origin", "120,400=2020-01-01,0", "--x-point",
                      "620,400=2021-01-01", "--y-point", "120,100=10", "--output", Session })
                  .Exit,
        0);
    {
        // The series is added through the document library, since the tool's new command saves a
        // calibration with no points.
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(Session.toStdString());
        TDataSet* S = Doc.Input->AddSeries();
        S->SetName("rain");
        // 250.75 pixels of 63244.8 s each after 2020-01-01: 183 days and
        // 47433.6 s, 2020-07-02T13:10:34 to the second.
        S->Points = { { 120, 400 }, { 370.75, 250 } };
        Doc.SaveToFile(Session.toStdString());
    }
    const QString Csv = PathOf("out.csv");
    TCliRun R = Cli({ "export", Session, Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // y is 5 because row 250 lies 150 of the 300 rows between 0 at row 400 and 10 at row 100.
    EXPECT_EQ(FileText(Csv), "rain,\r\nx,y\r\n2020-01-01,0\r\n2020-07-02T13:10:34,5\r\n");
    R = Cli({ "export", Session, PathOf("out.txt") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // The text export keeps the CSV layout and its CRLF line ends, with tabs in place of commas.
    EXPECT_EQ(FileText(PathOf("out.txt")), "rain\t\r\nx\ty\r\n2020-01-01\t0\r\n2020-07-02T13:10:34\t5\r\n");
    R = Cli({ "export", Session, PathOf("out.json") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // The second point of the first series: its x value is written as a date string, not a number.
    const QJsonArray V = QJsonDocument::fromJson(QByteArray::fromStdString(FileText(PathOf("out.json"))))
                             .object()["series"]
                             .toArray()[0]
                             .toObject()["values"]
                             .toArray();
    EXPECT_EQ(V[1].toArray()[0].toString(), "2020-07-02T13:10:34");
    R = Cli({ "export", Session, PathOf("out.m") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // datenum: 719529 + 18262 days for 2020-01-01.
    EXPECT_NE(FileText(PathOf("out.m")).find("    [737791 0; ..."), std::string::npos);
    R = Cli({ "export", Session, PathOf("out.html") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_NE(FileText(PathOf("out.html")).find("<td>2020-07-02T13:10:34</td>"), std::string::npos);
    // info's values of a date axis are dates too.
    const QJsonArray Info = this->Info(Session)["series"].toArray()[0].toObject()["values"].toArray();
    EXPECT_EQ(Info[1].toArray()[0].toString(), "2020-07-02T13:10:34");
}

} // namespace
