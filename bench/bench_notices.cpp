// What the window does after a step, now that each step says what it
// changed, measured in the real window next to a baseline in the same run:
//  - a gathering press into a new series beside 100 000 points of another
//    series, and the undo and redo of a 100 000-point batch, each next to one
//    rebuild of the picture (Redraw) with the repaint it brings, which the
//    renderer makes after every change of the points: a press or an undo
//    cannot cost less, so the ratio says what the window's own work adds;
//  - the grid after one point added to the series it shows: the rows
//    inserted (what a step's signal makes) next to a refill of the whole
//    series (what every step made before), at 1 000, 10 000 and 100 000
//    points. The inserted row must cost the same at every length.

#include "../tests/support/windowprobe.h"
#include "core/prompter.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/models/coordgrid.h"
#include "ui/models/seriesgridmodel.h"
#include "ui/view/paintboxwidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

// The machine is shared: the work of this thread is counted, not the time
// others take meanwhile.
double ThreadSeconds()
{
    timespec T {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

QApplication& App()
{
    static int Argc = 1;
    static char Name[] = "bench_notices";
    static char* Argv[] = { Name, nullptr };
    static QApplication* A = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(Argc, Argv);
    }();
    return *A;
}

class TSilentPrompter final : public TPrompter
{
    [[noreturn]] static void Fail() { throw std::logic_error("unexpected question"); }

public:
    TModalResult MessageBox(const std::string&, const std::string&, TMsgKind, TMsgButtons) override
    {
        Fail();
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override
    {
        if (!AcceptInput)
            Fail();
        return true;
    }
    bool AcceptInput = false;
    bool Choice(
        const std::string&, const std::string&, const std::string&, const std::string&, bool&) override
    {
        Fail();
    }
    bool FileDialog(TFileDialogRequest&) override { Fail(); }
};

TPicture MakePicture(int Side)
{
    QImage Img(Side, Side, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "BMP");
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "bmp", "b.bmp");
    return P;
}

std::vector<TPointF> Spread(int Side, int Count)
{
    std::vector<TPointF> P;
    P.reserve(size_t(Count));
    uint32_t Seed = 12345;
    for (int i = 0; i < Count; ++i) {
        Seed = Seed * 1664525u + 1013904223u;
        const double X = (Seed >> 8) % uint32_t(Side) + 0.25;
        Seed = Seed * 1664525u + 1013904223u;
        P.push_back({ X, double((Seed >> 8) % uint32_t(Side)) });
    }
    return P;
}

constexpr int Side = 2000;
constexpr int ManyPoints = 100000;

// A shown window over a Side x Side picture, calibrated through the edit
// layer, series "big" holding ManyPoints points (one step), then an empty
// series "new"; gathering.
struct TWindow
{
    TSilentPrompter Silent;
    TPrompter* Previous = SetPrompter(&Silent);
    std::unique_ptr<TMainForm> Form;

    TWindow()
    {
        App();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Form = std::make_unique<TMainForm>();
        // The window opens it as a session.
        TMemoryPaintBox Box;
        TDocument D(&Box);
        D.SetPicture(MakePicture(Side), "b.bmp", true);
        TDataInput& In = *D.Input;
        In.SetOrigin({ 200, 1800 });
        In.SetPointX({ 1800, 1790 });
        In.SetScaleX(100);
        In.SetPointY({ 210, 200 });
        In.SetScaleY(50);
        TDataSet* Big = In.AddSeries();
        Big->SetName("big");
        Big->SetPoints(Spread(Side, ManyPoints));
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
    void Settle() { QApplication::processEvents(); }
    void Press(int X, int Y)
    {
        for (QEvent::Type T : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            const QPointF At(X + 0.5, Y + 0.5);
            QMouseEvent Ev(T, At, W<TPaintBoxWidget>(*Form, "pbDocument")->mapToGlobal(At), Qt::LeftButton,
                T == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &Ev);
        }
    }
    // One Redraw and the repaint it brings, timed: what every change of
    // the points costs at least while the renderer rebuilds its image.
    double RedrawSeconds()
    {
        const double R0 = ThreadSeconds();
        Doc(*Form).Draw->Redraw();
        Settle();
        return ThreadSeconds() - R0;
    }
};

// Each iteration: the step with everything it repaints (timed), then one
// Redraw alone (timed apart), so both costs are measured side by side.
template <class TStep>
void MeasureAgainstRedraw(benchmark::State& State, TWindow& W, TStep Step, const char* Name)
{
    double StepSeconds = 0, RedrawSeconds = 0;
    int N = 0;
    for (auto _ : State) {
        const double T0 = ThreadSeconds();
        Step(N);
        W.Settle();
        StepSeconds += ThreadSeconds() - T0;
        State.PauseTiming();
        RedrawSeconds += W.RedrawSeconds();
        State.ResumeTiming();
        ++N;
    }
    State.counters[std::string(Name) + "_ms"] = 1000 * StepSeconds / N;
    State.counters["redraw_ms"] = 1000 * RedrawSeconds / N;
    State.counters[std::string(Name) + "_per_redraw"] = StepSeconds / RedrawSeconds;
}

void BM_PressBesideOtherSeries(benchmark::State& State)
{
    TWindow W;
    W.Silent.AcceptInput = true; // Insert Series takes the name it offers
    Trigger(*W.Form, "aInsertSeries");
    W.Silent.AcceptInput = false;
    ChooseSeries(*W.Form, 1);
    W.Settle();
    MeasureAgainstRedraw(
        State, W, [&W](int N) { W.Press(600 + (N * 7) % 600, 500 + (N * 13) % 400); }, "press");
    if (In(*W.Form).GetSeries(1)->Count() != int(State.iterations()))
        State.SkipWithError("a press did not gather its point");
}
BENCHMARK(BM_PressBesideOtherSeries)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A press into the big series itself, shown in the grid: the grid gets one row.
void BM_PressIntoShownBigSeries(benchmark::State& State)
{
    TWindow W;
    MeasureAgainstRedraw(
        State, W, [&W](int N) { W.Press(600 + (N * 7) % 600, 500 + (N * 13) % 400); }, "press");
}
BENCHMARK(BM_PressIntoShownBigSeries)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Undo and redo, alternately, of the 100 000-point batch shown in the grid.
void BM_UndoRedoBatch(benchmark::State& State)
{
    TWindow W;
    MeasureAgainstRedraw(
        State, W,
        [&W](int N) {
            if (N % 2 == 0)
                Act(*W.Form, "aUndo")->trigger();
            else
                Act(*W.Form, "aRedo")->trigger();
        },
        "step");
}
BENCHMARK(BM_UndoRedoBatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- The grid alone ----

// A shown grid over one series of Points points, no renderer.
struct TGrid
{
    TDataInput Input;
    TSeriesGridModel Model { &Input };
    TCoordGrid View;

    explicit TGrid(int Points)
    {
        App();
        Input.SetOrigin({ 0, 1000 });
        Input.SetPointX({ 1000, 1000 });
        Input.SetPointY({ 0, 0 });
        Input.SetScaleX(100);
        Input.SetScaleY(50);
        Input.AddSeries()->AddPoints(Spread(1000, Points));
        View.setModel(&Model);
        View.resize(300, 600);
        Model.Fill(0);
        View.show();
        QApplication::processEvents();
    }
};

// One point appended to the series, then the grid told of its one row (the
// signal's way). What the view does at once is counted (its header, its
// selection); the repaint, the same either way, comes after the run.
void BM_GridRowInserted(benchmark::State& State)
{
    TGrid G(int(State.range(0)));
    TDataSet& S = *G.Input.GetSeries(0);
    for (auto _ : State) {
        S.Points.push_back({ 500, 500 });
        G.Model.PointsInserted(S.Count() - 1, S.Count() - 1);
    }
    QApplication::processEvents();
}
// The same point, then the whole grid filled again (a model reset).
void BM_GridRefilled(benchmark::State& State)
{
    TGrid G(int(State.range(0)));
    TDataSet& S = *G.Input.GetSeries(0);
    for (auto _ : State) {
        S.Points.push_back({ 500, 500 });
        G.Model.Fill(0);
    }
    QApplication::processEvents();
}
// Both with the repaint of the grid after each point.
void BM_GridRowInsertedPainted(benchmark::State& State)
{
    TGrid G(int(State.range(0)));
    TDataSet& S = *G.Input.GetSeries(0);
    for (auto _ : State) {
        S.Points.push_back({ 500, 500 });
        G.Model.PointsInserted(S.Count() - 1, S.Count() - 1);
        G.View.repaint();
    }
}
void BM_GridRefilledPainted(benchmark::State& State)
{
    TGrid G(int(State.range(0)));
    TDataSet& S = *G.Input.GetSeries(0);
    for (auto _ : State) {
        S.Points.push_back({ 500, 500 });
        G.Model.Fill(0);
        G.View.repaint();
    }
}
BENCHMARK(BM_GridRowInserted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRefilled)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRowInsertedPainted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRefilledPainted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

} // namespace
