/*
 * Runs the batch command-line tool as a child process and checks its info, export and new
 * commands, how it treats wrong command lines, and how it handles damaged sessions and pictures.
 * Each test builds a session in process with TDocument and saves it into a temporary folder,
 * either in the fixture's SetUp or in the test itself. WriteStreams writes a session stream by
 * stream when it must hold contents the document would never save. The tool then runs on the file
 * through RunCli, and its exit code, stderr and stdout are compared with what the in-process
 * document, exporter or QJsonDocument gives for the same file. Locale guards set how the test
 * writes numbers, and RunCli sets the locale the tool reads under, so the two can be crossed.
 */
#include "core/dataexport.h"
#include "core/datainput.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "document/storage.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "clirun.h"
#include "hostilepictures.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using TRun = TCliRun;

// Runs the batch tool under the given locale, with no display.
TRun RunCli(const QStringList& Args, const QString& Locale = "C.UTF-8")
{
    // Tests that give no locale run the tool under C.UTF-8; the info, new and export tests pass
    // de_DE.UTF-8 to check numbers under a decimal comma.
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args, Locale);
}

// Reads a whole file for byte comparisons. A file that cannot be opened records a test failure
// that names its path, then gives an empty array, so a comparison after it fails as well instead
// of crashing.
QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    return F.readAll();
}

// Each test gets its own temporary folder, which is removed with the fixture. Session holds the
// path of the session that SetUp saves there.
struct TCliFixture : ::testing::Test
{
    QTemporaryDir Dir;
    QString Session;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    // A session with a picture, a complete calibration whose axes are not
    // square (so the checks report something), and three series.
    void SetUp() override
    {
        // Holds the decimal-point locale while the document is built and saved, so the fixture's
        // session is written the same way on every machine.
        TLocaleGuard L(PointLocale());
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        // The picture is a plain 120 x 90 PNG encoded in memory and loaded from bytes, so the
        // session carries the picture itself and info can report its size.
        QImage Img(120, 90, QImage::Format_RGB32);
        Img.fill(qRgb(200, 220, 240));
        QByteArray Png;
        QBuffer Buf(&Png);
        Buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Img.save(&Buf, "PNG"));
        TPicture Pic;
        Pic.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "chart.png");
        Doc.SetPicture(Pic, "chart.png", true);
        // Labels with a quote, a backslash and non-ASCII bytes, which info and export must escape
        // and carry unchanged.
        Doc.Input->SetXLabel("t \"s\"");
        Doc.Input->SetYLabel("U \xC2\xB0 \\ V");
        // Origin (10,80) and X point (110,78): the X axis drops 2 pixels over 100. The Y point
        // (20,5) leans 10 pixels to the right. So the axes are not at right angles, and Update has
        // checks to report.
        Doc.Input->SetOrigin({ 10, 80 });
        Doc.Input->SetPointX({ 110, 78 });
        Doc.Input->SetPointY({ 20, 5 });
        Doc.Input->SetScaleX(0.1);
        // A third has no exact decimal form, so tests compare scaleY with what the document reads
        // back, never with a literal.
        Doc.Input->SetScaleY(1.0 / 3.0);
        // Three series: one whose name holds an equals sign, one whose name holds non-ASCII bytes
        // and a tab, and one with no points. Together they cover name quoting and an empty series.
        TDataSet* S = Doc.Input->AddSeries();
        S->SetName("first=1");
        S->Points = { { 10, 80 }, { 33, 41 }, { 109, 7 } };
        S = Doc.Input->AddSeries();
        S->SetName("Temp\xC3\xA9rature\ttab");
        S->Points = { { -5, 1000 } };
        Doc.Input->AddSeries()->SetName("empty");
        Session = PathOf("session.phs");
        Doc.SaveToFile(Session.toStdString());
    }
};

// ---------------------------------------------------------------------------
// info

TEST_F(TCliFixture, InfoPrintsTheSessionAsJson)
{
    // A complete session with its picture: info writes only JSON to stdout and nothing to stderr.
    const TRun R = RunCli({ "info", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    QJsonParseError Error;
    const QJsonDocument J = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out), &Error);
    // On a parse failure the raw output is printed after the parser's message.
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString() << "\n" << R.Out;
    ASSERT_TRUE(J.isObject());
    const QJsonObject O = J.object();

    // What the document itself says about the same file.
    TLocaleGuard L(PointLocale());
    TScriptedPrompter P;
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile(Session.toStdString());
    std::vector<std::pair<TMsgKind, std::string>> Reports;
    // Collects each check message that Update reports, with its kind and in order, to compare
    // later with the checks array info printed.
    Doc.Input->OnReport = [&](TObject*, const std::string& T, TMsgKind K, TMsgButtons, TModalResult&) {
        Reports.push_back({ K, T });
    };
    Doc.Input->Update();
    const TDataInput& In = *Doc.Input;

    EXPECT_EQ(O["pictureName"].toString(), "chart.png");
    EXPECT_EQ(O["width"].toInt(), 120);
    EXPECT_EQ(O["height"].toInt(), 90);
    EXPECT_EQ(O["hasPicture"].toBool(), true);
    EXPECT_EQ(O["pictureWidth"].toInt(), 120);
    EXPECT_EQ(O["pictureHeight"].toInt(), 90);
    EXPECT_EQ(O["xLabel"].toString(), "t \"s\"");
    EXPECT_EQ(O["yLabel"].toString(), QString::fromUtf8("U \xC2\xB0 \\ V"));
    EXPECT_EQ(O["origin"].toArray(), (QJsonArray { 10, 80 }));
    EXPECT_EQ(O["pointX"].toArray(), (QJsonArray { 110, 78 }));
    EXPECT_EQ(O["pointY"].toArray(), (QJsonArray { 20, 5 }));
    // scaleX is compared with the literal 0.1 and scaleY with the document's own value. Both must
    // pass unchanged through the session text and the JSON text.
    EXPECT_EQ(O["scaleX"].toDouble(), 0.1);
    EXPECT_EQ(O["scaleY"].toDouble(), In.ScaleY);
    EXPECT_EQ(O["complete"].toBool(), true);
    EXPECT_EQ(O["alpha"].toDouble(), In.Alpha);
    EXPECT_EQ(O["discrepancy"].toDouble(), In.Discrepancy);
    EXPECT_EQ(O["factorX"].toDouble(), In.FactorX);
    EXPECT_EQ(O["factorY"].toDouble(), In.FactorY);
    // The ratio must be finite here. An unset ratio is printed as null, as
    // InfoGivesNullForWhatIsNotSet shows, and null read as a double gives 0.
    ASSERT_TRUE(std::isfinite(In.AxisRatio()));
    EXPECT_EQ(O["axisRatio"].toDouble(), In.AxisRatio());

    // The skewed axes from SetUp must give at least one report; otherwise the loop below would
    // check nothing.
    ASSERT_FALSE(Reports.empty());
    const QJsonArray Checks = O["checks"].toArray();
    ASSERT_EQ(size_t(Checks.size()), Reports.size());
    for (size_t i = 0; i < Reports.size(); ++i) {
        const QJsonObject C = Checks[qsizetype(i)].toObject();
        // Every kind other than Error must appear as "warning".
        EXPECT_EQ(C["kind"].toString(), Reports[i].first == TMsgKind::Error ? "error" : "warning");
        EXPECT_EQ(C["text"].toString().toStdString(), Reports[i].second);
    }

    const QJsonArray Series = O["series"].toArray();
    ASSERT_EQ(Series.size(), In.SeriesCount());
    for (int i = 0; i < In.SeriesCount(); ++i) {
        SCOPED_TRACE(i);
        const TDataSet& S = *In.GetSeries(i);
        const QJsonObject JS = Series[i].toObject();
        EXPECT_EQ(JS["name"].toString().toStdString(), S.Name);
        const QJsonArray Points = JS["points"].toArray();
        const QJsonArray Values = JS["values"].toArray();
        ASSERT_EQ(Points.size(), S.Count());
        ASSERT_EQ(Values.size(), S.Count());
        for (int k = 0; k < S.Count(); ++k) {
            EXPECT_EQ(Points[k].toArray(), (QJsonArray { S.Points[size_t(k)].x, S.Points[size_t(k)].y }));
            // Each value is what the document computes from the stored point, so info must use the
            // same mapping as the document.
            const TValuePoint V = In.PixelToValue(S.Points[size_t(k)]);
            // Full precision: the text reads back as the very same double.
            EXPECT_EQ(Values[k].toArray()[0].toDouble(), V.x);
            EXPECT_EQ(Values[k].toArray()[1].toDouble(), V.y);
        }
    }
}

