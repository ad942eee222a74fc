#pragma once
// Which thread runs which droplet of the parallel droplets (ParallelDroplets.h): the planet is cut into
// blocks, and each thread takes a run of neighbouring blocks and the droplets that start in them. The
// vertices a thread's droplets wear then stay in its own core's cache, instead of travelling between
// cores with every droplet, and a droplet that starts further than two reaches from every other thread's
// blocks need not look at the other threads at all. The runs are cut so that each thread has about the
// same work: each block's cost, measured as the droplets run, decides where the cuts fall. Which thread
// runs a droplet changes only the time, never the terrain.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "planet/DropletPhysics.h"

namespace fast {

// Blocks along a face edge: 384 on the planet, fine enough to share the work out evenly between many
// threads, few enough that cutting again costs little next to a stretch of droplets.
constexpr int32_t kRegionBlocksAcross = 8;
constexpr int32_t kRegionBlocks = 6 * kRegionBlocksAcross * kRegionBlocksAcross;

struct DropletRegions {
    int32_t n = 0;   // the grid they are cut for
    double near = 0; // the chord under which two droplets' balls may meet (dropletReach, twice)
    unsigned threads = 0;
    std::vector<uint16_t> owner;     // a block's thread
    std::vector<uint8_t> border;     // 1 where a block of another thread lies within `near`
    std::vector<int32_t> nearFirst;  // the blocks within `near` of block b: nearBlocks[nearFirst[b] ...
    std::vector<int32_t> nearBlocks; // ... nearFirst[b + 1]), b itself among them
    std::vector<double> cost;        // a block's work, as measured, older stretches counting less
};

// The regions of a grid of N at least 2, for `threads` at least 1, the blocks shared out evenly.
DropletRegions makeDropletRegions(int32_t n, double near, unsigned threads);

// The block where a droplet at p starts (p on its face, as dropletFirstPlace gives it).
inline int32_t regionBlock(int32_t n, DropletPosition p) {
    const float across = float(kRegionBlocksAcross) / float(n - 1);
    const auto index = [](float f) {
        return f > 0.0f ? std::min(int32_t(f), kRegionBlocksAcross - 1) : 0; // 0 for NaN too
    };
    return (p.face * kRegionBlocksAcross + index(p.y * across)) * kRegionBlocksAcross + index(p.x * across);
}

// Cuts the blocks again, so that each thread's run of them has the same share of `regions.cost`, and
// finds the borders again. Returns whether any block changed its thread.
bool shareRegions(DropletRegions& regions);

} // namespace fast
