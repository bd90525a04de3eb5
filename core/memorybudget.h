#pragma once
// Memory shared by work running at once: each piece of work takes its share
// before it starts and gives it back when done. A piece waits until its share
// fits beside what is already taken; one larger than the whole budget waits
// until nothing else runs and then runs alone. So running N pieces at once
// never needs more than the budget, or than the largest piece.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TMemoryBudget
{
public:
    explicit TMemoryBudget(int64_t ABytes)
        : Budget(ABytes)
    { }

    // Waits until Bytes fit (or nothing else holds any), then holds them.
    void Take(int64_t Bytes);
    // Gives back what Take took.
    void Give(int64_t Bytes);

    int64_t Bytes() const { return Budget; }
    // Half the machine's memory: what the batch tool uses by default.
    static int64_t HalfTheMachine();

    // Holds a share for its lifetime.
    class THold
    {
    public:
        THold(TMemoryBudget& ABudget, int64_t ABytes)
            : Owner(ABudget)
            , Share(ABytes)
        {
            Owner.Take(Share);
        }
        ~THold() { Owner.Give(Share); }
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TMemoryBudget& Owner;
        int64_t Share;
    };

private:
    const int64_t Budget;
    std::mutex Mutex;
    std::condition_variable Changed;
    int64_t Held = 0;
    int Holders = 0;
};