// info writes its series a piece at a time; the text is still exactly
// QJsonDocument's: read back and written again by it, nothing changes. Odd
// names, fractional positions, values that are no number, a series longer
// than the writer takes at a time, one of no points, and none at all.
TEST_F(TCliFixture, InfoTextIsQJsonDocumentsOwn)
{
    TLocaleGuard L(PointLocale());
    // Runs once with three series and once with none, so an empty series array must also come out
    // exactly as QJsonDocument writes it.
    for (const bool WithSeries : { true, false }) {
        SCOPED_TRACE(WithSeries);
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        // An X label with quotes, a backslash and a control byte, all of which the JSON text must
        // escape.
        Doc.Input->SetXLabel("\"x\" \\ \x01");
        // A fractional origin, which must be written as a number with a fraction and not rounded.
        Doc.Input->SetOrigin({ 10.25, 80.5 });
        Doc.Input->SetPointX({ 110, 78 });
        Doc.Input->SetPointY({ 20, 5 });
        Doc.Input->SetScaleX(1.0 / 7.0);
        Doc.Input->SetScaleY(0); // values that are no number
        if (WithSeries) {
            TDataSet* S = Doc.Input->AddSeries();
            // A series name with quotes, a control byte, a tab and multi-byte characters.
            S->SetName("\"quoted\" \x1f\t \xE6\xB8\xA9\xE5\xBA\xA6 \xF0\x9F\x93\x88");
            // 9000 points whose positions step by a quarter and a third of a pixel, so most of
            // them are fractional.
            for (int k = 0; k < 9000; ++k)
                S->Points.push_back({ k / 4.0, 1000 - k / 3.0 });
            // One named series with no points and one unnamed series with a single point.
            Doc.Input->AddSeries()->SetName("empty");
            Doc.Input->AddSeries()->Points = { { 1, 2 } };
        }
        const QString File = PathOf("odd.phs");
        Doc.SaveToFile(File.toStdString());

        // A session without a picture: one warning, then the JSON.
        const TRun R = RunCli({ "--keep-going", "info", File });
        // The session has no picture; --keep-going turns that problem into a warning, so the exit
        // code is 0.
        ASSERT_EQ(R.Exit, 0) << R.Err;
        QJsonParseError Error;
        const QJsonDocument J = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out), &Error);
        ASSERT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString();
        EXPECT_EQ(J.object()["series"].toArray().size(), WithSeries ? 3 : 0);
        // The output must equal QJsonDocument's own indented text byte for byte. Only the first
        // 2000 characters are printed on failure, because the output is long.
        EXPECT_TRUE(R.Out == J.toJson(QJsonDocument::Indented).toStdString()) << R.Out.substr(0, 2000);
    }
}

// A styled series says how it is marked (its colour as drawn: its own, or
// the palette's of its place); an unstyled one says nothing of it, as before.
TEST_F(TCliFixture, InfoNamesTheMarkerOfStyledSeries)
{
    TLocaleGuard L(PointLocale());
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.Input->SetOrigin({ 10, 80 });
    TDataSet* S = Doc.Input->AddSeries();
    S->SetName("plain");
    S->Points = { { 1, 2 } };
    S = Doc.Input->AddSeries();
    S->SetName("circles");
    // The second series sets shape, size, width and its own colour; info must give exactly these
    // values, with the colour written as #rrggbb.
    S->Style.Shape = TMarkShape::Circle;
    S->Style.Size = 11;
    S->Style.Width = 3;
    S->Style.HasColor = true;
    S->Style.Color = RGBColor(0x12, 0xab, 0xef);
    S = Doc.Input->AddSeries();
    S->SetName("bigger");
    // The third series sets only a size; its shape, width and colour come from the defaults and
    // from the palette, as the expectation below shows.
    S->Style.Size = 9;
    const QString File = PathOf("styled.phs");
    Doc.SaveToFile(File.toStdString());

    const TRun R = RunCli({ "--keep-going", "info", File });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonDocument J = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out));
    const QJsonArray Series = J.object()["series"].toArray();
    ASSERT_EQ(Series.size(), 3);
    // The first series has no style, so its object must have no marker key at all.
    EXPECT_FALSE(Series[0].toObject().contains("marker"));
    EXPECT_EQ(Series[1].toObject()["marker"].toObject(),
        (QJsonObject { { "shape", "circle" }, { "size", 11 }, { "width", 3 }, { "color", "#12abef" } }));
    // The third series is drawn in the palette's third colour, green.
    EXPECT_EQ(Series[2].toObject()["marker"].toObject(),
        (QJsonObject { { "shape", "plus" }, { "size", 9 }, { "width", 1 }, { "color", "#00c000" } }));
    // Still QJsonDocument's own text.
    EXPECT_TRUE(R.Out == J.toJson(QJsonDocument::Indented).toStdString()) << R.Out;
}

