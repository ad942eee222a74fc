// How long one cache line takes to go from a core to another and back: two threads on the first two
// processors this process may use hand a counter to each other. The droplets on every core read a few
// of the other threads' lines for each droplet near a border, so their speed-up over one thread moves
// with this figure. On a virtual machine it moves with where the host puts the processors, from under
// 100 ns to over 400 ns on the same pair within minutes: read the droplets' figures beside it.
//   build/bench/bench_cores
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "planet/SpinWait.h"

namespace {

// The first `count` processors in `set`, or fewer if it has fewer.
std::vector<int> firstProcessors(const cpu_set_t& set, int count) {
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && int(cpus.size()) < count; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

bool pinThisThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

void CoreRoundTrip(benchmark::State& state) {
    constexpr int64_t kTripsAnIteration = 1000;
    cpu_set_t before;
    if (pthread_getaffinity_np(pthread_self(), sizeof before, &before) != 0) CPU_ZERO(&before);
    const std::vector<int> cpus = firstProcessors(before, 2);
    if (cpus.size() < 2) {
        state.SkipWithError("needs two processors");
        return;
    }
    // The counter is odd while the partner has the turn, even while this thread has it.
    alignas(64) std::atomic<int64_t> ball{0};
    alignas(64) std::atomic<bool> stop{false};
    std::thread partner([&] {
        pinThisThread(cpus[1]);
        for (int64_t mine = 1;; mine += 2) {
            while (ball.load(std::memory_order_acquire) != mine) {
                if (stop.load(std::memory_order_relaxed)) return;
                cpuRelax();
            }
            ball.store(mine + 1, std::memory_order_release);
        }
    });
    const bool pinned = pinThisThread(cpus[0]);
    int64_t next = 0;
    for (auto _ : state)
        for (int64_t trip = 0; trip < kTripsAnIteration; ++trip) {
            ball.store(next + 1, std::memory_order_release);
            next += 2;
            while (ball.load(std::memory_order_acquire) != next) cpuRelax();
        }
    stop.store(true, std::memory_order_relaxed);
    partner.join();
    // The benchmarks after this one run where they would have.
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    if (!pinned) state.SkipWithError("could not pin to a processor");
    state.counters["roundTrip"] =
        benchmark::Counter(double(state.iterations() * kTripsAnIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("processors " + std::to_string(cpus[0]) + " and " + std::to_string(cpus[1]));
}
BENCHMARK(CoreRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
