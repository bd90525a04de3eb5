// The batch tool's apply: one template (a calibration, a line recipe and a
// marker recipe) on 200 charts of 2 megapixels, run by the built tool on one
// thread and on two, beside the baseline of what each picture needs anyway:
// decoding it and running its two extractions, in this process.
//
//   bench_apply                        the benchmarks
//   bench_apply --make-pictures DIR    only writes DIR/template.phs and
//                                      DIR/chart000.png ... (for apply_scaling.sh)
//   CG_BENCH_PICTURES=DIR bench_apply  the benchmarks on those

#include "core/recipe.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "extract/colormatch.h"
#include "extract/lineextract.h"
#include "extract/markerextract.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int Pictures = 200;
// 2 megapixels: 1600 x 1250.
constexpr int Width = 1600;
constexpr int Height = 1250;
// The plot area: x 0..10 over pixels 100..1500, y 0..100 over 1150..100.
constexpr double X0 = 100, X1 = 1500, Y0 = 1150, Y1 = 100;

QPointF At(double X, double Y)
{
    return { X0 + X / 10 * (X1 - X0) + 0.5, Y0 + Y / 100 * (Y1 - Y0) + 0.5 };
}

// Chart K: a grid, a red curve and twenty blue markers, each chart its own data.
QImage Chart(int K)
{
    QImage Img(Width, Height, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    P.setPen(QColor(210, 210, 210));
    for (int i = 0; i <= 10; ++i) {
        P.drawLine(At(i, 0), At(i, 100));
        P.drawLine(At(0, i * 10), At(10, i * 10));
    }
    P.setPen(QPen(Qt::black, 2));
    P.drawLine(At(0, 0), At(10, 0));
    P.drawLine(At(0, 0), At(0, 100));
    P.setRenderHint(QPainter::Antialiasing);
    QPainterPath Path;
    for (int i = 0; i <= 1400; ++i) {
        const double X = i / 140.0;
        const QPointF Q = At(X, 75 + (8 + K % 10) * std::sin(X * 0.5 + K));
        i ? Path.lineTo(Q) : Path.moveTo(Q);
    }
    P.setPen(QPen(QColor(220, 0, 0), 4));
    P.drawPath(Path);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 230));
    for (int I = 0; I < 20; ++I)
        P.drawEllipse(At(0.25 + I * 0.5, 5 + (K * 7 + I * 13) % 50), 9, 9);
    return Img;
}

std::vector<TRecipe> Recipes()
{
    TRecipe Line;
    Line.Series = "curve";
    Line.Color = RGBColor(220, 0, 0);
    Line.Step = 4;
    TRecipe Dots;
    Dots.Series = "points";
    Dots.Mode = TRecipe::TMode::Markers;
    Dots.Color = RGBColor(0, 0, 230);
    Dots.MinSize = 8;
    Dots.MaxSize = 40;
    return { Line, Dots };
}

QString PictureName(const QString& Dir, int K)
{
    return Dir + QString("/chart%1.png").arg(K, 3, 10, QLatin1Char('0'));
}

// The charts (encoded two at a time: 200 of them take a while) and the
// template made on the first.
void MakePictures(const QString& Dir)
{
    QThreadPool Pool;
    Pool.setMaxThreadCount(2);
    std::atomic<bool> Failed = false;
    for (int K = 0; K < Pictures; ++K)
        Pool.start([&, K] {
            if (!Chart(K).save(PictureName(Dir, K)))
                Failed = true;
        });
    Pool.waitForDone();
    if (Failed)
        throw std::runtime_error("cannot write the charts in " + Dir.toStdString());

    TPicture First;
    First.LoadFromFile(PictureName(Dir, 0).toStdString());
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.SetPicture(First, "chart000.png", true);
    Doc.Input->SetOrigin({ X0, Y0 });
    Doc.Input->SetPointX({ X1, Y0 });
    Doc.Input->SetPointY({ X0, Y1 });
    Doc.Input->SetScaleX(10);
    Doc.Input->SetScaleY(100);
    for (const TRecipe& R : Recipes())
        Doc.AddRecipe(R);
    Doc.SaveToFile((Dir + "/template.phs").toStdString());
}

// The charts of --make-pictures when CG_BENCH_PICTURES names their folder,
// else made here once.
struct TShared
{
    QTemporaryDir Dir;
    QString Template;
    QStringList Names;
    TShared()
    {
        QString Folder = qEnvironmentVariable("CG_BENCH_PICTURES");
        if (Folder.isEmpty()) {
            Folder = Dir.path();
            MakePictures(Folder);
        }
        Template = Folder + "/template.phs";
        for (int K = 0; K < Pictures; ++K)
            Names << PictureName(Folder, K);
    }
};

TShared& Shared()
{
    static TShared S;
    return S;
}

// The baseline, per picture: decoding it and extracting its two series as
// apply does, on one thread, nothing written.
void BM_DecodeAndExtractOnePicture(benchmark::State& State)
{
    const std::vector<TRecipe> R = Recipes();
    Shared(); // the charts are made before the clock runs
    int K = 0;
    size_t Points = 0;
    for (auto _ : State) {
        TPicture P;
        P.LoadFromFile(Shared().Names[K++ % Pictures].toStdString());
        const QImage Image = Extract::PreparePicture(P.Image());
        // The picture's colours are read once for both, as apply reads them.
        const Extract::TPictureColors Colors
            = Extract::ReadPictureColors(Image, { 0, 0, Image.width(), Image.height() });
        Extract::TLineOptions L;
        L.Colors = Colors;
        L.Color = R[0].Color;
        L.Tolerance = R[0].Tolerance;
        L.Step = R[0].Step;
        L.MaxGap = R[0].MaxGap;
        Points += Extract::ExtractLine(Image, L).size();
        Extract::TMarkerOptions M;
        M.Colors = Colors;
        M.Color = R[1].Color;
        M.Tolerance = R[1].Tolerance;
        M.MinSize = R[1].MinSize;
        M.MaxSize = R[1].MaxSize;
        Points += Extract::ExtractMarkers(Image, M).size();
    }
    benchmark::DoNotOptimize(Points);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DecodeAndExtractOnePicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The whole tool on every picture with -j N; items are pictures, so its
// time per item sits beside the baseline's.
void BM_ApplyAllPictures(benchmark::State& State)
{
    Shared();
    QTemporaryDir Out;
    QStringList Args { "apply", Shared().Template };
    Args << Shared().Names;
    Args << "--outdir" << Out.path() << "-j" << QString::number(State.range(0));
    for (auto _ : State) {
        QProcess P;
        P.setStandardOutputFile(QProcess::nullDevice());
        P.setStandardErrorFile(QProcess::nullDevice());
        P.start(QStringLiteral(CG_CLI_PATH), Args);
        if (!P.waitForFinished(-1) || P.exitCode() != 0)
            State.SkipWithError("apply failed");
    }
    State.SetItemsProcessed(State.iterations() * Pictures);
}
BENCHMARK(BM_ApplyAllPictures)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make-pictures") == 0) {
        QDir().mkpath(argv[2]);
        MakePictures(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
