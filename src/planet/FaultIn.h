#pragma once
// Big arrays made ready in bulk. Fresh memory is mapped one 4 KiB page at a time on first touch, and on a
// virtual machine each of those faults is slow: filling 360 MB that way can take longer than computing
// what goes into it. Asking for transparent huge pages and prefaulting the whole range at once costs a
// small fraction of that. Only the speed changes; a system without these requests just ignores them.
#include <cstddef>
#include <vector>

// Hints the kernel to back [data, data + bytes) with huge pages and maps it all now.
void faultIn(void* data, size_t bytes);

// Makes room for `count` elements; storage that has to be allocated is faulted in at once.
template <class T> void reserveFaultedIn(std::vector<T>& array, size_t count) {
    if (array.capacity() >= count) return;
    array.reserve(count);
    faultIn(array.data(), array.capacity() * sizeof(T));
}
