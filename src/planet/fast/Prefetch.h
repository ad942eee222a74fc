#pragma once
// Asking for the cache lines a droplet is about to read or write, so that its steps do not wait on
// memory for each of them in turn. Only a hint: nothing it does changes a result.
#include <algorithm>
#include <cstdint>
#include <span>

#include "planet/DropletCrossing.h"
#include "planet/GridPlace.h"

namespace fast {

// Calls row(first, last) with the first and last vertex of each grid row within `reach` of the cell at p,
// on its face (the square clipped to it).
template <typename Row>
[[gnu::always_inline]] inline void forRowsAround(int32_t n, DropletPosition p, int32_t reach, Row&& row) {
    const int32_t column = std::clamp(int32_t(p.x), 0, n - 1), r = std::clamp(int32_t(p.y), 0, n - 1);
    const int32_t firstColumn = std::max(0, column - reach), lastColumn = std::min(n - 1, column + reach + 1);
    const int32_t lastRow = std::min(n - 1, r + reach + 1);
    for (int32_t y = std::max(0, r - reach); y <= lastRow; ++y)
        row(vertexAt(n, {firstColumn, y, p.face}), vertexAt(n, {lastColumn, y, p.face}));
}

enum class PrefetchFor { Reading, Writing };

// Asks for one cache line. GCC's dead-code elimination drops __builtin_prefetch in loops like
// forRowsAround's (nothing else there has an effect), and without the PRFCHW instructions (not in the
// x86-64 baseline) it drops a prefetch for writing altogether; so on x86 the instruction is written out.
// A read prefetch brings the line all the same, and on one core it arrives ready to be written.
[[gnu::always_inline]] inline void prefetchLine(const char* line, PrefetchFor use) {
#if defined(__x86_64__) || defined(__i386__)
#if defined(__PRFCHW__)
    if (use == PrefetchFor::Writing) {
        asm volatile("prefetchw %0" : : "m"(*line));
        return;
    }
#endif
    (void)use;
    asm volatile("prefetcht0 %0" : : "m"(*line));
#else
    if (use == PrefetchFor::Writing)
        __builtin_prefetch(line, 1);
    else
        __builtin_prefetch(line, 0);
#endif
}

// Asks for the cache lines of [first, end).
[[gnu::always_inline]] inline void prefetchSpan(const void* first, const void* end, PrefetchFor use) {
    const char* line = static_cast<const char*>(first);
    const char* stop = static_cast<const char*>(end);
    for (; line < stop; line += 64) prefetchLine(line, use);
    prefetchLine(stop - 1, use);
}

// Asks for the cache lines of the vertices (or their copied positions) within `reach` of the cell at p
// (on its face): a droplet's first steps would otherwise wait on memory for each of them in turn.
template <typename Item>
void prefetchAround(std::span<const Item> items, int32_t n, DropletPosition p, int32_t reach,
                    PrefetchFor use = PrefetchFor::Writing) {
    forRowsAround(n, p, reach, [&](int32_t first, int32_t last) {
        prefetchSpan(&items[size_t(first)], &items[size_t(last)] + 1, use);
    });
}

} // namespace fast
