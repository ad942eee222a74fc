#pragma once
// How a thread waits for another that is about to finish: a few thousand turns of a cpu-relax (the
// awaited thread usually ends within microseconds, far less than a sleep and a wake-up take), then
// whatever the caller gives to stop taking the core the awaited thread may need.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Tells the core this thread is spinning: the other hardware thread of the core runs faster, and the
// loop's exit costs no mispredicted memory order.
inline void cpuRelax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Returns once done() is true: it asks `spins` times with a cpu-relax between, then calls idle() between
// asks (a yield, or a wait that returns once done() may have changed). Both are called on this thread.
template <class Done, class Idle> void spinThen(int spins, Done&& done, Idle&& idle) {
    for (int spin = 0; spin < spins; ++spin) {
        if (done()) return;
        cpuRelax();
    }
    while (!done()) idle();
}
