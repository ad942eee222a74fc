#include "planet/SharedPool.h"

#include <atomic>
#include <memory>

#include "planet/OutOfMemory.h"

namespace {

std::atomic<bool> gHeld{false};
std::unique_ptr<WorkerPool> gPool; // changed only by its holder

} // namespace

SharedPoolHold::SharedPoolHold(unsigned threads) {
    // A loop inside a loop's body finds the pool held by the outer loop, as another thread's would.
    if (threads < 2 || gHeld.exchange(true, std::memory_order_acquire)) return;
    // The thread count follows workerCount(), which tests and batch mode's --threads change.
    const bool ready = ranWithinMemory([&] {
        if (!gPool || gPool->size() != threads) {
            gPool.reset();
            gPool = std::make_unique<WorkerPool>(threads);
        }
    });
    if (!ready) {
        // A thread could not get its stack: the caller runs the work itself, as it would without threads.
        gHeld.store(false, std::memory_order_release);
        return;
    }
    mPool = gPool.get();
}

SharedPoolHold::~SharedPoolHold() {
    if (mPool) gHeld.store(false, std::memory_order_release);
}
