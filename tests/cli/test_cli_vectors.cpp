// curvegleaner-cli vectors and new --vectors --auto, run as a program on
// figures made from known data (tests/data/vectorpdf) and on pages written
// here.

#include "clirun.h"
#include "document.h"
#include "paintbox.h"
#include "rawpdf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

using ::testing::HasSubstr;

namespace {

TCliRun RunCli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

QString Fixture(const QString& Name)
{
    const char* Dir = std::getenv("CG_TEST_DATA");
    return QString(Dir ? Dir : "tests/data") + "/vectorpdf/" + Name;
}

QJsonObject ReadJson(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return QJsonDocument::fromJson(F.readAll()).object();
}

bool WriteFile(const QString& Path, const std::string& Bytes)
{
    QFile F(Path);
    return F.open(QIODevice::WriteOnly) && F.write(Bytes.data(), qint64(Bytes.size())) == qint64(Bytes.size());
}

// The CSV export's columns: one x and one y per series.
std::vector<std::vector<double>> ReadCsv(const QString& Path, std::vector<std::string>& Header)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    std::vector<std::vector<double>> Columns;
    int Line = 0;
    while (!F.atEnd()) {
        const QString L = QString::fromUtf8(F.readLine()).trimmed();
        const QStringList Cells = L.split(',');
        if (Line++ == 0) {
            for (const QString& C : Cells)
                Header.push_back(C.toStdString());
            Columns.resize(size_t(Cells.size()));
            continue;
        }
        if (Line == 2)
            continue; // x,y,...
        for (qsizetype i = 0; i < Cells.size() && size_t(i) < Columns.size(); ++i)
            if (!Cells[i].isEmpty())
                Columns[size_t(i)].push_back(Cells[i].toDouble());
    }
    return Columns;
}

TEST(CliVectors, ListsFramesTicksCurvesMarkersAndLegend)
{
    const TCliRun R = RunCli({ "vectors", Fixture("mpl_two_panels.pdf"), "--page", "1" });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    const QJsonArray Frames = O["frames"].toArray();
    ASSERT_EQ(Frames.size(), 2);
    const QJsonObject A = Frames[0].toObject(), B = Frames[1].toObject();
    EXPECT_EQ(A["x_axis"].toObject()["scale"].toString(), "linear");
    EXPECT_EQ(B["y_axis"].toObject()["scale"].toString(), "log10");
    const QJsonArray Curves = A["curves"].toArray();
    ASSERT_EQ(Curves.size(), 2);
    EXPECT_EQ(Curves[0].toObject()["name"].toString(), "Sine wave");
    EXPECT_EQ(Curves[0].toObject()["vertices"].toInt(), 141);
    EXPECT_EQ(Curves[1].toObject()["name"].toString(), "Damped cosine");
    EXPECT_EQ(Curves[1].toObject()["style"].toObject()["dash"].toArray().size(), 2); // dashed, one series
    EXPECT_EQ(A["legend"].toArray().size(), 2);
    const QJsonArray Markers = B["marker_sets"].toArray();
    ASSERT_EQ(Markers.size(), 1);
    EXPECT_EQ(Markers[0].toObject()["count"].toInt(), 17);
    EXPECT_EQ(Markers[0].toObject()["name"].toString(), "Markers 1");
}

