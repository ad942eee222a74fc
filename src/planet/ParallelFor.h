#pragma once
// Splits [0, count) into contiguous chunks and runs body(begin, end) on each, across the cores, and
// returns when all are done. Every index is handled by exactly one call, so a body that writes only
// its own indices gives results independent of the number of threads.
// The chunks run on the shared pool's kept threads (SharedPool.h): starting threads for every loop
// costs more than a short loop's work. When the pool is held by another caller, when this is a loop
// inside a loop's body, or when the pool's threads cannot be started (no memory for their stacks), every
// chunk runs on the calling thread instead, one after another. An exception thrown by any chunk is
// thrown again here once every chunk has ended (the first one, in chunk order), so a caller can treat
// running out of memory in a worker as it would on its own thread.
// Preconditions: body may be called from several threads at once, on disjoint ranges.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

#include "planet/SharedPool.h"
#include "planet/WorkerCount.h"

template <class Body> void parallelFor(size_t count, size_t minChunk, Body&& body) {
    const unsigned threads = workerCount();
    const size_t workers =
        std::min<size_t>(threads, std::max<size_t>(1, count / std::max<size_t>(1, minChunk)));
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
    // Made for every thread workerCount() asks for, not for this loop's chunks: a short loop that needs
    // fewer would otherwise make the pool anew each time. Its threads past the chunks have nothing to do.
    const SharedPoolHold hold(threads);
    if (WorkerPool* pool = hold.pool())
        pool->run([&](unsigned w) {
            if (w < workers) runChunk(w);
        });
    else
        for (size_t w = 0; w < workers; ++w) runChunk(w);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}
