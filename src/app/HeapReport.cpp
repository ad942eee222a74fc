/*
 * Keeps a running byte count that allocations raise and releases lower, and prints it beside
 * glibc's own figure.
 */
#include "app/HeapReport.h"

#include <atomic>
#include <cstdlib>
#include <iostream>

#include <malloc.h>

namespace {
// Relaxed order suffices: no other data depends on this counter, and concurrent updates still all
// count.
std::atomic<size_t> newBytes{0};
} // namespace

void countNewBytes(size_t bytes) {
    newBytes.fetch_add(bytes, std::memory_order_relaxed);
}
void countDeletedBytes(size_t bytes) {
    newBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

bool heapReportRequested() {
    static const bool requested = std::getenv("GEODROME_HEAP_REPORT") != nullptr;
    return requested;
}

size_t newBytesInUse() {
    return newBytes.load(std::memory_order_relaxed);
}

size_t mallocBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Adds blocks malloc maps separately, which the arena figure leaves out.
    return info.uordblks + info.hblkhd;
}

void reportHeapInUse() {
    std::cerr << "heap in use: " << newBytesInUse() << " new, " << mallocBytesInUse() << " malloc"
              << std::endl;
}
