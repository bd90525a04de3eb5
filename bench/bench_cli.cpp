// The batch tool on a large session: a 5000 x 5000 PNG and 100 000 points.
// export must not decode the picture; info reads its whole file once. Each
// run of the tool sits beside reading the session file once, the floor of
// anything that opens it. Peak memory: bench/cli_peak.sh.
//
//   bench_cli                      the benchmarks
//   bench_cli --make-session FILE  only writes the session (for cli_peak.sh)

#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

void MakeSession(const std::string& File)
{
    // A chart-like picture: white with a grid and a curve, as a scan would
    // compress.
    QImage Img(5000, 5000, QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        P.setPen(QColor(200, 200, 200));
        for (int i = 0; i < 5000; i += 250) {
            P.drawLine(i, 0, i, 4999);
            P.drawLine(0, i, 4999, i);
        }
        P.setPen(QPen(Qt::red, 3));
        for (int x = 1; x < 5000; ++x)
            P.drawLine(x - 1, 2500 + int(1500 * std::sin((x - 1) / 400.0)), x,
                2500 + int(1500 * std::sin(x / 400.0)));
    }
    QByteArray Png;
    QBuffer Buf(&Png);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "PNG");
    TPicture Pic;
    Pic.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "big.png");
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(Pic, "big.png", true);
    Doc.Input->SetOrigin({ 100, 4900 });
    Doc.Input->SetPointX({ 4900, 4900 });
    Doc.Input->SetPointY({ 100, 100 });
    Doc.Input->SetScaleX(10);
    Doc.Input->SetScaleY(1000);
    for (int s = 0; s < 4; ++s) {
        TDataSet* S = Doc.Input->AddSeries();
        S->SetName("series " + std::to_string(s));
        for (int k = 0; k < 25000; ++k)
            S->Points.push_back({ double(100 + (k * 7) % 4800), double(100 + (k * 13 + s * 101) % 4800) });
    }
    Doc.SaveToFile(File);
}

struct TShared
{
    QTemporaryDir Dir;
    std::string Session;
    TShared()
    {
        Session = Dir.filePath("big.phs").toStdString();
        MakeSession(Session);
    }
};

TShared& Shared()
{
    static TShared S;
    return S;
}

void RunTool(benchmark::State& State, const QStringList& Args)
{
    for (auto _ : State) {
        QProcess P;
        P.setStandardOutputFile(QProcess::nullDevice());
        P.start(QStringLiteral(CG_CLI_PATH), Args);
        if (!P.waitForFinished(600000) || P.exitCode() != 0)
            State.SkipWithError("the batch tool failed");
    }
}

// The floor: the session file read once, in a process of its own like the tool.
void BM_ReadFileOnce(benchmark::State& State)
{
    const QString File = QString::fromStdString(Shared().Session);
    for (auto _ : State) {
        QProcess P;
        P.setStandardOutputFile(QProcess::nullDevice());
        P.start("/bin/cat", { File });
        P.waitForFinished(600000);
    }
}
BENCHMARK(BM_ReadFileOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliExportCsv(benchmark::State& State)
{
    RunTool(State, { "export", QString::fromStdString(Shared().Session), Shared().Dir.filePath("out.csv") });
}
BENCHMARK(BM_CliExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliExportJson(benchmark::State& State)
{
    RunTool(State, { "export", QString::fromStdString(Shared().Session), Shared().Dir.filePath("out.json") });
}
BENCHMARK(BM_CliExportJson)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliInfo(benchmark::State& State)
{
    RunTool(State, { "info", QString::fromStdString(Shared().Session) });
}
BENCHMARK(BM_CliInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make-session") == 0) {
        MakeSession(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