TEST_F(TCliFixture, InfoGivesNullForWhatIsNotSet)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    // The session has only a picture name with no picture bytes, an origin and a Y scale. Every
    // other calibration field must come out as null, not as a number.
    Doc.PictureName = "gone.png";
    Doc.Input->SetOrigin({ 5, 5 });
    Doc.Input->SetScaleY(2);
    const QString File = PathOf("bare.phs");
    Doc.SaveToFile(File.toStdString());

    const TRun R = RunCli({ "info", File });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    // toBool(true) makes a missing key read as true, so this check passes only if the key is
    // present and false. The check on complete works the same way.
    EXPECT_EQ(O["hasPicture"].toBool(true), false);
    EXPECT_TRUE(O["pictureWidth"].isNull());
    EXPECT_TRUE(O["pictureHeight"].isNull());
    EXPECT_EQ(O["origin"].toArray(), (QJsonArray { 5, 5 }));
    EXPECT_TRUE(O["pointX"].isNull());
    EXPECT_TRUE(O["pointY"].isNull());
    EXPECT_TRUE(O["scaleX"].isNull());
    EXPECT_EQ(O["scaleY"].toDouble(), 2.0);
    EXPECT_EQ(O["complete"].toBool(true), false);
    EXPECT_TRUE(O["axisRatio"].isNull());
    // factorX has a value even when there is no calibration to take it from.
    EXPECT_EQ(O["factorX"].toDouble(), 1.0);
    EXPECT_EQ(O["checks"].toArray(), QJsonArray());
    EXPECT_EQ(O["series"].toArray(), QJsonArray());
    EXPECT_EQ(O["width"].toInt(), 640);
}

