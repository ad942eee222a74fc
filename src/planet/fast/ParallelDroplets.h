#pragma once
// Droplets on every core that give exactly the terrain of simulateDroplets (Erosion.h), one droplet
// after another, bit for bit, whatever the number of threads.
//
// A droplet lives at most maxDropletLifetime steps of one cell each, and reads and writes only the
// corners of the cells it passes and its brush around them: all it touches lies within a ball around
// its start point (dropletReach). Two droplets whose balls do not meet touch different vertices, so
// they leave the same terrain whichever runs first, or both at once. The droplets run in order on the
// threads, each on the terrain itself, and one waits only for the earlier droplets still running whose
// ball meets its own.
//
// Where each droplet starts is known beforehand, as long as every droplet draws its three numbers and
// no more. One that draws more (a fresh direction where the ground is level) moves the start of every
// later one: the later droplets that already ran are undone (each noted what it overwrote) and the run
// goes on after it. A droplet that faults is reported as it would be one after another: only once every
// droplet before it has run.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "planet/DropletPhysics.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/Vertex.h"
#include "planet/WorkerPool.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/MovedVertices.h"

namespace fast {

// How the parallel droplets went, counted since the scratch was made (for tests and benchmarks).
struct ParallelCounts {
    int64_t droplets = 0;       // run and kept
    int64_t waited = 0;         // waited for an earlier droplet near them
    int64_t shifted = 0;        // drew more than three numbers, so the droplets after them ran again
    int64_t undone = 0;         // undone for that reason
    int64_t sequential = 0;     // run one after another: see simulateDropletsInParallel
    double parallelSeconds = 0; // the stretches' droplets on the threads
    double serialSeconds = 0;   // the stretches' preparation and wrapping up, on one thread
};

// A position a droplet overwrote, to put back if it is undone.
struct UndoEntry {
    glm::vec3 position{0.0f};
    int32_t vertex = 0;
};

// An erosion-map value a droplet overwrote (ErosionMaps.h), to put back if it is undone: the flow at
// `vertex`, or the deposit at -1 - vertex.
struct MapUndoEntry {
    int32_t vertex = 0;
    float value = 0.0f;
};

// What one thread keeps: its droplets' undo notes and what they moved. On a cache line of its own.
struct alignas(64) DropletThread {
    std::vector<UndoEntry> undo; // the notes are its first `noted`; grown, never shrunk
    size_t noted = 0;
    std::vector<MapUndoEntry> mapUndo; // the same for the erosion maps, when they are recorded
    size_t mapNoted = 0;
    MovedVertices moved;
};

// One droplet of a stretch run in parallel; on a cache line of its own, as threads write them side by side.
struct alignas(64) StretchDroplet {
    Random15 start;   // its state if the droplets before it drew three numbers each
    Random15 end;     // its state after it ran
    glm::vec3 centre; // where it starts, on the unit sphere (near enough: the reach allows for it)
    int32_t thread = 0;
    size_t undoFirst = 0, undoLast = 0;       // its notes in that thread's undo
    size_t mapUndoFirst = 0, mapUndoLast = 0; // its notes in that thread's mapUndo
    bool ran = false;
    bool notedAll = true;     // it noted every position it overwrote (it stops once nothing can undo it)
    bool interrupted = false; // memory ran out for its notes: undone, then run in turn
    bool faulted = false;
    DropletFault fault = DropletFault::BrokenHeights;
};

// What the parallel droplets keep between batches: the threads and their scratch.
struct ParallelDroplets {
    std::unique_ptr<WorkerPool> pool;
    std::vector<DropletThread> threads;
    std::vector<StretchDroplet> droplets;         // the stretch's
    std::vector<Random15> starts;                 // the stretch's start states, and the one after it
    std::unique_ptr<std::atomic<uint8_t>[]> done; // per droplet of the stretch
    int32_t sequentialAhead = 0;                  // droplets to run one after another before the next stretch
    // Droplets past one that drew more are not run, as their starts are wrong; tests run them anyway
    // (to be undone) so that undoing happens whatever the timing.
    bool skipPastShift = true;
    ParallelCounts counts;
};

// The radius of the ball, as a chord of the unit sphere, that holds all a droplet touches around its
// start. A grid step is at most 2 / (N - 1) long on the cube (across a face edge too: the crossing
// unfolds the neighbouring face), and the sphere is the cube's points scaled to unit length, which moves
// no two of them further apart.
double dropletReach(int32_t n, int32_t lifetime, int32_t brushReach);

// Where a droplet that starts from `random` begins, on the unit sphere: its first place on the cube,
// pushed out. Arithmetic alone: the droplets' memory is not touched before they run.
glm::vec3 dropletCentre(int32_t n, Random15 random);

// The droplets of one stretch: enough to keep every thread busy, few enough that the undo notes stay
// small.
int32_t stretchSize(unsigned threads);

// Makes `scratch` ready for `threads` threads. False, with the scratch released, when memory ran out:
// then run the droplets one after another.
bool prepareParallelDroplets(ParallelDroplets& scratch, unsigned threads);

// As simulateDroplets (Erosion.h), on the threads prepareParallelDroplets made ready. Runs them one after
// another where that is as fast: on one thread, when a droplet's reach is as big as the planet (small
// grids, long lives), when every droplet draws a fresh direction (an inertia of 1), and for a stretch
// after one did. With `maps` records into them what one after another would record, in the same order:
// a droplet's records lie within its reach, as its writes do, and are noted and undone with them.
std::optional<DropletFault>
simulateDropletsInParallel(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                           const PlanetSettings& settings, Random15& random, int32_t count,
                           MovedVertices& moved, ParallelDroplets& scratch, ErosionMaps* maps = nullptr);

} // namespace fast
