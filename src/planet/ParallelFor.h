#pragma once
// Splits [0, count) into contiguous chunks and runs body(begin, end) on each, across the cores, and
// returns when all are done. Every index is handled by exactly one call, so a body that writes only
// its own indices gives results independent of the number of threads.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

#include "planet/WorkerCount.h"

template <class Body> void parallelFor(size_t count, size_t minChunk, Body&& body) {
    const size_t workers =
        std::min<size_t>(workerCount(), std::max<size_t>(1, count / std::max<size_t>(1, minChunk)));
    if (workers <= 1) {
        if (count) body(size_t(0), count);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    const size_t chunk = (count + workers - 1) / workers;
    for (size_t w = 1; w < workers; ++w) {
        const size_t begin = std::min(count, w * chunk), end = std::min(count, begin + chunk);
        if (begin < end) threads.emplace_back([&body, begin, end] { body(begin, end); });
    }
    body(size_t(0), std::min(count, chunk));
    for (std::thread& t : threads) t.join();
}
