#include "planet/SharedPool.h"

#include <atomic>
#include <memory>
#include <new>
#include <system_error>

namespace {

std::atomic<bool> gHeld{false};
std::unique_ptr<WorkerPool> gPool; // changed only by its holder

} // namespace

SharedPoolHold::SharedPoolHold(unsigned threads) {
    // A loop inside a loop's body finds the pool held by the outer loop, as another thread's would.
    if (threads < 2 || gHeld.exchange(true, std::memory_order_acquire)) return;
    try {
        // The thread count follows workerCount(), which tests and batch mode's --threads change.
        if (!gPool || gPool->size() != threads) {
            gPool.reset();
            gPool = std::make_unique<WorkerPool>(threads);
        }
    } catch (const std::system_error&) {
        // A thread could not get its stack: the caller runs the work itself, as it would without threads.
        gHeld.store(false, std::memory_order_release);
        return;
    } catch (const std::bad_alloc&) {
        gHeld.store(false, std::memory_order_release);
        return;
    }
    mPool = gPool.get();
}

SharedPoolHold::~SharedPoolHold() {
    if (mPool) gHeld.store(false, std::memory_order_release);
}
