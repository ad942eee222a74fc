#pragma once
// A droplet's private view of the terrain while other droplets run beside it (ParallelDroplets.h): it
// reads the vertex array as it stood when its window began, overlaid with its own writes, and writes
// nothing there. Every vertex it reads is fetched once into an entry, so the droplet's entries are all it
// read and the entries marked written all it wrote. A thread's droplets keep their entries one after
// another until the window is committed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "gpu/Vertex.h"
#include "planet/DropletPhysics.h"

namespace fast {

struct CachedPosition {
    glm::vec3 position{0.0f};
    float spare = 0.0f; // the float after a position, read and written back as it was (erodePositions)
};

// An entry's vertex, with kWrittenBit set once the droplet wrote it. Kept apart from the positions so
// that the commit's check of what a droplet read reads little.
inline constexpr uint32_t kWrittenBit = 0x80000000u;

// On a cache line of its own: a thread appends to its entries at every fetch. The entry arrays are
// sized ahead (beginDroplet), so a droplet's entries never move while it runs.
struct alignas(64) DropletCache {
    std::vector<uint16_t> slots; // per vertex of the grid: 0, or 1 + its entry's place after `first`
    std::vector<CachedPosition> positions;
    std::vector<uint32_t> vertices; // the same entries
    size_t first = 0;               // the running droplet's first entry
    size_t used = 0;                // entries in use
    std::vector<int32_t> moved;     // what this thread's droplets copied in, for the normals
};

// Thrown where a droplet cannot be run aside (too many entries, or a fault that the terrain as it now is
// might not show): it is run again in its turn on the real terrain.
struct SpeculationFailed {};

// The most entries one droplet may have: the slots count them in 16 bits. Real droplets read a few
// hundred vertices.
inline constexpr size_t kMostCachedVertices = 65535;

// The Positions policy of FastTerrain (FastTerrain.h) over a cache.
struct CachedPositions {
    std::span<const Vertex> vertices;
    DropletCache& cache;

    glm::vec3* at(int32_t v) const { return &cache.positions[entry(v)].position; }
    glm::vec3* forWrite(int32_t v) const {
        const size_t e = entry(v);
        cache.vertices[e] |= kWrittenBit;
        return &cache.positions[e].position;
    }
    void noteMoved(int32_t) const {}
    void noteSquare(int32_t) const {}
    [[noreturn]] void fail(DropletFault) const { throw SpeculationFailed{}; }

    // forWrite of `count` different vertices. A brush's vertices, fetched one by one behind a branch
    // that often goes the other way, would wait on memory one after another; here every vertex is
    // copied whether it is new or not, so the loads overlap.
    void forWriteMany(const int32_t* vs, size_t count, glm::vec3** out) const {
        size_t used = cache.used;
        if (used + count - cache.first > kMostCachedVertices) throw SpeculationFailed{};
        CachedPosition* positions = cache.positions.data();
        uint32_t* entries = cache.vertices.data();
        uint16_t* slots = cache.slots.data();
        for (size_t k = 0; k < count; ++k) {
            const uint32_t v = uint32_t(vs[k]);
            const uint16_t slot = slots[v];
            positions[used] = {vertices[v].position, 0.0f}; // kept only if v is new
            entries[used] = v;
            const size_t e = slot ? cache.first + slot - 1 : used;
            slots[v] = uint16_t(e - cache.first + 1);
            used += slot == 0;
            entries[e] |= kWrittenBit;
            out[k] = &positions[e].position;
        }
        cache.used = used;
    }

    [[gnu::always_inline]] size_t entry(int32_t v) const {
        const uint16_t slot = cache.slots[size_t(v)];
        if (slot == 0) [[unlikely]]
            return fetch(v);
        return cache.first + slot - 1;
    }

    [[gnu::noinline]] size_t fetch(int32_t v) const {
        const size_t e = cache.used;
        if (e - cache.first >= kMostCachedVertices) throw SpeculationFailed{};
        cache.slots[size_t(v)] = uint16_t(e - cache.first + 1);
        cache.positions[e] = {vertices[size_t(v)].position, 0.0f};
        cache.vertices[e] = uint32_t(v);
        cache.used = e + 1;
        return e;
    }
};

// Before a droplet: its entries follow the previous droplet's. May throw std::bad_alloc.
inline void beginDroplet(DropletCache& cache) {
    cache.first = cache.used;
    const size_t needed = cache.first + kMostCachedVertices;
    if (cache.positions.size() < needed) {
        cache.positions.resize(std::max(needed, 2 * cache.positions.size()));
        cache.vertices.resize(cache.positions.size());
    }
}

// After it: the slots clear for the next one; its entries stay.
inline void endDroplet(DropletCache& cache) {
    for (size_t k = cache.first; k < cache.used; ++k) cache.slots[cache.vertices[k] & ~kWrittenBit] = 0;
}

// Before a window: no entries.
inline void clearDropletCache(DropletCache& cache) {
    cache.used = 0;
}

} // namespace fast