TEST_F(TCliFixture, InfoShowsTheCalibrationValuesKindsAndMapping)
{
    // Defaults for a session without the keys.
    TRun R = RunCli({ "info", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    EXPECT_EQ(O["originValueX"].toDouble(-1), 0.0);
    EXPECT_EQ(O["originValueY"].toDouble(-1), 0.0);
    EXPECT_EQ(O["scaleKindX"].toString(), "Linear");
    EXPECT_EQ(O["scaleKindY"].toString(), "Linear");
    // A session without a mapping key reads as Turned. Sessions made by new default to Affine, as
    // NewMapsAlongTheClickedAxesByDefault shows.
    EXPECT_EQ(O["mapping"].toString(), "Turned");

    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.PictureName = "p.png";
    Doc.Input->SetOrigin({ 10, 110 });
    Doc.Input->SetPointX({ 310, 110 });
    Doc.Input->SetPointY({ 10, 10 });
    // On the log X axis the origin stands for 1; on Y it stands for 1990.
    Doc.Input->SetOriginValues(1, 1990);
    Doc.Input->SetScaleX(1000); // 3 decades over 300 px
    Doc.Input->SetScaleY(2010); // 20 years over 100 px
    Doc.Input->SetAxisKinds(TAxisKind::Log10, TAxisKind::Linear);
    Doc.Input->SetMapping(TMapping::Affine);
    Doc.Input->AddSeries()->Points = { { 210, 60 } };
    const QString File = PathOf("calibrated.phs");
    Doc.SaveToFile(File.toStdString());
    // The session is read back under a decimal-comma locale, so the values must not depend on the
    // reader's locale.
    R = RunCli({ "info", File }, "de_DE.UTF-8");
    ASSERT_EQ(R.Exit, 0) << R.Err;
    O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    EXPECT_EQ(O["originValueX"].toDouble(), 1.0);
    EXPECT_EQ(O["originValueY"].toDouble(), 1990.0);
    EXPECT_EQ(O["scaleKindX"].toString(), "Log10");
    EXPECT_EQ(O["scaleKindY"].toString(), "Linear");
    EXPECT_EQ(O["mapping"].toString(), "Affine");
    // (210, 60): two thirds of the X axis is 10^2, half of the Y axis 2000.
    const QJsonArray V = O["series"].toArray()[0].toObject()["values"].toArray()[0].toArray();
    EXPECT_NEAR(V[0].toDouble(), 100, 1e-12);
    EXPECT_NEAR(V[1].toDouble(), 2000, 1e-12);
    // X covers 3 decades over 300 px, which is 0.01 per px; Y covers 20 over 100 px, which is 0.2
    // per px. The ratio checked is 0.01 / 0.2 = 0.05.
    EXPECT_NEAR(O["axisRatio"].toDouble(), 0.01 / 0.2, 1e-15);
}

// A session's numbers read the same whatever the reader's locale: written
// with a decimal point, read under a decimal comma, and the other way round.
TEST_F(TCliFixture, InfoReadsTheSameNumbersUnderEveryLocale)
{
    // Tries every pair of locales: the session is saved under a point or a comma locale, then read
    // by the tool under C.UTF-8 and under de_DE.UTF-8.
    for (bool WriteComma : { false, true }) {
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.PictureName = "p.png";
        {
            // The braces end the guard before the reads, so only the save runs under the writer's
            // locale.
            TLocaleGuard L(WriteComma ? CommaLocale() : PointLocale());
            Doc.Input->SetScaleX(10.5);
            Doc.Input->SetScaleY(-0.25);
            Doc.SaveToFile(PathOf("locale.phs").toStdString());
        }
        for (const char* Reader : { "C.UTF-8", "de_DE.UTF-8" }) {
            const TRun R = RunCli({ "info", PathOf("locale.phs") }, Reader);
            ASSERT_EQ(R.Exit, 0) << R.Err;
            const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
            EXPECT_EQ(O["scaleX"].toDouble(), 10.5) << WriteComma << " " << Reader;
            EXPECT_EQ(O["scaleY"].toDouble(), -0.25) << WriteComma << " " << Reader;
        }
    }
}

TEST_F(TCliFixture, InfoReportsAnAxisErrorAsAnErrorCheck)
{
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.PictureName = "p.png";
    // Origin (10,10) and X point (10,50) have the same x, so the X axis does not advance along x.
    // info must report this as its only check, of kind error, with TextDeltaXZero's text.
    Doc.Input->SetOrigin({ 10, 10 });
    Doc.Input->SetPointX({ 10, 50 });
    Doc.Input->SetPointY({ 0, 0 });
    Doc.Input->SetScaleX(1);
    Doc.Input->SetScaleY(1);
    const QString File = PathOf("deltax.phs");
    Doc.SaveToFile(File.toStdString());

    const TRun R = RunCli({ "info", File });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    const QJsonArray Checks = O["checks"].toArray();
    ASSERT_EQ(Checks.size(), 1);
    EXPECT_EQ(Checks[0].toObject()["kind"].toString(), "error");
    EXPECT_EQ(Checks[0].toObject()["text"].toString().toStdString(), TextDeltaXZero);
}

// ---------------------------------------------------------------------------
// export

struct TExportCase
{
    QStringList Tail; // after "export SESSION"
    QString Output;
    // Writes, with the in-process exporter, the file the tool should produce for the same case.
    std::function<void(const TDataExport&, const std::string&)> Expected;
};

TEST_F(TCliFixture, ExportWritesWhatTheExporterWrites)
{
    using W = std::function<void(const TDataExport&, const std::string&)>;
    // Each writer calls the in-process exporter in the way the tool should for that format.
    const W Csv = [](const TDataExport& E, const std::string& F) { E.SaveToCsv(F); };
    const W Txt = [](const TDataExport& E, const std::string& F) { E.SaveToTxt(F); };
    const W Html = [](const TDataExport& E, const std::string& F) { E.SaveToHtml(F); };
    const W MatLab = [](const TDataExport& E, const std::string& F) { E.SaveToMatLab(F); };
    const W Json = [](const TDataExport& E, const std::string& F) { E.SaveAs(TExportFormat::Json, F); };
    // The extension picks the format whatever its case. --format, given as a separate word or with
    // =, in any case, overrides the extension or stands in for a missing one.
    const std::vector<TExportCase> Cases {
        { { "data.csv" }, "data.csv", Csv },
        { { "data.txt" }, "data.txt", Txt },
        { { "data.html" }, "data.html", Html },
        { { "data.m" }, "data.m", MatLab },
        { { "DATA.CSV" }, "DATA.CSV", Csv },
        { { "plot.HTML" }, "plot.HTML", Html },
        { { "table.dat", "--format", "txt" }, "table.dat", Txt },
        { { "--format=m", "script.csv" }, "script.csv", MatLab },
        { { "noext", "--format", "HTML" }, "noext", Html },
        { { "data.json" }, "data.json", Json },
        { { "script.txt", "--format", "JSON" }, "script.txt", Json },
    };
    std::map<std::string, QByteArray> TextByLocale;
    // Each case runs under both locales. The in-process export runs under the same locale as the
    // tool, so both write their numbers alike.
    for (const char* Locale : { "C.UTF-8", "de_DE.UTF-8" }) {
        const bool Comma = std::string(Locale) == "de_DE.UTF-8";
        TLocaleGuard L(Comma ? CommaLocale() : PointLocale());
        TScriptedPrompter P;
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(Session.toStdString());
        const TDataExport Export(*Doc.Input);
        for (const TExportCase& C : Cases) {
            SCOPED_TRACE(Locale + (" " + C.Tail.join(' ').toStdString()));
            const QString Out = PathOf(C.Output);
            QStringList Args { "export", Session };
            for (const QString& A : C.Tail)
                Args << (A == C.Output ? Out : A);
            const TRun R = RunCli(Args, Locale);
            ASSERT_EQ(R.Exit, 0) << R.Err;
            EXPECT_EQ(R.Err, "");
            EXPECT_EQ(R.Out, "");
            QTemporaryDir Other;
            // The expected file gets the same name in another temporary folder, so the two files
            // differ only in their folder.
            const QString Want = Other.filePath(C.Output);
            C.Expected(Export, Want.toStdString());
            const QByteArray Got = FileBytes(Out);
            EXPECT_EQ(Got, FileBytes(Want));
            // The txt output of each locale is kept so the two can be compared after the loop.
            if (C.Output == "data.txt")
                TextByLocale[Locale] = Got;
            // The output is removed so that the next case or locale cannot pass on a file left by
            // this one.
            QFile::remove(Out);
        }
    }
    // The numbers follow the locale the tool runs under.
    const QByteArray Point = TextByLocale["C.UTF-8"], Comma = TextByLocale["de_DE.UTF-8"];
    EXPECT_NE(Point, Comma);
    // A digit, a comma and a digit mark a decimal comma, which only the de_DE.UTF-8 run may write.
    const QRegularExpression DecimalComma("\\d,\\d");
    EXPECT_FALSE(QString::fromUtf8(Point).contains(DecimalComma));
    EXPECT_TRUE(QString::fromUtf8(Comma).contains(DecimalComma));
}

// The JSON of export is for scripts: QJsonDocument and Python's json module
// both read back every name, pixel and value the session holds.
TEST_F(TCliFixture, ExportJsonReadsBackInQtAndInPython)
{
    const QString Out = PathOf("data.json");
    // The format here comes from the .json extension alone.
    const TRun R = RunCli({ "export", Session, Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");

    TLocaleGuard L(PointLocale());
    TScriptedPrompter P;
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile(Session.toStdString());
    Doc.Input->Update();
    const TDataInput& In = *Doc.Input;

    QJsonParseError Error;
    const QJsonObject O = QJsonDocument::fromJson(FileBytes(Out), &Error).object();
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString();
    EXPECT_EQ(O["xLabel"].toString(), "t \"s\"");
    EXPECT_EQ(O["yLabel"].toString(), QString::fromUtf8("U \xC2\xB0 \\ V"));
    const QJsonArray Series = O["series"].toArray();
    ASSERT_EQ(Series.size(), In.SeriesCount());
    // What Python reads: one line per point, "name|px|py|vx|vy", numbers as repr.
    std::string Want;
    for (int i = 0; i < In.SeriesCount(); ++i) {
        const TDataSet& S = *In.GetSeries(i);
        const QJsonObject JS = Series[i].toObject();
        EXPECT_EQ(JS["name"].toString().toStdString(), S.Name);
        ASSERT_EQ(JS["pixels"].toArray().size(), S.Count());
        for (int k = 0; k < S.Count(); ++k) {
            // Pixels are written as whole pixels, and each value is computed from the rounded
            // pixel, not from the stored point.
            const TPoint Px = RoundPoint(S.Points[size_t(k)]);
            const TValuePoint V = In.PixelToValue(Px);
            EXPECT_EQ(JS["pixels"].toArray()[k].toArray(), (QJsonArray { Px.x, Px.y }));
            EXPECT_EQ(JS["values"].toArray()[k].toArray()[0].toDouble(), V.x);
            EXPECT_EQ(JS["values"].toArray()[k].toArray()[1].toDouble(), V.y);
            // %.17g prints enough digits for any double to read back as the same value, so the
            // Python line and the C++ line match only if the JSON carried the full value.
            char Line[200];
            // + 0.0: JSON writes a zero without its sign.
            std::snprintf(Line, sizeof Line, "%d|%d|%.17g|%.17g\n", Px.x, Px.y, V.x + 0.0, V.y + 0.0);
            Want += S.Name + "|" + Line;
        }
    }

    QProcess Py;
    // Python reads the file as UTF-8 and writes bytes, so names with non-ASCII bytes come out as
    // UTF-8 in both texts.
    Py.start("/usr/bin/python3",
        { "-c",
            "import json,sys\n"
            "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
            "for s in d['series']:\n"
            "  for p,v in zip(s['pixels'],s['values']):\n"
            "    "
            "sys.stdout.buffer.write(('%s|%d|%d|%.17g|%.17g\\n'%(s['name'],p[0],p[1],v[0],v[1])).encode())\n",
            Out });
    // Python has 60 seconds to start and finish.
    ASSERT_TRUE(Py.waitForFinished(60000));
    EXPECT_EQ(Py.exitCode(), 0) << Py.readAllStandardError().toStdString();
    EXPECT_EQ(Py.readAllStandardOutput().toStdString(), Want);
}

TEST_F(TCliFixture, ExportThatCannotWriteIsAnError)
{
    // The folder does not exist, so the write fails; the result is exit 1 with an error line, not
    // a usage error.
    const TRun R = RunCli({ "export", Session, PathOf("no/such/folder/x.csv") });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, StartsWith("error: "));
}

// ---------------------------------------------------------------------------
// new

// A session made from numbers gives the same numbers back through info.
TEST_F(TCliFixture, NewThenInfoGivesTheCalibrationBack)
{
    QImage Img(300, 200, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const QString Picture = PathOf("scan 1.png");
    ASSERT_TRUE(Img.save(Picture));
    const QString Out = PathOf("made.phs");
    // Runs under de_DE.UTF-8 with numbers such as 1e3 and 2.5e1 in decimal-point form, so the
    // option numbers are read the same whatever the locale.
    const TRun R = RunCli(
        { "new", Picture, "--origin", "20,180=1,-5", "--x-point", "280,180=1e3", "--y-point", "20,20=2.5e1",
            "--log-x", "--affine", "--xlabel", "f / Hz", "--ylabel", "G \xC2\xB0", "--output", Out },
        "de_DE.UTF-8");
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const TRun I = RunCli({ "info", Out });
    ASSERT_EQ(I.Exit, 0) << I.Err;
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(I.Out)).object();
    // Only the picture's file name is kept, with the space in it, and not its folder.
    EXPECT_EQ(O["pictureName"].toString(), "scan 1.png");
    EXPECT_EQ(O["pictureWidth"].toInt(), 300);
    EXPECT_EQ(O["pictureHeight"].toInt(), 200);
    EXPECT_EQ(O["width"].toInt(), 300);
    EXPECT_EQ(O["origin"].toArray(), (QJsonArray { 20, 180 }));
    EXPECT_EQ(O["pointX"].toArray(), (QJsonArray { 280, 180 }));
    EXPECT_EQ(O["pointY"].toArray(), (QJsonArray { 20, 20 }));
    // The values after = come back as origin values and scales: 1e3 at the X point becomes scaleX
    // 1000, and 2.5e1 at the Y point becomes scaleY 25.
    EXPECT_EQ(O["originValueX"].toDouble(), 1.0);
    EXPECT_EQ(O["originValueY"].toDouble(), -5.0);
    EXPECT_EQ(O["scaleX"].toDouble(), 1000.0);
    EXPECT_EQ(O["scaleY"].toDouble(), 25.0);
    EXPECT_EQ(O["scaleKindX"].toString(), "Log10");
    EXPECT_EQ(O["scaleKindY"].toString(), "Linear");
    EXPECT_EQ(O["mapping"].toString(), "Affine");
    EXPECT_EQ(O["xLabel"].toString(), "f / Hz");
    EXPECT_EQ(O["yLabel"].toString(), QString::fromUtf8("G \xC2\xB0"));
    EXPECT_EQ(O["complete"].toBool(), true);
}

// A new calibration maps exactly unless told otherwise; the right-angled
// mapping is still to be had, and a session says which it has.
TEST_F(TCliFixture, NewMapsAlongTheClickedAxesByDefault)
{
    QImage Img(300, 200, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const QString Picture = PathOf("scan.png");
    ASSERT_TRUE(Img.save(Picture));
    const QStringList Calibration { "--origin", "20,180=0,0", "--x-point", "280,180=10", "--y-point",
        "40,20=5" };
    const struct
    {
        QStringList Extra;
        const char* Mapping;
    } Cases[] = { { {}, "Affine" }, { { "--affine" }, "Affine" }, { { "--right-angled" }, "Turned" } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Mapping);
        // Every case writes to the same path, so each run replaces the last one's session before
        // info reads it.
        const QString Out = PathOf("made.phs");
        const TRun R = RunCli(
            QStringList { "new", Picture } + Calibration + C.Extra + QStringList { "--output", Out });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        const TRun I = RunCli({ "info", Out });
        ASSERT_EQ(I.Exit, 0) << I.Err;
        const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(I.Out)).object();
        EXPECT_EQ(O["mapping"].toString(), C.Mapping);
    }
    const TRun Both = RunCli(QStringList { "new", Picture } + Calibration
        + QStringList { "--affine", "--right-angled", "--output", PathOf("x.phs") });
    // Both mapping options together are a usage error: exit 2.
    EXPECT_EQ(Both.Exit, 2);
    EXPECT_THAT(Both.Err, HasSubstr("exclude each other"));
}

TEST_F(TCliFixture, NewRefusesWhatItCannotMakeASessionOf)
{
    QImage Img(50, 40, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const QString Picture = PathOf("p.png");
    ASSERT_TRUE(Img.save(Picture));
    const QString Out = PathOf("x.phs");
    // A complete, valid calibration plus the output path, to which single cases add one problem.
    const QStringList Full { "--origin", "0,40=0,0", "--x-point", "50,40=1", "--y-point", "0,0=1", "--output",
        Out };
    struct TCase
    {
        QStringList Args;
        int Exit;
        std::string Err;
    };
    // Missing or malformed options are usage errors with exit 2. Arguments that parse but cannot
    // make a session give exit 1: a --log-y calibration whose Y values include 0, and a picture
    // that does not exist.
    const std::vector<TCase> Cases {
        { { "new", Picture, "--x-point", "50,40=1", "--y-point", "0,0=1", "--output", Out }, 2,
            "curvegleaner-cli: new: missing --origin X,Y=VX,VY\n" },
        { { "new", Picture, "--origin", "0,40", "--x-point", "50,40=1", "--y-point", "0,0=1", "--output",
              Out },
            2, "curvegleaner-cli: new: --origin \"0,40\" is not X,Y=VX,VY\n" },
        { { "new", Picture, "--origin", "0,40=0,0", "--x-point", "50;40=1", "--y-point", "0,0=1", "--output",
              Out },
            2, "curvegleaner-cli: new: --x-point \"50;40=1\" is not X,Y=VX\n" },
        { { "new", Picture, "--origin", "0,40=0,0", "--x-point", "50,40=1", "--y-point", "0,0=1" }, 2,
            "curvegleaner-cli: new: missing --output OUT.phs\n" },
        { QStringList { "new", Picture, "--log-y" } + Full, 1, "error: " },
        { QStringList { "new", PathOf("missing.png") } + Full, 1, "error: " },
        { QStringList { "info", Out, "--log-x" }, 2, "curvegleaner-cli: info: --log-x is for new only\n" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Args.join(' ').toStdString());
        const TRun R = RunCli(C.Args);
        EXPECT_EQ(R.Exit, C.Exit);
        EXPECT_THAT(R.Err, StartsWith(C.Err));
        // No case may leave a session file behind.
        EXPECT_FALSE(QFile::exists(Out));
    }
}

// ---------------------------------------------------------------------------
// Command line

TEST(CliUsage, WrongCommandLinesExitTwoWithAUsage)
{
    // Each command line is wrong in its own way: no command, a missing or extra argument, an
    // unknown command or option, or a format that is unknown, missing or cannot be told from the
    // name.
    const std::vector<QStringList> Cases {
        {},
        { "info" },
        { "bogus", "x.phs" },
        { "info", "a.phs", "b.phs" },
        { "export", "a.phs" },
        { "export", "a.phs", "out.xyz" },
        { "export", "a.phs", "out" },
        { "export", "a.phs", "out.csv", "--format", "pdf" },
        { "export", "a.phs", "out.csv", "--format" },
        { "--no-such-option", "info", "a.phs" },
        { "info", "a.phs", "--format", "csv" },
    };
    for (const QStringList& Args : Cases) {
        SCOPED_TRACE(Args.join(' ').toStdString());
        const TRun R = RunCli(Args);
        EXPECT_EQ(R.Exit, 2);
        EXPECT_THAT(R.Err, HasSubstr("Usage: curvegleaner-cli"));
        // Nothing goes to stdout, so a script that reads it gets nothing from a wrong command
        // line.
        EXPECT_EQ(R.Out, "");
    }
}

// The first line names what is wrong, in the tool's words.
TEST(CliUsage, WrongCommandLinesSayWhatIsWrong)
{
    const std::vector<std::pair<QStringList, std::string>> Cases {
        { {}, "no command given" },
        { { "info" }, "info: missing SESSION" },
        { { "export", "a.phs" }, "export: missing OUTPUT" },
        { { "bogus", "x.phs" }, "unknown command bogus" },
        { { "info", "a.phs", "b.phs" }, "info: unexpected argument b.phs" },
        { { "--no-such-option", "info", "a.phs" }, "unknown option --no-such-option" },
        { { "info", "-q", "a.phs" }, "unknown option -q" },
        { { "export", "a.phs", "out.csv", "--format" }, "--format needs a value" },
        { { "export", "a.phs", "o", "--format", "csv", "--format=txt" }, "--format given twice" },
        { { "export", "a.phs", "out.csv", "--format", "pdf" },
            "unknown format \"pdf\" (csv, txt, html, m or json)" },
        { { "export", "a.phs", "out" },
            "export: cannot tell the format from \"out\"; give --format or end it in .csv, .txt, .html, .m "
            "or "
            ".json" },
        { { "info", "a.phs", "--format", "csv" }, "info: --format is for export and apply only" },
        // extract's options are in the one table too.
        { { "info", "a.phs", "--color", "#000000" }, "info: --color is for extract only" },
        { { "extract", "a.phs", "--color", "#000000", "--csv", "o.csv", "-j", "2" },
            "extract: --jobs is for apply only" },
        { { "extract", "a.phs", "--csv", "o.csv" }, "extract: --color is needed" },
        { { "extract", "a.phs", "--color=#000000", "--csv=o.csv", "--step=0.01" },
            "extract: --step needs a number of at least 0.05, not \"0.01\"" },
        // After "--" every word is an argument, even one that looks like an option.
        { { "info", "--", "a.phs", "--help" }, "info: unexpected argument --help" },
    };
    for (const auto& [Args, Problem] : Cases) {
        SCOPED_TRACE(Args.join(' ').toStdString());
        const TRun R = RunCli(Args);
        EXPECT_EQ(R.Exit, 2);
        // The problem is the whole first line, after the tool's name prefix, and the usage starts
        // on the next line.
        EXPECT_THAT(R.Err, StartsWith("curvegleaner-cli: " + Problem + "\nUsage: curvegleaner-cli"));
        EXPECT_EQ(R.Out, "");
    }
}

// A file name is used as the bytes the shell passed, whatever they are.
TEST_F(TCliFixture, FileNamesAreTakenByteForByte)
{
    // The name ends in bytes that include one that is not valid UTF-8; QFile::encodeName gives the
    // folder's path as bytes.
    const QByteArray Name = QFile::encodeName(Dir.path()) + "/caf\xC3\xA9 \xFF-out.csv";
    const TRun R = RunCli({ "export", Session, "--", QString::fromLatin1("-") });
    // A lone "-" is an argument, not an option.
    EXPECT_EQ(R.Exit, 2);
    EXPECT_THAT(R.Err, StartsWith("curvegleaner-cli: export: cannot tell the format from \"-\""));

    // Through a shell, whose printf makes the bytes: QProcess would pass
    // UTF-8 only.
    std::string Octal;
    for (const char C : Name) {
        char Buf[8];
        // Each byte becomes a %b octal escape, \0 and three digits: byte 255 gives \0377, byte 65
        // gives \0101.
        std::snprintf(Buf, sizeof Buf, "\\0%03o", unsigned(static_cast<unsigned char>(C)));
        Octal += Buf;
    }
    QProcess P;
    P.setProgram("/bin/sh");
    // $0 is the tool, $1 the session and $2 the escapes. printf turns the escapes into the raw
    // name inside the shell, and exec makes the tool's exit code the shell's.
    P.setArguments({ "-c", "exec \"$0\" export \"$1\" \"$(printf '%b' \"$2\")\"", QStringLiteral(CG_CLI_PATH),
        Session, QString::fromStdString(Octal) });
    P.start();
    ASSERT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    // std::filesystem takes the path as bytes, so it checks for the file under exactly that name.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Name.toStdString())))
        << "the name with a byte that is not UTF-8 was not kept";
    // QTemporaryDir cannot name it to remove it.
    std::filesystem::remove(std::filesystem::path(Name.toStdString()));
}

TEST(CliUsage, HelpAndVersion)
{
    TRun R = RunCli({ "--help" });
    EXPECT_EQ(R.Exit, 0);
    EXPECT_THAT(R.Out, HasSubstr("Usage: curvegleaner-cli"));
    EXPECT_THAT(R.Out, HasSubstr("--keep-going"));
    EXPECT_EQ(R.Err, "");
    // --help takes precedence over the rest of the command line: "x" is not a session, yet the run
    // exits 0 and prints the usage.
    R = RunCli({ "export", "x", "--help" });
    EXPECT_EQ(R.Exit, 0);
    EXPECT_THAT(R.Out, HasSubstr("Usage:"));
    EXPECT_EQ(R.Err, "");
    R = RunCli({ "--version" });
    EXPECT_EQ(R.Exit, 0);
    // The version output starts with the tool's name and a space.
    EXPECT_THAT(R.Out, StartsWith("curvegleaner-cli "));
    EXPECT_EQ(R.Err, "");
}

// ---------------------------------------------------------------------------
// Damaged sessions

void WriteStreams(const QString& Path, const std::vector<std::pair<std::string, std::string>>& Streams)
{
    // Builds a session file from raw streams, so tests can give it contents the document would
    // never save. The file is created for exclusive writing, and each named stream is written and
    // closed in turn.
    const uint16_t Mode = StgMode(stgWrite, stgShareExclusive, stgCreate);
    TStorage Root(Path.toStdString(), Mode);
    for (const auto& [Name, Bytes] : Streams) {
        TStgStream S(Name, Root, Mode);
        S.Write(Bytes.data(), Bytes.size());
        S.Close();
    }
    // The root is committed once, after every stream has been closed.
    Root.Commit();
}

TEST_F(TCliFixture, AProblemWhileLoadingIsAnErrorUnlessKeepGoing)
{
    const QString File = PathOf("damaged.phs");
    // A Content stream that declares version 2, which the reader does not know, and a Document
    // stream with an empty picture name and one label.
    WriteStreams(File,
        { { "Content", "Content=Brenmoor.Plotharvest.Session\r\nVersion=2\r\n" },
            { "Document", "PictureName=\r\nXLabel=kept\r\n" } });
    const std::string Version
        = "Unknown version (2). Download latest one on https://curvegleaner.example.org/download";

    // Without --keep-going the unknown version is the only output: one error line and nothing on
    // stdout.
    TRun R = RunCli({ "info", File });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Err, "error: " + Version + "\n");
    EXPECT_EQ(R.Out, "");

    R = RunCli({ "export", File, PathOf("out.csv") });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Err, "error: " + Version + "\n");
    // A failed load writes no export file.
    EXPECT_FALSE(QFile::exists(PathOf("out.csv")));

    // With --keep-going, each problem becomes a warning line, in the order met, and the rest of
    // the Document stream is still read, as the kept label shows.
    R = RunCli({ "--keep-going", "info", File });
    EXPECT_EQ(R.Exit, 0);
    EXPECT_EQ(R.Err,
        "warning: " + Version + "\nwarning: " + File.toStdString()
            + ": Cannot load picture: the session names no picture\n");
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    EXPECT_EQ(O["xLabel"].toString(), "kept");

    // --keep-going works after the command's arguments as well as before the command.
    R = RunCli({ "export", File, PathOf("out.csv"), "--keep-going" });
    EXPECT_EQ(R.Exit, 0);
    EXPECT_THAT(R.Err, StartsWith("warning: Unknown version (2)"));
    EXPECT_TRUE(QFile::exists(PathOf("out.csv")));
}

// Each decoder has its own way of complaining about damaged data (libpng and
// libtiff print to stderr themselves, others through Qt's messages); the
// tool says it once, in its own words.
// info takes the picture's size from its header: a header that cannot be
// read is the one problem it reports, in the tool's words only.
TEST_F(TCliFixture, ADamagedPictureHeaderIsOneWarningAndNoDecoderNoise)
{
    QImage Img(64, 64, QImage::Format_RGB32);
    // The colours vary across the picture so that each format has real data to encode.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            Img.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    for (const char* Format : { "png", "jpg", "tif", "webp", "bmp", "ico" }) {
        SCOPED_TRACE(Format);
        QByteArray Bytes;
        QBuffer Buf(&Bytes);
        Buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Img.save(&Buf, Format));
        // The format's signature stays, so its decoder is the one that
        // reads; garbage after it, and the file ends within its header.
        Bytes.truncate(40);
        // Every byte from the eighth on is XORed, so the first 8 bytes stay as they were saved.
        for (qsizetype i = 8; i < Bytes.size(); ++i)
            Bytes[i] = char(Bytes[i] ^ 0x5A);
        const QString File = PathOf("badpicture.phs");
        // A version 1 session whose picture stream holds the damaged bytes.
        WriteStreams(File,
            { { "Content", "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n" },
                { "Document", "PictureName=chart." + std::string(Format) + "\r\n" },
                { "Picture", Bytes.toStdString() } });

        // The problem names the session, the picture and why, on one line.
        const std::string Problem
            = File.toStdString() + ": Cannot load picture \"chart." + Format + "\": not a valid ";
        TRun R = RunCli({ "--keep-going", "info", File });
        EXPECT_EQ(R.Exit, 0);
        EXPECT_THAT(R.Err, StartsWith("warning: " + Problem));
        // Exactly one newline: any message printed by the decoder itself would add lines.
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1);
        EXPECT_EQ(
            QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object()["hasPicture"].toBool(true),
            false);
        // Without --keep-going the same one line is an error, and no JSON is printed.
        R = RunCli({ "info", File });
        EXPECT_EQ(R.Exit, 1);
        EXPECT_THAT(R.Err, StartsWith("error: " + Problem));
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1);
        EXPECT_EQ(R.Out, "");
    }
}

