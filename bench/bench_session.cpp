// Saving and loading a session with a large picture, next to what the picture
// alone costs: decoding its PNG with QImage, and writing its bytes with one
// fwrite. Loading should stay within 1.2 times the bare decode, saving within
// 2 times the bare write.
#include "core/prompter.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

constexpr int Side = 5000;
constexpr int SeriesCount = 10;
constexpr int PointsPerSeries = 10'000;

// A message box throws with its text, so a save or load that would ask the user ends the run
// instead of waiting. The other prompts return false.
class TNoQuestions final : public TPrompter
{
public:
    TModalResult MessageBox(const std::string&, const std::string& Text, TMsgKind, TMsgButtons) override
    {
        throw std::logic_error("unexpected question: " + Text);
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool Choice(
        const std::string&, const std::string&, const std::string&, const std::string&, bool&) override
    {
        return false;
    }
    bool FileDialog(TFileDialogRequest&) override { return false; }
};

// A scanned chart: a slightly noisy paper tone, a grid and a few curves.
QImage ChartPicture()
{
    // Each pixel adds 0 to 7 to all three channels of the paper tone, so the background is not one
    // flat colour.
    QImage Img(Side, Side, QImage::Format_RGB32);
    std::mt19937 Rng(7);
    for (int y = 0; y < Side; ++y) {
        auto* Row = reinterpret_cast<QRgb*>(Img.scanLine(y));
        for (int x = 0; x < Side; ++x) {
            const int N = int(Rng() & 7);
            Row[x] = qRgb(244 + N, 242 + N, 236 + N);
        }
    }
    QPainter P(&Img);
    P.setPen(QPen(QColor(150, 150, 150), 2));
    // Lines every 250 pixels, with k reaching Side itself: 21 lines in each direction, drawn
    // without antialiasing.
    for (int k = 0; k <= Side; k += 250) {
        P.drawLine(k, 0, k, Side);
        P.drawLine(0, k, Side, k);
    }
    P.setRenderHint(QPainter::Antialiasing);
    // Four curves of amplitude Side/3 around the middle row, with a longer wavelength for each
    // higher c.
    for (int c = 0; c < 4; ++c) {
        P.setPen(QPen(QColor(40 * c, 20, 200 - 40 * c), 5));
        QPolygonF Curve;
        for (int x = 0; x < Side; x += 10)
            Curve << QPointF(x, Side / 2 + (Side / 3) * std::sin(x / (300.0 + 150 * c) + c));
        P.drawPolyline(Curve);
    }
    return Img;
}

// Holds the temporary directory, the encoded PNG and a document with the picture and SeriesCount
// series. The directory's files live as long as this object.
struct TSetup
{
    QTemporaryDir Dir;
    std::vector<uint8_t> Png;
    std::string PngFile;
    std::string SessionFile;
    TMemoryPaintBox Box;
    TDocument Doc { &Box };
    TNoQuestions Prompts;

    TSetup()
    {
        // Installed before any document work, so nothing can reach an interactive prompt.
        SetPrompter(&Prompts);
        QByteArray Bytes;
        QBuffer Buf(&Bytes);
        Buf.open(QIODevice::WriteOnly);
        if (!ChartPicture().save(&Buf, "PNG"))
            throw std::runtime_error("cannot encode the picture");
        Png.assign(Bytes.begin(), Bytes.end());
        PngFile = Dir.filePath("chart.png").toStdString();
        SessionFile = Dir.filePath("session.phs").toStdString();
        TPicture Pic;
        Pic.LoadFromBytes(Png, "png", "chart.png");
        Doc.SetPicture(Pic, "chart.png", false);
        // Origin at (100, 4900), the X point on the same row at 4900, the Y point on the same
        // column at 100.
        Doc.Input->SetOrigin({ 100, 4900 });
        Doc.Input->SetPointX({ 4900, 4900 });
        Doc.Input->SetPointY({ 100, 100 });
        Doc.Input->SetScaleX(10);
        Doc.Input->SetScaleY(100);
        std::mt19937 Rng(3);
        for (int s = 0; s < SeriesCount; ++s) {
            TDataSet* S = Doc.Input->AddSeries();
            S->SetName("Series " + std::to_string(s));
            S->Points.reserve(PointsPerSeries);
            // Braced initialisation evaluates the two Rng() calls left to right, so x comes first.
            // Both are integers in [0, Side).
            for (int k = 0; k < PointsPerSeries; ++k)
                S->Points.push_back(TPoint { int(Rng() % Side), int(Rng() % Side) });
        }
        // Both files exist before any timed loop, so the decode and load benchmarks have something
        // to read.
        WritePng();
        Doc.SaveToFile(SessionFile);
    }

    void WritePng() const
    {
        // Any failed open, a short write or a failed close throws.
        std::FILE* F = std::fopen(PngFile.c_str(), "wb");
        if (!F || std::fwrite(Png.data(), 1, Png.size(), F) != Png.size() || std::fclose(F) != 0)
            throw std::runtime_error("cannot write the picture");
    }
};

TSetup& Setup()
{
    // Built once, on the first benchmark's call before its loop, and shared by all four
    // benchmarks.
    static TSetup S;
    return S;
}

void BM_BareDecodePng(benchmark::State& State)
{
    TSetup& S = Setup();
    for (auto _ : State) {
        QImage Img;
        if (!Img.load(QString::fromStdString(S.PngFile), "PNG"))
            State.SkipWithError("decode failed");
        benchmark::DoNotOptimize(Img.constBits());
    }
    // PNG size in megabytes of 1e6 bytes, for reading the timings against.
    State.counters["png_MB"] = double(S.Png.size()) / 1e6;
}

void BM_LoadSession(benchmark::State& State)
{
    TSetup& S = Setup();
    for (auto _ : State) {
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(S.SessionFile);
        // A wrong width or series count marks the run as failed instead of timing a partial load.
        if (Doc.Picture.Width() != Side || Doc.Input->SeriesCount() != SeriesCount)
            State.SkipWithError("session did not load");
    }
}

void BM_BareWritePng(benchmark::State& State)
{
    TSetup& S = Setup();
    for (auto _ : State)
        S.WritePng();
}

void BM_SaveSession(benchmark::State& State)
{
    TSetup& S = Setup();
    // Each iteration overwrites the same session file.
    for (auto _ : State)
        S.Doc.SaveToFile(S.SessionFile);
}

// Wall-clock time, so waiting on the disk counts. Each benchmark runs at least 2 s.
BENCHMARK(BM_BareDecodePng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadSession)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareWritePng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