// The first panel becomes the session's plot: calibrated from its ticks,
// its curves named from the legend, values as drawn.
TEST(CliVectors, NewSessionGivesTheFirstPanelsDataAsDrawn)
{
    QTemporaryDir Dir;
    const QString Session = Dir.filePath("fig.phs"), Csv = Dir.filePath("fig.csv");
    const TCliRun R = RunCli({ "new", Fixture("mpl_two_panels.pdf"), "--page", "1", "--dpi", "150", "--vectors", "--auto",
        "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err, HasSubstr("frame 2 (left 319.8 pt, top 10.8 pt) is left out"));
    const TCliRun E = RunCli({ "export", Session, Csv });
    ASSERT_EQ(E.Exit, 0) << E.Err;
    std::vector<std::string> Header;
    const std::vector<std::vector<double>> Columns = ReadCsv(Csv, Header);
    ASSERT_EQ(Columns.size(), 4u);
    EXPECT_EQ(Header[0], "Sine wave");
    EXPECT_EQ(Header[2], "Damped cosine");
    const QJsonArray Known = ReadJson(Fixture("mpl_two_panels.json"))["series"].toArray();
    // The panel's axes: x 0..7, y about -2.75..2.75.
    const double SpanX = 7, SpanY = 5.5;
    for (int s = 0; s < 2; ++s) {
        const QJsonArray X = Known[s].toObject()["x"].toArray(), Y = Known[s].toObject()["y"].toArray();
        ASSERT_EQ(Columns[size_t(2 * s)].size(), size_t(X.size())) << s;
        for (qsizetype i = 0; i < X.size(); ++i) {
            EXPECT_NEAR(Columns[size_t(2 * s)][size_t(i)], X[i].toDouble(), 1e-5 * SpanX) << s << " " << i;
            EXPECT_NEAR(Columns[size_t(2 * s + 1)][size_t(i)], Y[i].toDouble(), 1e-5 * SpanY) << s << " " << i;
        }
    }
    // Each series remembers the page and path it came from.
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile(Session.toStdString());
    ASSERT_EQ(Doc.Recipes.size(), 2u);
    EXPECT_EQ(Doc.Recipes[0].Mode, TRecipe::TMode::Vector);
    EXPECT_EQ(Doc.Recipes[0].Page, 1);
    EXPECT_GE(Doc.Recipes[0].Path, 0);
    EXPECT_EQ(Doc.PictureSize(), QSize(1200, 480)); // 8 x 3.2 inches at 150 dpi
}

TEST(CliVectors, AFrameWithoutReadableLabelsIsLeftUncalibrated)
{
    QTemporaryDir Dir;
    // A frame with ticks but no labels, and one curve.
    std::string Content = "0.5 w 40 20 m 260 20 l 260 190 l 40 190 l h S\n";
    for (int i = 0; i < 5; ++i)
        Content += std::to_string(40 + 50 * i) + " 190 m " + std::to_string(40 + 50 * i) + " 194 l S\n"
            + "36 " + std::to_string(190 - 40 * i) + " m 40 " + std::to_string(190 - 40 * i) + " l S\n";
    Content += "1 0 0 RG 1 w 50 150 m 100 100 l 150 120 l 200 60 l S\n";
    const QString Pdf = Dir.filePath("bare.pdf");
    ASSERT_TRUE(WriteFile(Pdf, RawPdf(Content)));
    const TCliRun R = RunCli({ "new", Pdf, "--vectors", "--auto", "--output", Dir.filePath("bare.phs") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err, HasSubstr("frame 1 (left 40.0 pt, top 20.0 pt) is left uncalibrated"));
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile(Dir.filePath("bare.phs").toStdString());
    EXPECT_FALSE(Doc.Input->IsComplete());
    ASSERT_EQ(Doc.Input->SeriesCount(), 1);
    EXPECT_EQ(Doc.Input->GetSeries(0)->Name, "Curve 1");
    ASSERT_EQ(Doc.Input->GetSeries(0)->Count(), 4);
    // 300 dpi: a page point is 300/72 pixels, a whole number a pixel's centre.
    EXPECT_NEAR(Doc.Input->GetSeries(0)->GetPoint(1).x, 100 * 300 / 72.0 - 0.5, 1e-9);
    EXPECT_NEAR(Doc.Input->GetSeries(0)->GetPoint(1).y, 100 * 300 / 72.0 - 0.5, 1e-9);
}

TEST(CliVectors, RefusesWhatHasNoDrawingOrIsNoPdf)
{
    QTemporaryDir Dir;
    // Text only: the session is made, without series, and the page says why.
    const QString Words = Dir.filePath("words.pdf");
    ASSERT_TRUE(WriteFile(Words, RawPdf("BT ET\n")));
    TCliRun R = RunCli({ "new", Words, "--vectors", "--output", Dir.filePath("w.phs") });
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err, HasSubstr("This page holds no vector drawing"));
    // Damaged: an error naming the file.
    const QString Bad = Dir.filePath("bad.pdf");
    ASSERT_TRUE(WriteFile(Bad, "%PDF-1.4\nnothing here\n"));
    R = RunCli({ "vectors", Bad });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("bad.pdf"));
    // A page the file does not have.
    R = RunCli({ "vectors", Words, "--page", "2" });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("there is no page 2"));
    R = RunCli({ "vectors", Words, "--page", "two" });
    EXPECT_EQ(R.Exit, 2);
    // The vector options need a PDF.
    const QString Png = Dir.filePath("p.png");
    QImage(10, 10, QImage::Format_RGB32).save(Png);
    R = RunCli({ "new", Png, "--vectors", "--output", Dir.filePath("p.phs") });
    EXPECT_EQ(R.Exit, 2);
    EXPECT_THAT(R.Err, HasSubstr("for PDF files only"));
    R = RunCli({ "new", Words, "--auto", "--origin", "1,2=0,0", "--output", Dir.filePath("p.phs") });
    EXPECT_EQ(R.Exit, 2);
}

} // namespace
