// Reading the drawing of a figure page (a two-panel matplotlib figure made
// from known data) and telling its parts apart, next to poppler rendering
// that page at 72 dpi, with and without opening the document first. The
// read should take at most 0.1 s and at most twice poppler's render.
//
// BM_ReadMillionMarkers reads a page of a million markers (one shape drawn at
// a million places, as matplotlib writes a scatter) once, and reports the
// memory the drawing takes per path.
#include "document/vectorpdf/vectorpage.h"
#include "document/vectorpdf/vectorparts.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <poppler-qt6.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

QByteArray Figure()
{
    QFile F(CG_VECTOR_FIXTURES "/mpl_two_panels.pdf");
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return F.readAll();
}

void BM_ReadDrawing(benchmark::State& State)
{
    const QByteArray Bytes = Figure();
    size_t Curves = 0;
    for (auto _ : State) {
        const TVectorPage Page = ReadVectorPage({ Bytes.constData(), size_t(Bytes.size()) }, 1, "figure.pdf");
        const TVecFigure F = AnalyzeVectorPage(Page);
        Curves = F.Frames.empty() ? 0 : F.Frames[0].Curves.size();
        benchmark::DoNotOptimize(Curves);
    }
    State.counters["curves"] = double(Curves);
}
BENCHMARK(BM_ReadDrawing)->Unit(benchmark::kMillisecond);

void BM_ReadDrawingOnly(benchmark::State& State)
{
    const QByteArray Bytes = Figure();
    for (auto _ : State) {
        const TVectorPage Page = ReadVectorPage({ Bytes.constData(), size_t(Bytes.size()) }, 1, "figure.pdf");
        benchmark::DoNotOptimize(Page.Paths.data());
    }
}
BENCHMARK(BM_ReadDrawingOnly)->Unit(benchmark::kMillisecond);

// Baseline: poppler opens the document and renders the page at 72 dpi.
void BM_PopplerOpenAndRender72(benchmark::State& State)
{
    const QByteArray Bytes = Figure();
    for (auto _ : State) {
        const std::unique_ptr<Poppler::Document> Doc = Poppler::Document::loadFromData(Bytes);
        const std::unique_ptr<Poppler::Page> P = Doc->page(0);
        const QImage I = P->renderToImage(72, 72);
        benchmark::DoNotOptimize(I.constBits());
    }
}
BENCHMARK(BM_PopplerOpenAndRender72)->Unit(benchmark::kMillisecond);

// Baseline: the render alone, the document already open.
void BM_PopplerRender72(benchmark::State& State)
{
    const QByteArray Bytes = Figure();
    const std::unique_ptr<Poppler::Document> Doc = Poppler::Document::loadFromData(Bytes);
    const std::unique_ptr<Poppler::Page> P = Doc->page(0);
    for (auto _ : State) {
        const QImage I = P->renderToImage(72, 72);
        benchmark::DoNotOptimize(I.constBits());
    }
}
BENCHMARK(BM_PopplerRender72)->Unit(benchmark::kMillisecond);

// A page drawing one marker (a circle of four Béziers, a form) at N places.
std::string ScatterPdf(int N)
{
    std::string Stream;
    Stream.reserve(size_t(N) * 40);
    char Buf[96];
    for (int i = 0; i < N; ++i) {
        std::snprintf(Buf, sizeof Buf, "q 1 0 0 1 %.3f %.3f cm /M0 Do Q\n", 40 + (i % 1000) * 0.5,
            40 + (i / 1000) * 0.5);
        Stream += Buf;
    }
    const std::string Marker = "0 0 1 rg 1.5 0 m 1.5 0.83 0.83 1.5 0 1.5 c -0.83 1.5 -1.5 0.83 -1.5 0 c "
                               "-1.5 -0.83 -0.83 -1.5 0 -1.5 c 0.83 -1.5 1.5 -0.83 1.5 0 c f";
    const std::vector<std::string> Objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 612] /Contents 4 0 R /Resources << /XObject << /M0 "
        "5 0 R >> >> >>",
        "<< /Length " + std::to_string(Stream.size()) + " >>\nstream\n" + Stream + "\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [-2 -2 2 2] /Length " + std::to_string(Marker.size())
            + " >>\nstream\n" + Marker + "\nendstream",
    };
    std::string Pdf = "%PDF-1.4\n";
    std::vector<size_t> Offsets;
    for (size_t i = 0; i < Objects.size(); ++i) {
        Offsets.push_back(Pdf.size());
        Pdf += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
    }
    const size_t Xref = Pdf.size();
    Pdf += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t O : Offsets) {
        std::snprintf(Buf, sizeof Buf, "%010zu 00000 n \n", O);
        Pdf += Buf;
    }
    Pdf += "trailer\n<< /Size " + std::to_string(Objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + std::to_string(Xref) + "\n%%EOF\n";
    return Pdf;
}

void BM_ReadMillionMarkers(benchmark::State& State)
{
    const int N = 1'000'000;
    const std::string Pdf = ScatterPdf(N);
    size_t Bytes = 0, Paths = 0;
    for (auto _ : State) {
        const TVectorPage Page = ReadVectorPage(Pdf, 1, "scatter.pdf");
        Bytes = Page.MemoryBytes();
        Paths = Page.Paths.size();
        benchmark::DoNotOptimize(AnalyzeVectorPage(Page).Frames.size());
    }
    State.counters["paths"] = double(Paths);
    State.counters["bytes_per_path"] = Paths ? double(Bytes) / double(Paths) : 0;
    State.counters["pdf_MB"] = double(Pdf.size()) / 1e6;
}
BENCHMARK(BM_ReadMillionMarkers)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
