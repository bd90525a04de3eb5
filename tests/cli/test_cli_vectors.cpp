// curvegleaner-cli vectors and new --vectors --auto, run as a program on
// figures made from known data (tests/data/vectorpdf) and on pages written
// here.

#include "clirun.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "rawpdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
using ::testing::Not;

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
    return F.open(QIODevice::WriteOnly)
        && F.write(Bytes.data(), qint64(Bytes.size())) == qint64(Bytes.size());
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

// Each panel becomes a plot of the session: calibrated from its ticks, its
// curves named from the legend, values as drawn.
TEST(CliVectors, NewSessionGivesEachPanelsDataAsDrawn)
{
    QTemporaryDir Dir;
    const QString Session = Dir.filePath("fig.phs"), Json = Dir.filePath("fig.json");
    const TCliRun R = RunCli({ "new", Fixture("mpl_two_panels.pdf"), "--page", "1", "--dpi", "150",
        "--vectors", "--auto", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const TCliRun E = RunCli({ "export", Session, Json });
    ASSERT_EQ(E.Exit, 0) << E.Err;
    const QJsonArray Plots = ReadJson(Json)["plots"].toArray();
    ASSERT_EQ(Plots.size(), 2);
    EXPECT_EQ(Plots[0].toObject()["name"].toString(), "Plot 1");
    const QJsonArray Known = ReadJson(Fixture("mpl_two_panels.json"))["series"].toArray();
    // The panels' axes: x 0..7, y about -2.75..2.75; x 1..7, y 0.1..100 (log).
    for (int s = 0; s < 3; ++s) {
        const QJsonObject K = Known[s].toObject();
        const int Panel = K["panel"].toInt();
        const QJsonArray Series = Plots[Panel].toObject()["series"].toArray();
        const QJsonObject Got = Series[Panel == 0 ? s : 0].toObject();
        if (!K["name"].toString().isEmpty())
            EXPECT_EQ(Got["name"].toString(), K["name"].toString());
        const QJsonArray X = K["x"].toArray(), Y = K["y"].toArray(), V = Got["values"].toArray();
        ASSERT_EQ(V.size(), X.size()) << s;
        for (qsizetype i = 0; i < X.size(); ++i) {
            // Markers are in drawing order, which is the data's here.
            const double GX = V[i].toArray()[0].toDouble(), GY = V[i].toArray()[1].toDouble();
            EXPECT_NEAR(GX, X[i].toDouble(), 1e-5 * 7) << s << " " << i;
            if (Panel == 0)
                EXPECT_NEAR(GY, Y[i].toDouble(), 1e-5 * 5.5) << s << " " << i;
            else
                EXPECT_NEAR(std::log10(GY), std::log10(Y[i].toDouble()), 1e-5 * 3) << s << " " << i;
        }
    }
    // Each series remembers the page and path it came from.
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile(Session.toStdString());
    ASSERT_EQ(Doc.PlotCount(), 2);
    ASSERT_EQ(Doc.PlotRecipes(0).size(), 2u);
    EXPECT_EQ(Doc.PlotRecipes(0)[0].Mode, TRecipe::TMode::Vector);
    EXPECT_EQ(Doc.PlotRecipes(0)[0].Page, 1);
    EXPECT_GE(Doc.PlotRecipes(0)[0].Path, 0);
    ASSERT_EQ(Doc.PlotRecipes(1).size(), 1u);
    EXPECT_EQ(Doc.PlotInput(1).KindY, TAxisKind::Log10);
    EXPECT_EQ(Doc.PictureSize(), QSize(1200, 480)); // 8 x 3.2 inches at 150 dpi
    // The session names the page it was made from, for the window's Read
    // Vector Data, by the PDF's full path.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Doc.PdfFile)).isAbsolute()) << Doc.PdfFile;
    EXPECT_EQ(QFileInfo(QString::fromStdString(Doc.PdfFile)).canonicalFilePath(),
        QFileInfo(Fixture("mpl_two_panels.pdf")).canonicalFilePath());
    EXPECT_EQ(Doc.PdfPage, 1);
    EXPECT_EQ(Doc.PdfDpi, 150);
    EXPECT_TRUE(Doc.PictureIsPdfPage());
}

// Panels (a)-(d): four plots named from the titles above their frames
// ("Plot 4" for the one without), each with its own scale.
TEST(CliVectors, FourPanelsAreFourPlotsNamedByTheirTitles)
{
    QTemporaryDir Dir;
    const QString Session = Dir.filePath("four.phs"), Json = Dir.filePath("four.json");
    const TCliRun R
        = RunCli({ "new", Fixture("mpl_four_panels.pdf"), "--vectors", "--auto", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    ASSERT_EQ(RunCli({ "export", Session, Json }).Exit, 0);
    const QJsonArray Plots = ReadJson(Json)["plots"].toArray();
    ASSERT_EQ(Plots.size(), 4);
    const QJsonArray Titles = ReadJson(Fixture("mpl_four_panels.json"))["titles"].toArray();
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(Plots[p].toObject()["name"].toString(),
            Titles[p].toString().isEmpty() ? QString("Plot %1").arg(p + 1) : Titles[p].toString());
    // vectors shows each frame's title as found.
    const TCliRun Listed = RunCli({ "vectors", Fixture("mpl_four_panels.pdf") });
    ASSERT_EQ(Listed.Exit, 0) << Listed.Err;
    const QJsonArray Frames
        = QJsonDocument::fromJson(QByteArray::fromStdString(Listed.Out)).object()["frames"].toArray();
    ASSERT_EQ(Frames.size(), 4);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(Frames[p].toObject()["title"].toString(), Titles[p].toString()) << p;
    // Panel (c): a cubic from x = -40 to 40, its values exact to the page's precision.
    const QJsonObject K = ReadJson(Fixture("mpl_four_panels.json"))["series"].toArray()[3].toObject();
    ASSERT_EQ(K["panel"].toInt(), 2);
    const QJsonArray V = Plots[2].toObject()["series"].toArray()[0].toObject()["values"].toArray();
    const QJsonArray X = K["x"].toArray(), Y = K["y"].toArray();
    ASSERT_EQ(V.size(), X.size());
    for (qsizetype i = 0; i < X.size(); ++i) {
        EXPECT_NEAR(V[i].toArray()[0].toDouble(), X[i].toDouble(), 1e-6 * 80) << i;
        EXPECT_NEAR(V[i].toArray()[1].toDouble(), Y[i].toDouble(), 1e-6 * 128) << i;
    }
}

// A template made from one PDF figure applied to page 2 of another PDF
// ("FILE.pdf#2"): each plot finds its frame there, reads that frame's own
// axes, and takes its series again by colour, exact to the page's precision.
TEST(CliVectors, ApplyRepeatsVectorRecipesPerPlotOnAPdfPage)
{
    QTemporaryDir Dir;
    const QString Template = Dir.filePath("four.phs"), Out = Dir.filePath("out");
    ASSERT_EQ(
        RunCli({ "new", Fixture("mpl_four_panels.pdf"), "--vectors", "--auto", "--output", Template }).Exit,
        0);
    const TCliRun R = RunCli({ "apply", Template, Fixture("mpl_four_panels_pages.pdf") + "#2", "--outdir",
        Out, "--format", "json", "--sessions", "-j", "1" });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err, Not(HasSubstr("warning")));
    const QJsonArray Plots = ReadJson(Out + "/mpl_four_panels_pages-p2.json")["plots"].toArray();
    ASSERT_EQ(Plots.size(), 4);
    const QJsonArray Known = ReadJson(Fixture("mpl_four_panels_pages.json"))["series"].toArray();
    std::vector<int> Taken(4, 0);
    for (const QJsonValue& KV : Known) {
        const QJsonObject K = KV.toObject();
        const int Panel = K["panel"].toInt();
        const QJsonArray Series = Plots[Panel].toObject()["series"].toArray();
        ASSERT_LT(Taken[size_t(Panel)], Series.size()) << Panel;
        const QJsonArray V = Series[Taken[size_t(Panel)]++].toObject()["values"].toArray();
        const QJsonArray X = K["x"].toArray(), Y = K["y"].toArray();
        ASSERT_EQ(V.size(), X.size()) << Panel;
        // Every known point has a point read at it, to a millionth of its size.
        for (qsizetype i = 0; i < X.size(); ++i) {
            double Best = 1e300;
            for (const QJsonValue& P : V) {
                const double DX = std::fabs(P.toArray()[0].toDouble() - X[i].toDouble())
                    / (std::fabs(X[i].toDouble()) + 1);
                const double DY = std::fabs(P.toArray()[1].toDouble() - Y[i].toDouble())
                    / (std::fabs(Y[i].toDouble()) + 1);
                Best = std::min(Best, std::max(DX, DY));
            }
            EXPECT_LE(Best, 1e-6) << "panel " << Panel << " point " << i;
        }
    }
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(Plots[p].toObject()["series"].toArray().size(), Taken[size_t(p)]) << p;
    // The session holds the page rendered as its picture.
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile((Out + "/mpl_four_panels_pages-p2.phs").toStdString());
    EXPECT_EQ(Doc.PictureName, "mpl_four_panels_pages-p2.png");
    EXPECT_EQ(Doc.PlotCount(), 4);
    // ...and names that page, as loading it in the window does, so Read
    // Vector Data works on it: the PDF by its full path, the page, and the
    // resolution it was drawn at (the template's picture is 2400 pixels
    // wide, the page 8 inches: 300 dpi).
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Doc.PdfFile)).isAbsolute()) << Doc.PdfFile;
    EXPECT_EQ(QFileInfo(QString::fromStdString(Doc.PdfFile)).canonicalFilePath(),
        QFileInfo(Fixture("mpl_four_panels_pages.pdf")).canonicalFilePath());
    EXPECT_EQ(Doc.PdfPage, 2);
    EXPECT_EQ(Doc.PdfDpi, 300);
    EXPECT_EQ(Doc.Picture.Width(), 2400);
    EXPECT_TRUE(Doc.PictureIsPdfPage());

    // A page the file does not have is that picture's error.
    const TCliRun Missing
        = RunCli({ "apply", Template, Fixture("mpl_four_panels_pages.pdf") + "#3", "--outdir", Out });
    EXPECT_EQ(Missing.Exit, 1);
    EXPECT_THAT(Missing.Err, HasSubstr("there is no page 3"));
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
    EXPECT_THAT(R.Err, HasSubstr("(plot \"Plot 1\")"));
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
