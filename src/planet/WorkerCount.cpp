#include "planet/WorkerCount.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

unsigned usableCores() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return unsigned(std::max(1, CPU_COUNT(&allowed)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// The cores this process may use rather than the machine's: under taskset or a container's CPU set, a
// thread for each of the machine's cores would only take turns.
unsigned systemCores() {
    return std::min(usableCores(), kMostWorkers);
}

std::atomic<unsigned> gCount{systemCores()};

} // namespace

unsigned workerCount() {
    return gCount.load(std::memory_order_relaxed);
}

void setWorkerCount(unsigned count) {
    gCount.store(count == 0 ? systemCores() : std::min(count, kMostWorkers), std::memory_order_relaxed);
}

unsigned parseWorkerCount(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > long(kMostWorkers)) return 0;
    return unsigned(value);
}

std::string applyWorkerCountFromEnvironment() {
    const char* asked = std::getenv("GEODROME_THREADS");
    if (!asked || !*asked) return "";
    const unsigned count = parseWorkerCount(asked);
    setWorkerCount(count);
    if (count) return "";
    return "GEODROME_THREADS=" + std::string(asked) + " is not a thread count from 1 to " +
           std::to_string(kMostWorkers) + "; using " + std::to_string(systemCores()) + ".";
}
