#pragma once
// Splits [0, count) into contiguous chunks and runs body(begin, end) on each, across the cores, and
// returns when all are done. Every index is handled by exactly one call, so a body that writes only
// its own indices gives results independent of the number of threads.
// A chunk whose thread cannot be started (no memory for its stack) runs on the calling thread instead;
// an exception thrown by any chunk is thrown again here once every chunk has ended (the first one, in
// chunk order), so a caller can treat running out of memory in a worker as it would on its own thread.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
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
    const size_t chunk = (count + workers - 1) / workers;
    std::vector<std::exception_ptr> failures(workers);
    auto runChunk = [&](size_t w) {
        const size_t begin = std::min(count, w * chunk), end = std::min(count, begin + chunk);
        if (begin >= end) return;
        try {
            body(begin, end);
        } catch (...) {
            failures[w] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    size_t started = 1;
    for (; started < workers; ++started) {
        try {
            threads.emplace_back(runChunk, started);
        } catch (const std::system_error&) {
            break; // the chunks left run here
        }
    }
    runChunk(0);
    for (size_t w = started; w < workers; ++w) runChunk(w);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}
