#include "planet/WorkerPool.h"

#include <algorithm>

#include "planet/SpinWait.h"
#include "planet/WorkerCount.h"

namespace {

// About ten to fifty microseconds: longer than the gap between two windows of droplets, far shorter
// than the gap between two frames.
constexpr int kSpins = 4000;

// Waits until `value` is no longer `old`, spinning first for `spins` turns, then asleep.
uint32_t waitWhile(const std::atomic<uint32_t>& value, uint32_t old, int spins) {
    uint32_t now = old;
    spinThen(
        spins, [&] { return (now = value.load(std::memory_order_acquire)) != old; },
        [&] { value.wait(old, std::memory_order_acquire); });
    return now;
}

} // namespace

// With more threads than cores a spinning thread takes the core that the thread it waits for needs: the
// cores the process may use, which under taskset are fewer than the machine's.
WorkerPool::WorkerPool(unsigned threads) : mSpins(threads <= usableCores() ? kSpins : 0) {
    try {
        for (unsigned index = 1; index < threads; ++index)
            mThreads.emplace_back([this, index] { work(index); });
    } catch (...) {
        // No memory for another thread's stack: the ones started must end before the pool goes.
        stop();
        throw;
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::stop() {
    mStopping = true;
    mGeneration.fetch_add(1, std::memory_order_release);
    mGeneration.notify_all();
    for (std::thread& thread : mThreads) thread.join();
    mThreads.clear();
}

void WorkerPool::run(const std::function<void(unsigned)>& job) {
    if (mThreads.empty()) {
        job(0);
        return;
    }
    mJob = &job;
    mRunning.store(uint32_t(mThreads.size()), std::memory_order_relaxed);
    mGeneration.fetch_add(1, std::memory_order_release);
    mGeneration.notify_all();
    job(0);
    for (uint32_t running = mRunning.load(std::memory_order_acquire); running != 0;)
        running = waitWhile(mRunning, running, mSpins);
}

void WorkerPool::work(unsigned index) {
    uint32_t seen = 0;
    for (;;) {
        seen = waitWhile(mGeneration, seen, mSpins);
        if (mStopping) return;
        (*mJob)(index);
        if (mRunning.fetch_sub(1, std::memory_order_acq_rel) == 1) mRunning.notify_one();
    }
}
