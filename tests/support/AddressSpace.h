#pragma once
// For tests that run out of memory on purpose: a child process's address space limited (ulimit -v) to
// what it holds now plus some room.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
// Its shadow memory reserves terabytes of address space: no limit on it can be set.
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The process's address space now, in bytes.
inline size_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// Limits this process's address space to what it holds now plus `room` bytes.
inline void limitAddressSpace(size_t room) {
    const rlim_t limit = rlim_t(addressSpaceInUse() + room);
    const rlimit value{limit, limit};
    setrlimit(RLIMIT_AS, &value);
}
