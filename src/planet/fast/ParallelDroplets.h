#pragma once
// Droplets on every core that give exactly the terrain of simulateDroplets (Erosion.h), one droplet
// after another, bit for bit, whatever the number of threads.
//
// A droplet lives at most maxDropletLifetime steps of one cell each, and reads and writes only the
// corners of the cells it passes and its brush around them: all it touches lies within a ball around
// its start point (dropletReach, DropletReach.h). Two droplets whose balls do not meet touch different
// vertices, so they leave the same terrain whichever runs first, or both at once. Each thread runs, in
// order, the droplets that start in its own region of the planet (DropletRegions.h), on the terrain
// itself: the vertices they wear stay in its core's cache. A droplet whose ball may reach another
// region waits only for that region's earlier droplets still to run whose balls meet its own (and for
// those whose balls do not reach where it starts, only once a step of its own comes near them), and a
// thread that would wait runs its later droplets first where they need not.
//
// Where each droplet starts is known beforehand, as long as every droplet draws its three numbers and
// no more. One that draws more (a fresh direction where the ground is level) moves the start of every
// later one: the later droplets that already ran are undone (each noted what it overwrote) and the run
// goes on after it. A droplet that faults is reported as it would be one after another: only once every
// droplet before it has run.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "planet/DropletPhysics.h"
#include "planet/ErosionMaps.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/Vertex.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/MovedVertices.h"
#include "planet/fast/PositionCopy.h"

namespace fast {

// How the parallel droplets went, counted since they were first prepared (for tests and benchmarks).
struct ParallelCounts {
    int64_t droplets = 0;       // run and kept
    int64_t waited = 0;         // waited for an earlier droplet near them, before they started or on the way
    int64_t putOff = 0;         // would have waited, so ran after a later droplet that need not
    int64_t shifted = 0;        // drew more than three numbers, so the droplets after them ran again
    int64_t undone = 0;         // undone for that reason
    int64_t sequential = 0;     // run one after another: see simulateDropletsInParallel
    double parallelSeconds = 0; // the stretches' predicted starts and droplets, on the threads
    double serialSeconds = 0;   // the stretches' preparation and wrapping up, on one thread
};

// What becomes of the droplets after one that drew more than three numbers: their starts are wrong.
enum class PastAShift {
    Skip,       // not run: the program's choice
    RunAndUndo, // run all the same, then undone: slower; for tests, so that undoing happens whatever the
                // timing
};

struct ParallelDropletsState; // ParallelDroplets.cpp

// What the parallel droplets keep between batches (their threads' scratch and their counts), opaque.
// Empty until prepareParallelDroplets; movable, not copyable.
class ParallelDroplets {
public:
    ParallelDroplets();
    ~ParallelDroplets();
    ParallelDroplets(ParallelDroplets&&) noexcept;
    ParallelDroplets& operator=(ParallelDroplets&&) noexcept;

private:
    std::unique_ptr<ParallelDropletsState> mState;
    friend std::unique_ptr<ParallelDropletsState>& stateOf(ParallelDroplets&);
    friend const ParallelDropletsState* stateOf(const ParallelDroplets&);
};

// Makes `scratch` ready for `threads` threads (at least 1), keeping its counts. False, with the scratch
// emptied, when memory ran out: then run the droplets one after another.
bool prepareParallelDroplets(ParallelDroplets& scratch, unsigned threads,
                             PastAShift pastAShift = PastAShift::Skip);

// As simulateDroplets (Erosion.h), on the threads prepareParallelDroplets made ready (a precondition), on
// the shared pool (SharedPool.h). Runs them one after another where that is as fast: on one thread or one
// core, when a droplet's reach is as big as the planet (small grids, long lives), when every droplet
// draws a fresh direction (an inertia of 1), for a stretch after one did, and for a stretch that finds
// the pool held by another caller. With `maps` records into them what one after another would record,
// in the same order: a droplet's records lie within its reach, as its writes do, and are noted and
// undone with them. Returns a droplet's fault as simulateDroplets does.
std::optional<DropletFault>
simulateDropletsInParallel(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                           const PlanetSettings& settings, Random15& random, int32_t count,
                           MovedVertices& moved, ParallelDroplets& scratch, ErosionMaps* maps = nullptr);
// The same on the positions alone (PositionCopy.h's store of the whole grid: batch mode's planet).
std::optional<DropletFault>
simulateDropletsInParallel(std::span<CopiedPosition> positions, int32_t n, const CompactBrush& brush,
                           const PlanetSettings& settings, Random15& random, int32_t count,
                           MovedVertices& moved, ParallelDroplets& scratch, ErosionMaps* maps = nullptr);

// All zero before the first prepareParallelDroplets, and after one that ran out of memory.
ParallelCounts parallelCounts(const ParallelDroplets& scratch);

} // namespace fast