// A GIF of 29 bytes under the signature "GIF99a" declaring 16000 x 16000
// pixels: info refuses it from its header, naming the session, the picture
// and the reason, and decodes nothing.
TEST_F(TCliFixture, InfoOnATinyGifDeclaringAGigabyteNamesTheProblem)
{
    const std::vector<uint8_t> Gif = HostilePictures::TinyGif("GIF99a");
    const QString File = PathOf("tinygif.phs");
    WriteStreams(File,
        { { "Content", "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n" },
            { "Document", "PictureName=tiny.gif\r\n" }, { "Picture", std::string(Gif.begin(), Gif.end()) } });
    const std::string Problem = File.toStdString()
        + ": Cannot load picture \"tiny.gif\": not a valid GIF picture: it declares 16000 x 16000 pixels, "
          "more "
          "than its 29 bytes can hold (GIF with LZW needs at least 93750 bytes)\n";
    // With --keep-going the warning is the whole of stderr, and info still prints JSON without the
    // picture.
    TRun R = RunCli({ "--keep-going", "info", File });
    EXPECT_EQ(R.Exit, 0);
    EXPECT_EQ(R.Err, "warning: " + Problem);
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    EXPECT_EQ(O["hasPicture"].toBool(true), false);
    EXPECT_TRUE(O["pictureWidth"].isNull());
    // Without --keep-going the same text is the error.
    R = RunCli({ "info", File });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Err, "error: " + Problem);
}

