#pragma once
// The one WorkerPool that every parallel loop (parallelFor) and the parallel droplets run on, so that no
// loop starts threads of its own. It has more than one caller: the main thread (regeneration, normals,
// the droplets, which hold it for a whole stretch) and the window's export thread (the PNG writer's
// bands) at the same time. A caller that finds it held does its work on its own thread instead of
// waiting: a loop inside a loop's body finds it held by the outer loop and would wait forever, and a
// frame would stall behind an export. Either way every index is still handled by exactly one call, so
// the result does not change; only the time does.
#include "planet/WorkerPool.h"

// The shared pool, held by one caller at a time for as long as this object lives. Not movable: it is
// let go on the thread that took it.
class SharedPoolHold {
public:
    // Takes the pool, made (or made again) with `threads` threads, the caller among them. pool() is null
    // when `threads` is below 2, when another caller holds the pool (from another thread, or this one: a
    // loop inside a loop's body), or when memory ran out for its threads (none of them is left running).
    explicit SharedPoolHold(unsigned threads);
    ~SharedPoolHold();
    SharedPoolHold(const SharedPoolHold&) = delete;
    SharedPoolHold& operator=(const SharedPoolHold&) = delete;

    WorkerPool* pool() const { return mPool; }

private:
    WorkerPool* mPool = nullptr;
};
