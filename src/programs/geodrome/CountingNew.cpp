#include <algorithm>
#include <cstdlib>
#include <new>

#include <malloc.h>

#include "app/HeapReport.h"

// The window program's global operator new and delete, counting what they hold for the heap report
// (malloc_usable_size on both sides, so the count needs no size from the caller). Linked into that
// program alone, so that no test or benchmark runs on it. Left out under AddressSanitizer, which
// replaces them itself.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

void* counted(void* p) {
    if (p) countNewBytes(malloc_usable_size(p));
    return p;
}

void* allocate(size_t size) {
    return counted(std::malloc(size ? size : 1));
}

void* allocateAligned(size_t size, std::align_val_t alignment) {
    const size_t a = std::max(size_t(alignment), sizeof(void*));
    void* p = nullptr;
    return posix_memalign(&p, a, size ? size : 1) == 0 ? counted(p) : nullptr;
}

void release(void* p) noexcept {
    if (!p) return;
    countDeletedBytes(malloc_usable_size(p));
    std::free(p);
}

void* orThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(size_t size) {
    return orThrow(allocate(size));
}
void* operator new[](size_t size) {
    return orThrow(allocate(size));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(size_t size, std::align_val_t a) {
    return orThrow(allocateAligned(size, a));
}
void* operator new[](size_t size, std::align_val_t a) {
    return orThrow(allocateAligned(size, a));
}
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, a);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, a);
}

void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
#endif