// info is a quick look: the picture's size is read from its header, so a
// large picture is never decoded. A picture cut short after its header
// shows it: decoding would fail, info reports the size and no problem.
TEST_F(TCliFixture, InfoReadsThePictureSizeFromItsHeaderWithoutDecoding)
{
    // Noise compresses badly, so half the file is far more than any header.
    QImage Img(1500, 1000, QImage::Format_RGB32);
    // A fixed seed makes the same noise, and so the same file sizes, on every run.
    uint32_t Seed = 12345;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            // Each step multiplies and adds modulo 2^32 through unsigned overflow; the upper 24
            // bits of the seed become the pixel's colour.
            Seed = Seed * 1664525u + 1013904223u;
            Img.setPixel(x, y, Seed >> 8);
        }
    for (const char* Format : { "png", "jpg", "webp" }) {
        SCOPED_TRACE(Format);
        QByteArray Bytes;
        QBuffer Buf(&Bytes);
        Buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Img.save(&Buf, Format));
        Bytes.truncate(Bytes.size() / 2);
        TPicture Decoded;
        // The in-process decoder throws on the cut file, which shows that info below never decodes
        // it.
        EXPECT_THROW(Decoded.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), Format),
            std::runtime_error);
        const QString File = PathOf("cutpicture.phs");
        WriteStreams(File,
            { { "Content", "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n" },
                { "Document", "PictureName=chart." + std::string(Format) + "\r\n" },
                { "Picture", Bytes.toStdString() } });

        const TRun R = RunCli({ "info", File });
        EXPECT_EQ(R.Exit, 0);
        // An empty stderr: reading the size from the header finds no problem.
        EXPECT_EQ(R.Err, "");
        const QJsonObject J = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
        EXPECT_EQ(J["hasPicture"].toBool(false), true);
        EXPECT_EQ(J["pictureWidth"].toInt(), 1500);
        EXPECT_EQ(J["pictureHeight"].toInt(), 1000);
    }
}

