#pragma once
// A test hook for the soak: with GEODROME_HEAP_REPORT set in the environment, the window writes to
// standard error, at the start of every frame, "heap in use: <new bytes> new, <malloc bytes> malloc":
//   new    - bytes held through the global operator new (the program's own arrays and objects, and the
//            C++ parts of the libraries), counted by the window program's replacement of it
//            (src/programs/geodrome/CountingNew.cpp; 0 in anything else);
//   malloc - glibc's mallinfo2 for the whole C heap, the GL driver's share included (most of it).
// The resident size alone cannot tell a leak of ours from the driver's pages that glibc keeps; the first
// figure can. Under AddressSanitizer, whose own operator new stays in place, it reads 0.
#include <cstddef>

bool heapReportRequested();
size_t newBytesInUse();
size_t mallocBytesInUse();
void reportHeapInUse();
// What the counting operator new and delete report.
void countNewBytes(size_t bytes);
void countDeletedBytes(size_t bytes);
