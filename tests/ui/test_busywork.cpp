// Long work off the GUI thread: the window's events go on while it runs, its
// result and its failure come back to the caller.

#include "ui/busywork.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

TEST(BusyWork, TheGuiThreadHandlesEventsWhileTheWorkRuns)
{
    QWidget Window;
    Window.show();
    std::atomic<bool> TimerRan { false };
    std::atomic<bool> WorkSawIt { false };
    std::thread::id WorkThread;
    // Fires only when the GUI thread gets back to its event loop.
    QTimer::singleShot(0, &Window, [&] { TimerRan = true; });
    RunBusy(&Window, QStringLiteral("Working..."), [&] {
        WorkThread = std::this_thread::get_id();
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!TimerRan && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        WorkSawIt = TimerRan.load();
    });
    EXPECT_TRUE(WorkSawIt);
    EXPECT_NE(WorkThread, std::this_thread::get_id());
    // The indicator is gone, and the cursor is the window's own again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyWork, AFailureComesBackToTheCaller)
{
    QWidget Window;
    try {
        RunBusy(&Window, QStringLiteral("Working..."), [] { throw std::runtime_error("page 3 is damaged"); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "page 3 is damaged");
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// With a Cancel button: a press on it, once the indicator shows, sets the
// flag the work watches; the work stops and the caller hears it was
// cancelled, not what the stopped work threw. Left alone, the work ends as
// usual and its failure still comes back.
TEST(BusyWork, CancelStopsTheWorkAndSaysSo)
{
    QWidget Window;
    Window.show();
    bool Pressed = false;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &Window, [&] {
        auto* Busy = Window.findChild<QProgressDialog*>(QStringLiteral("BusyIndicator"));
        if (!Busy || !Busy->isVisible() || Pressed)
            return;
        auto* Cancel = Busy->findChild<QPushButton*>();
        ASSERT_NE(Cancel, nullptr);
        EXPECT_EQ(Cancel->text(), QStringLiteral("Cancel"));
        Pressed = true;
        Cancel->click();
    });
    Watch.start(20);
    bool Saw = false;
    const bool Finished
        = RunBusyCancellable(&Window, QStringLiteral("Reading..."), [&](const std::atomic<bool>& Cancel) {
              const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (!Cancel && std::chrono::steady_clock::now() < Until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              Saw = Cancel.load();
              throw std::runtime_error("reading was cancelled");
          });
    Watch.stop();
    EXPECT_TRUE(Pressed);
    EXPECT_TRUE(Saw);
    EXPECT_FALSE(Finished);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_TRUE(RunBusyCancellable(&Window, QStringLiteral("Reading..."), [](const std::atomic<bool>&) {}));
    EXPECT_THROW(RunBusyCancellable(&Window, QStringLiteral("Reading..."),
                     [](const std::atomic<bool>&) { throw std::runtime_error("page 3 is damaged"); }),
        std::runtime_error);
}

} // namespace
