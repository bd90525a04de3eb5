// The main window's two interactive costs on big documents:
//  - a gathering press, from the press to the repainted picture and grid,
//    measured next to one rebuild of the picture (Redraw) in the same run;
//    the press should cost little more than the rebuild it causes;
//  - a mouse move over the picture (lens and status panels), which must cost
//    the same on a small and a big picture.

#include "../tests/support/windowprobe.h"
#include "core/prompter.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/view/paintboxwidget.h"
#include "ui/view/zoomlens.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

QApplication& App()
{
    static int Argc = 1;
    static char Name[] = "bench_mainwindow";
    static char* Argv[] = { Name, nullptr };
    static QApplication* A = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(Argc, Argv);
    }();
    return *A;
}

// Nothing in a measured run may ask the user anything.
class TSilentPrompter final : public TPrompter
{
    [[noreturn]] static void Fail() { throw std::logic_error("unexpected question"); }

public:
    TModalResult MessageBox(const std::string&, const std::string&, TMsgKind, TMsgButtons) override
    {
        Fail();
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { Fail(); }
    bool Choice(
        const std::string&, const std::string&, const std::string&, const std::string&, bool&) override
    {
        Fail();
    }
    bool FileDialog(TFileDialogRequest&) override { Fail(); }
};

// A chart-like picture: white, a grid and a few curves, encoded as PNG.
TPicture MakePicture(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        P.setPen(QColor(200, 200, 200));
        for (int x = 0; x < W; x += 50)
            P.drawLine(x, 0, x, H - 1);
        for (int y = 0; y < H; y += 50)
            P.drawLine(0, y, W - 1, y);
        P.setPen(QPen(Qt::black, 3));
        for (int c = 0; c < 5; ++c)
            for (int x = 0; x + 10 < W; x += 10)
                P.drawLine(
                    x, (H / 6) * (c + 1) + (x * 37 % 91), x + 10, (H / 6) * (c + 1) + ((x + 10) * 37 % 91));
    }
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "png");
    Writer.setCompression(1);
    Writer.write(Img);
    TPicture Picture;
    Picture.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", "chart.png");
    return Picture;
}

// A shown main window over a Side x Side picture, calibrated, in the
// gathering mode, its one series holding Points points and shown in the grid.
struct TWindow
{
    TSilentPrompter Silent;
    TPrompter* Previous = SetPrompter(&Silent);
    std::unique_ptr<TMainForm> Form;

    TWindow(int Side, int Points)
    {
        App();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Form = std::make_unique<TMainForm>();
        // The window opens it as a session.
        TMemoryPaintBox Box;
        TDocument D(&Box);
        D.SetPicture(MakePicture(Side, Side), "chart.png", true);
        TDataInput& In = *D.Input;
        In.SetOrigin({ double(Side / 10), double(Side - Side / 10) });
        In.SetPointX({ double(Side - Side / 10), double(Side - Side / 10) });
        In.SetPointY({ double(Side / 10), double(Side / 10) });
        In.SetScaleX(100);
        In.SetScaleY(50);
        TDataSet* S = In.AddSeries();
        uint32_t Seed = 12345;
        for (int i = 0; i < Points; ++i) {
            Seed = Seed * 1664525u + 1013904223u;
            const int X = int((Seed >> 8) % uint32_t(Side));
            Seed = Seed * 1664525u + 1013904223u;
            S->Points.push_back(TPoint { X, int((Seed >> 8) % uint32_t(Side)) });
        }
        In.Update();
        const QTemporaryDir Dir;
        const std::string Session = Dir.filePath(QStringLiteral("bench.phs")).toStdString();
        D.SaveToFile(Session);
        Form->OpenSession(Session);
        ChooseSeries(*Form, 0);
        Trigger(*Form, "aModeGatherData");
        Form->resize(1400, 900);
        Form->show();
        Settle();
    }
    ~TWindow()
    {
        Form.reset();
        SetPrompter(Previous);
    }

    // Delivers everything pending, and paints what is due, as the event loop would.
    void Settle() { QApplication::processEvents(); }

    void Send(QEvent::Type Type, int X, int Y)
    {
        const QPointF At(X + 0.5, Y + 0.5);
        const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons Held = Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent E(
            Type, At, W<TPaintBoxWidget>(*Form, "pbDocument")->mapToGlobal(At), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &E);
    }
};

constexpr int BigSide = 5000;
constexpr int ManyPoints = 100000;

void BM_Redraw(benchmark::State& State)
{
    TWindow W(BigSide, ManyPoints);
    for (auto _ : State)
        Doc(*W.Form).Draw->Redraw();
    W.Settle();
}

// The press, the rebuild it causes, the grid's refill and the repaint of
// both. Each iteration also times one Redraw alone (without its repaint), so
// the ratio compares two costs measured side by side.
void BM_GatherPress(benchmark::State& State)
{
    using TClock = std::chrono::steady_clock;
    TWindow W(BigSide, ManyPoints);
    double PressSeconds = 0, RedrawSeconds = 0;
    int Step = 0;
    for (auto _ : State) {
        const auto T0 = TClock::now();
        const int X = 600 + (Step * 7) % 600, Y = 500 + (Step * 13) % 400;
        W.Send(QEvent::MouseButtonPress, X, Y);
        W.Send(QEvent::MouseButtonRelease, X, Y);
        W.Settle();
        const auto T1 = TClock::now();
        State.PauseTiming();
        const auto R0 = TClock::now();
        Doc(*W.Form).Draw->Redraw();
        const auto R1 = TClock::now();
        W.Settle();
        State.ResumeTiming();
        PressSeconds += std::chrono::duration<double>(T1 - T0).count();
        RedrawSeconds += std::chrono::duration<double>(R1 - R0).count();
        ++Step;
    }
    if (In(*W.Form).GetSeries(0)->Count() != ManyPoints + Step)
        State.SkipWithError("a press did not gather its point");
    State.counters["press_ms"] = 1000 * PressSeconds / Step;
    State.counters["redraw_ms"] = 1000 * RedrawSeconds / Step;
    State.counters["press_per_redraw"] = PressSeconds / RedrawSeconds;
}

// One move over the picture: the lens square, the cross-hair, the lens and
// the two status panels repainted.
void BM_MouseMove(benchmark::State& State)
{
    const int Side = int(State.range(0));
    TWindow W(Side, 1000);
    int Step = 0;
    for (auto _ : State) {
        W.Send(QEvent::MouseMove, 100 + (Step * 17) % 800, 100 + (Step * 29) % 600);
        W.Settle();
        ++Step;
    }
    benchmark::DoNotOptimize(LensImage(*W.Form).constBits());
}

} // namespace

BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GatherPress)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MouseMove)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
