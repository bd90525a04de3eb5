// The memory budget shared by work running at once: work waits until its
// share fits, work larger than the budget runs alone, and nothing waits for
// ever.

#include "core/memorybudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Runs every share on threads of its own at once, each holding its share a
// moment; returns the most held at one time and the most holders at once.
std::pair<int64_t, int> RunAll(TMemoryBudget& Budget, const std::vector<int64_t>& Shares)
{
    std::mutex Mutex;
    int64_t Held = 0, MostHeld = 0;
    int Holders = 0, MostHolders = 0;
    std::vector<std::thread> Threads;
    for (const int64_t Share : Shares)
        Threads.emplace_back([&, Share] {
            const TMemoryBudget::THold Hold(Budget, Share);
            {
                const std::lock_guard<std::mutex> Lock(Mutex);
                Held += Share;
                ++Holders;
                MostHeld = std::max(MostHeld, Held);
                MostHolders = std::max(MostHolders, Holders);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::lock_guard<std::mutex> Lock(Mutex);
            Held -= Share;
            --Holders;
        });
    for (std::thread& T : Threads)
        T.join();
    return { MostHeld, MostHolders };
}

TEST(MemoryBudget, WorkWaitsUntilItFits)
{
    TMemoryBudget Budget(100);
    // Eight pieces of 40: at most two fit at once.
    const auto [MostHeld, MostHolders] = RunAll(Budget, std::vector<int64_t>(8, 40));
    EXPECT_LE(MostHeld, 100);
    EXPECT_LE(MostHolders, 2);
}

TEST(MemoryBudget, WorkLargerThanTheBudgetRunsAlone)
{
    TMemoryBudget Budget(100);
    const auto [MostHeld, MostHolders] = RunAll(Budget, { 250, 250, 250, 250 });
    EXPECT_EQ(MostHeld, 250);
    EXPECT_EQ(MostHolders, 1);
    // Mixed with small work, the large piece still never shares.
    const auto Mixed = RunAll(Budget, { 10, 250, 10, 10, 250, 10 });
    EXPECT_LE(Mixed.first, 250);
}

TEST(MemoryBudget, SmallWorkRunsTogether)
{
    // Each piece, once it holds its share, waits for all four to hold
    // theirs: a budget that made them wait for one another would leave them
    // waiting (for at most a few seconds here).
    TMemoryBudget Budget(1000);
    std::atomic<int> Holding { 0 };
    std::atomic<int> Met { 0 };
    std::vector<std::thread> Threads;
    for (int i = 0; i < 4; ++i)
        Threads.emplace_back([&] {
            const TMemoryBudget::THold Hold(Budget, 10);
            ++Holding;
            const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (Holding < 4 && std::chrono::steady_clock::now() < Until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (Holding == 4)
                ++Met;
        });
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(Met, 4);
}

TEST(MemoryBudget, HalfTheMachineIsSomeMemory)
{
    EXPECT_GT(TMemoryBudget::HalfTheMachine(), int64_t(64) << 20);
}

} // namespace
