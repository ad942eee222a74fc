#pragma once
// Droplets on every core that give exactly the terrain of simulateDroplets (Erosion.h), one droplet
// after another, bit for bit, whatever the number of threads.
//
// A window of consecutive droplets runs at once, each against the terrain as the window found it
// overlaid with its own writes (DropletCache.h), from the random state it would start from if every
// droplet before it drew its three numbers and no more. Then, in droplet order, a droplet whose start
// state is the true one and none of whose reads an earlier droplet of the window wrote copies its writes
// in as they are: it saw what it would have seen in turn. Any other droplet runs again, in its turn, on
// the terrain as it now is. A droplet that drew more than three numbers (a fresh direction) leaves every
// later start state wrong: the window ends after it and the next begins there.
//
// The droplets committed as they are wrote different vertices (each one read all it wrote, and none
// read what an earlier one wrote), so each thread copies in the writes of its own droplets, on its own
// core, where they are still in the cache: before a droplet runs again, and at the end of the window.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gpu/Vertex.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/WorkerPool.h"
#include "planet/fast/DropletCache.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/MovedVertices.h"

namespace fast {

// How the windows went, counted since the scratch was made (for the benchmarks).
struct WindowCounts {
    int64_t windows = 0;
    int64_t droplets = 0; // committed
    int64_t runAgain = 0; // committed after running again: a read written earlier in the window, or a fault
    int64_t cutShort = 0; // windows ended early by a droplet that drew more than three numbers
    double asideSeconds = 0;  // running droplets aside, all threads at once
    double commitSeconds = 0; // committing: the checks, the copies and the droplets run again
};

// One droplet of the window, run aside.
struct AsideDroplet {
    Random15 start; // its state if the droplets before it drew three numbers each
    Random15 end;   // its state after it ran
    int32_t thread = 0;
    size_t first = 0, last = 0; // its entries in that thread's cache
    bool ran = false;           // false: it failed aside (SpeculationFailed, or no memory)
    bool asIs = false;          // committed with the writes it made aside
};

// What the parallel droplets keep between batches: the threads, a cache per thread, the window's
// marks. Sized on first use; resized when the grid or the thread count changes.
struct ParallelDroplets {
    std::unique_ptr<WorkerPool> pool;
    std::vector<DropletCache> caches;   // one per thread
    std::vector<uint8_t> writtenMarks;  // per vertex: the window number that last wrote it
    uint8_t window = 0;                 // the current window's number, 1 ... 255 (0 marks nothing)
    std::vector<AsideDroplet> droplets; // the window's
    MovedVertices runAgainMoved;        // scratch of a droplet run again
    WindowCounts counts;
};

// The droplets of one window, at most: few enough that droplets rarely meet, enough to keep every
// thread busy between two commits.
int32_t windowSize(unsigned threads);

// Makes `scratch` ready for `threads` threads on a grid of `vertexCount` vertices. False, with the
// scratch released, when memory ran out: then run the droplets one after another.
bool prepareParallelDroplets(ParallelDroplets& scratch, size_t vertexCount, unsigned threads);

// As simulateDroplets (Erosion.h), on the threads prepareParallelDroplets made ready for this grid.
void simulateDropletsInParallel(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                                const PlanetSettings& settings, Random15& random, int32_t count,
                                MovedVertices& moved, ParallelDroplets& scratch);

} // namespace fast