// export needs the calibration and the points only: a picture whose data is
// damaged is never decoded, so it is no problem to report.
TEST_F(TCliFixture, ExportDoesNotDecodeThePicture)
{
    QImage Img(64, 64, QImage::Format_RGB32);
    Img.fill(qRgb(10, 200, 30));
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Img.save(&Buf, "png"));
    // Only the first half of the PNG is kept, which breaks its data.
    Bytes.truncate(Bytes.size() / 2);
    const QString File = PathOf("halfpicture.phs");
    WriteStreams(File,
        { { "Content", "Content=Brenmoor.Plotharvest.Session\r\nVersion=1\r\n" },
            { "Document", "PictureName=chart.png\r\nXLabel=kept\r\n" }, { "Picture", Bytes.toStdString() } });
    // The picture's data is damaged: decoding it fails.
    TPicture Decoded;
    EXPECT_THROW(
        Decoded.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png"), std::runtime_error);
    const TRun R = RunCli({ "export", File, PathOf("out.csv") });
    // export succeeds and prints nothing, because it never touches the picture's data.
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    // No series: the two header rows of no cells.
    EXPECT_EQ(FileBytes(PathOf("out.csv")), QByteArray("\r\n\r\n"));
}

TEST_F(TCliFixture, FilesThatAreNoSessionAreErrors)
{
    // Three files that are not sessions: plain text, the first 700 bytes of a real session, and a
    // file that does not exist.
    const QString Text = PathOf("plain.phs");
    QFile F(Text);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("just text");
    F.close();
    const QString Cut = PathOf("cut.phs");
    QFile C(Cut);
    ASSERT_TRUE(C.open(QIODevice::WriteOnly));
    C.write(FileBytes(Session).left(700));
    C.close();

    for (const QString& File : { Text, Cut, PathOf("missing.phs") }) {
        SCOPED_TRACE(File.toStdString());
        // --keep-going does not help here: a file that is not a session is always exit 1.
        for (const bool KeepGoing : { false, true }) {
            QStringList Args { "info", File };
            if (KeepGoing)
                Args << "--keep-going";
            const TRun R = RunCli(Args);
            EXPECT_EQ(R.Exit, 1);
            EXPECT_THAT(R.Err, StartsWith("error: "));
            // The first newline must be the last character, so stderr is a single line.
            EXPECT_EQ(R.Err.find('\n'), R.Err.size() - 1) << "one line only, no library messages: " << R.Err;
        }
    }
}

} // namespace

