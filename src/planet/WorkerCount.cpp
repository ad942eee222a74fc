#include "planet/WorkerCount.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

unsigned systemCores() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
}

unsigned initialCount() {
    const char* asked = std::getenv("GEODROME_THREADS");
    if (!asked || !*asked) return systemCores();
    const unsigned count = parseWorkerCount(asked);
    if (count) return count;
    std::cerr << "GEODROME_THREADS=" << asked << " is not a thread count from 1 to " << kMostWorkers
              << "; using " << systemCores() << "." << std::endl;
    return systemCores();
}

std::atomic<unsigned> gCount{initialCount()};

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
