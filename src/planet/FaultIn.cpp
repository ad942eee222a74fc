/*
 * Readies the whole pages inside a range, asking for huge pages before populating them; outside
 * Linux it does nothing.
 */
#include "planet/FaultIn.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void faultIn(void* data, size_t bytes) {
#if defined(__linux__)
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Start rounds up, end down: with 4096-byte pages, 5000 bytes at 4000 give 4096 to 8192.
    const uintptr_t first = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(page - 1);
    if (end <= first) return;
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
#else
    (void)data;
    (void)bytes;
#endif
}
