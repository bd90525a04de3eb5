// Dragging a point in the edit-points mode: one mouse move, from the event to
// the repainted picture area and status bar, on a 1 MP and a 25 MP picture
// in the same run. The move paints only the squares the dragged mark leaves
// and enters, so both should cost the same; a rebuild of the picture during
// the drag fails the run. One Redraw of the big picture is measured beside
// them for scale. Taking hold of the point and letting go is measured the
// same way.

#include "../tests/support/windowprobe.h"
#include "core/datadraw.h"
#include "core/prompter.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/view/paintboxwidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

QApplication& App()
{
    static int Argc = 1;
    static char Name[] = "bench_editpoints";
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

// A chart-like picture: white with a grid, encoded as PNG.
TPicture MakePicture(int Side)
{
    QImage Img(Side, Side, QImage::Format_RGB32);
    Img.fill(Qt::white);
    {
        QPainter P(&Img);
        P.setPen(QColor(200, 200, 200));
        for (int x = 0; x < Side; x += 50)
            P.drawLine(x, 0, x, Side - 1);
        for (int y = 0; y < Side; y += 50)
            P.drawLine(0, y, Side - 1, y);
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

constexpr TPoint Dragged { 300, 300 };

// A shown window over a Side x Side picture at 100 %, calibrated, its one
// series of 1000 points shown, in the edit-points mode with the point at
// Dragged pressed and already following the mouse.
struct TWindow
{
    TSilentPrompter Silent;
    TPrompter* Previous = SetPrompter(&Silent);
    std::unique_ptr<TMainForm> Form;

    explicit TWindow(int Side)
    {
        App();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Form = std::make_unique<TMainForm>();
        // The window opens it as a session.
        TMemoryPaintBox Box;
        TDocument D(&Box);
        D.SetPicture(MakePicture(Side), "chart.png", true);
        TDataInput& In = *D.Input;
        In.SetOrigin({ double(Side / 10), double(Side - Side / 10) });
        In.SetPointX({ double(Side - Side / 10), double(Side - Side / 10) });
        In.SetPointY({ double(Side / 10), double(Side / 10) });
        In.SetScaleX(100);
        In.SetScaleY(50);
        TDataSet* S = In.AddSeries();
        S->Points.push_back(Dragged);
        uint32_t Seed = 12345;
        for (int i = 1; i < 1000; ++i) {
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
        Trigger(*Form, "aModeEditPoints");
        Form->resize(1400, 900);
        Form->show();
        Settle();
        Send(QEvent::MouseButtonPress, Dragged.x, Dragged.y, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseMove, Dragged.x + 40, Dragged.y + 40, Qt::NoButton, Qt::LeftButton);
        Settle();
    }
    ~TWindow()
    {
        Form.reset();
        SetPrompter(Previous);
    }

    // Delivers everything pending and paints what is due, as the event loop would.
    void Settle() { QApplication::processEvents(); }

    void Send(QEvent::Type Type, int X, int Y, Qt::MouseButton Button, Qt::MouseButtons Held)
    {
        const QPointF At(X + 0.5, Y + 0.5);
        QMouseEvent E(
            Type, At, W<TPaintBoxWidget>(*Form, "pbDocument")->mapToGlobal(At), Button, Held, Qt::NoModifier);
        QApplication::sendEvent(static_cast<QWidget*>(W<TPaintBoxWidget>(*Form, "pbDocument")), &E);
    }
};

void BM_DragMove(benchmark::State& State)
{
    const int Side = int(State.range(0));
    TWindow W(Side);
    if (!::W<TPaintBoxWidget>(*W.Form, "pbDocument")->DragMark()) {
        State.SkipWithError("the point does not follow the mouse");
        return;
    }
    const int Redraws = Doc(*W.Form).Draw->RedrawCount;
    int Step = 0;
    for (auto _ : State) {
        W.Send(QEvent::MouseMove, 200 + (Step * 17) % 500, 200 + (Step * 29) % 400, Qt::NoButton,
            Qt::LeftButton);
        W.Settle();
        ++Step;
    }
    if (Doc(*W.Form).Draw->RedrawCount != Redraws)
        State.SkipWithError("a move rebuilt the picture");
    // The release moves the point, once.
    W.Send(QEvent::MouseButtonRelease, 250, 260, Qt::LeftButton, Qt::NoButton);
    if (In(*W.Form).GetSeries(0)->GetPoint(0) != TPointF { 250, 260 })
        State.SkipWithError("the release did not move the point");
    State.counters["megapixels"] = double(Side) * Side / 1e6;
}
BENCHMARK(BM_DragMove)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Taking hold of the point and letting go: the press, the move that starts
// the drag (the cross leaves its old place), Escape (it comes back), each
// painted. Only the cross's squares are laid out again, so both pictures
// should cost the same; a rebuild of the picture fails the run.
void BM_DragStartAndEscape(benchmark::State& State)
{
    const int Side = int(State.range(0));
    TWindow W(Side);
    auto Escape = [&] {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(::W<QScrollArea>(*W.Form, "sbWorkspace"), &Press);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(::W<QScrollArea>(*W.Form, "sbWorkspace"), &Release);
        W.Send(QEvent::MouseButtonRelease, Dragged.x + 40, Dragged.y + 40, Qt::LeftButton, Qt::NoButton);
        W.Settle();
    };
    Escape();
    const TDataDraw& Draw = *Doc(*W.Form).Draw;
    const int Redraws = Draw.RedrawCount;
    for (auto _ : State) {
        W.Send(QEvent::MouseButtonPress, Dragged.x, Dragged.y, Qt::LeftButton, Qt::LeftButton);
        W.Send(QEvent::MouseMove, Dragged.x + 40, Dragged.y + 40, Qt::NoButton, Qt::LeftButton);
        W.Settle();
        if (Draw.HiddenIndex() != 0) {
            State.SkipWithError("the cross did not leave its place");
            return;
        }
        Escape();
        if (Draw.HiddenIndex() != -1) {
            State.SkipWithError("Escape did not bring the cross back");
            return;
        }
    }
    if (Draw.RedrawCount != Redraws)
        State.SkipWithError("taking hold of the point rebuilt the picture");
    State.counters["megapixels"] = double(Side) * Side / 1e6;
}
BENCHMARK(BM_DragStartAndEscape)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// For scale: what a move would cost if it rebuilt the big picture.
void BM_RedrawBig(benchmark::State& State)
{
    TWindow W(5000);
    for (auto _ : State)
        Doc(*W.Form).Draw->Redraw();
    W.Settle();
}
BENCHMARK(BM_RedrawBig)->Unit(benchmark::kMicrosecond);

} // namespace
