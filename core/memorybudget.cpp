/*
 * Waits on one mutex and condition variable for a share to fit, and reads the machine's physical
 * memory.
 */
#include "core/memorybudget.h"

#include <unistd.h>

void TMemoryBudget::Take(int64_t Bytes)
{
    std::unique_lock<std::mutex> Lock(Mutex);
    // Holders == 0 lets a share larger than the budget run once nothing else is held.
    Changed.wait(Lock, [&] { return Holders == 0 || Held + Bytes <= Budget; });
    Held += Bytes;
    ++Holders;
}

void TMemoryBudget::Give(int64_t Bytes)
{
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        Held -= Bytes;
        --Holders;
    }
    Changed.notify_all();
}

int64_t TMemoryBudget::HalfTheMachine()
{
    const long Pages = sysconf(_SC_PHYS_PAGES);
    const long PageSize = sysconf(_SC_PAGE_SIZE);
    if (Pages <= 0 || PageSize <= 0)
        return int64_t(2) << 30; // unknown: a modest machine's half
    return int64_t(Pages) * PageSize / 2;
}
