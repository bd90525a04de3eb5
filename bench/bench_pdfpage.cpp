// Loading one page of a 20-page PDF at 300 dpi as the picture, next to
// poppler rendering that same page of a document it already has open. The
// page load (reading the PDF, rendering the page, making it the picture)
// should stay within 1.3 times poppler's own render.
#include "document/pdfpages.h"
#include "document/picture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <poppler-qt6.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int Pages = 20;
constexpr int Page = 10;
constexpr int Dpi = 300;

// Letter pages, each a chart with a grid, axes, three curves of 400 points
// and their markers, as a figure in a paper would have.
QByteArray MakePaper()
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QPdfWriter Writer(&Buffer);
    Writer.setPageSize(QPageSize(QPageSize::Letter));
    Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    Writer.setResolution(72);
    QPainter P(&Writer);
    P.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < Pages; ++k) {
        if (k > 0)
            Writer.newPage();
        const QRectF Plot(90, 120, 430, 300);
        P.setPen(QPen(QColor(200, 200, 200), 0.5));
        for (int i = 0; i <= 10; ++i) {
            P.drawLine(QPointF(Plot.left() + Plot.width() * i / 10, Plot.top()),
                QPointF(Plot.left() + Plot.width() * i / 10, Plot.bottom()));
            P.drawLine(QPointF(Plot.left(), Plot.top() + Plot.height() * i / 10),
                QPointF(Plot.right(), Plot.top() + Plot.height() * i / 10));
        }
        P.setPen(QPen(Qt::black, 1.2));
        P.drawRect(Plot);
        P.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        for (int i = 0; i <= 10; ++i)
            P.drawText(
                QPointF(Plot.left() + Plot.width() * i / 10 - 6, Plot.bottom() + 14), QString::number(i));
        const QColor Colours[] = { Qt::red, Qt::blue, QColor(0, 128, 0) };
        for (int c = 0; c < 3; ++c) {
            QPainterPath Curve;
            for (int i = 0; i < 400; ++i) {
                const double X = i / 399.0;
                const double Y = 0.5 + 0.4 * std::sin(6.28 * X * (c + 1) + k) * std::exp(-X * c);
                const QPointF Pt(Plot.left() + X * Plot.width(), Plot.bottom() - Y * Plot.height());
                if (i == 0)
                    Curve.moveTo(Pt);
                else
                    Curve.lineTo(Pt);
                if (i % 20 == 0)
                    P.fillRect(QRectF(Pt - QPointF(2, 2), QSizeF(4, 4)), Colours[c]);
            }
            P.setPen(QPen(Colours[c], 1.0));
            P.drawPath(Curve);
        }
        P.drawText(QPointF(90, 460), QStringLiteral("Figure %1. Three damped waves.").arg(k + 1));
    }
    P.end();
    return Bytes;
}

const QByteArray& Paper()
{
    static const QByteArray Bytes = MakePaper();
    return Bytes;
}

// Baseline: poppler renders the page of a document it has open, with the
// same hints the loader uses.
void BM_PopplerRender(benchmark::State& State)
{
    std::unique_ptr<Poppler::Document> Doc = Poppler::Document::loadFromData(Paper());
    Doc->setRenderBackend(Poppler::Document::SplashBackend);
    Doc->setRenderHint(Poppler::Document::Antialiasing, true);
    Doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    Doc->setPaperColor(Qt::white);
    for (auto _ : State) {
        std::unique_ptr<Poppler::Page> P = Doc->page(Page - 1);
        QImage Image = P->renderToImage(Dpi, Dpi);
        benchmark::DoNotOptimize(Image.constBits());
    }
}
BENCHMARK(BM_PopplerRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window's page load: the PDF's bytes to the picture.
void BM_PageLoad(benchmark::State& State)
{
    for (auto _ : State) {
        TPicture Picture;
        Picture.SetGenerated(TPdfPages::RenderPage(Paper(), Page, Dpi, "paper.pdf"));
        benchmark::DoNotOptimize(Picture.Image().constBits());
    }
}
BENCHMARK(BM_PageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    Paper();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