TEST_F(TCliFixture, InfoReportsExactPositions)
{
    {
        TLocaleGuard L(PointLocale());
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        // Quarters, halves and eighths are exact in binary, so info must print these positions
        // exactly as set.
        Doc.Input->SetOrigin({ 10.25, 80 });
        Doc.Input->SetPointX({ 110, 78.5 });
        Doc.Input->SetPointY({ 20, 5 });
        Doc.Input->SetScaleX(1);
        Doc.Input->SetScaleY(1);
        Doc.Input->AddSeries()->Points = { { 33.125, 41 }, { 7, 8 } };
        Doc.SaveToFile(PathOf("exact.phs").toStdString());
    }
    // No picture: a problem to go on past.
    const TRun R = RunCli({ "info", "--keep-going", PathOf("exact.phs") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject O = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    EXPECT_EQ(O["origin"].toArray(), (QJsonArray { 10.25, 80 })) << R.Out;
    EXPECT_EQ(O["pointX"].toArray(), (QJsonArray { 110, 78.5 }));
    EXPECT_EQ(O["pointY"].toArray(), (QJsonArray { 20, 5 }));
    const QJsonArray Points = O["series"].toArray()[0].toObject()["points"].toArray();
    // The points' fractional positions come back unchanged.
    EXPECT_EQ(Points, (QJsonArray { QJsonArray { 33.125, 41 }, QJsonArray { 7, 8 } }));
    // A whole pixel prints as an integer, however the writer lays out the text.
    EXPECT_THAT(R.Out, ContainsRegex("\"origin\": \\[[[:space:]]*10\\.25,[[:space:]]*80[[:space:]]*\\]"));
}
