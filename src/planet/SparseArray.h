#pragma once
// An array whose memory is taken from the system only where it is written: fresh zero pages, mapped as
// they are first touched. A full-size grid of which a process builds one part (a tile's points,
// TilePlanet.h) then costs the memory of that part, and its indexing stays the whole grid's. Elements
// never written hold zero bytes. Preconditions: T is trivially copyable and destructible.
#include <cstddef>
#include <new>
#include <span>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

template <class T> class SparseArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    SparseArray() = default;
    // Throws std::bad_alloc when the address space cannot be had. The pages are not reserved against the
    // memory (MAP_NORESERVE): only what is written counts.
    explicit SparseArray(size_t count) : mCount(count) {
        if (count == 0) return;
        void* pages = ::mmap(nullptr, bytes(), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        mData = static_cast<T*>(pages);
    }
    ~SparseArray() { release(); }
    SparseArray(SparseArray&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)), mCount(std::exchange(other.mCount, 0)) {}
    SparseArray& operator=(SparseArray&& other) noexcept {
        if (this != &other) {
            release();
            mData = std::exchange(other.mData, nullptr);
            mCount = std::exchange(other.mCount, 0);
        }
        return *this;
    }
    SparseArray(const SparseArray&) = delete;
    SparseArray& operator=(const SparseArray&) = delete;

    size_t size() const { return mCount; }
    T* data() { return mData; }
    const T* data() const { return mData; }
    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    std::span<T> span() { return {mData, mCount}; }
    std::span<const T> span() const { return {mData, mCount}; }
    operator std::span<const T>() const { return span(); }

private:
    size_t bytes() const { return mCount * sizeof(T); }
    void release() {
        if (mData != nullptr) ::munmap(mData, bytes());
        mData = nullptr;
    }

    T* mData = nullptr;
    size_t mCount = 0;
};
