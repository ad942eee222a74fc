#pragma once
// Running out of memory is an outcome to report, not a crash: a planet at a high detail, a wide
// heightmap or a worker thread can each ask for more than the machine has.
#include <new>
#include <system_error>

// Runs `work`; false when memory ran out on the way: an allocation that failed (std::bad_alloc), or a
// std::system_error. The parallel loops no longer throw one (without room for the shared pool's threads
// they run on the calling thread: SharedPool.h), but a lock or a thread started elsewhere still may when
// the system runs short. Whatever `work` had half built is the caller's to drop.
template <class Work> bool ranWithinMemory(Work&& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
