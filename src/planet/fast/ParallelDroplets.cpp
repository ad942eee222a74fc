#include "planet/fast/ParallelDroplets.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "planet/DropletPhysics.h"
#include "planet/GridPlace.h"
#include "planet/OutOfMemory.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/FastTerrain.h"

namespace fast {

namespace {

// Asks for what droplet `d` will most likely read first: the vertices and this thread's slots around
// its start. Read only: the vertex array is the committing thread's to write.
void prefetchStart(const AsideDroplet& d, std::span<const Vertex> vertices, int32_t n, int32_t reach,
                   const DropletCache& cache) {
    Random15 random = d.start;
    forRowsAround(n, dropletStart(n, random), reach, [&](int32_t first, int32_t last) {
        prefetchSpan(&vertices[size_t(first)], &vertices[size_t(last)] + 1, PrefetchFor::Reading);
        prefetchSpan(&cache.slots[size_t(first)], &cache.slots[size_t(last)] + 1, PrefetchFor::Writing);
    });
}

// Runs droplet `d` aside on `thread`'s cache. A droplet that fails aside is run again in its turn, which
// tells whether the failure was real.
void runAside(AsideDroplet& d, unsigned thread, std::span<const Vertex> vertices, int32_t n,
              const CompactBrush& brush, const PlanetSettings& settings, DropletCache& cache) {
    d.thread = int32_t(thread);
    d.ran = false;
    d.first = d.last = cache.used;
    if (!ranWithinMemory([&] { beginDroplet(cache); })) return;
    CachedPositions positions{vertices, cache};
    const FastTerrain<CachedPositions> terrain{vertices, n, brush, positions};
    Random15 random = d.start;
    try {
        simulateDroplet(terrain, settings, random);
        d.ran = true;
    } catch (const SpeculationFailed&) {
    }
    d.end = random;
    d.last = cache.used;
    endDroplet(cache);
}

// A new window number; every 255 windows the marks start over.
void nextWindow(ParallelDroplets& scratch) {
    if (++scratch.window == 0) {
        std::fill(scratch.writtenMarks.begin(), scratch.writtenMarks.end(), uint8_t(0));
        scratch.window = 1;
    }
}

bool readsWrittenInWindow(const ParallelDroplets& scratch, const AsideDroplet& d) {
    const uint32_t* entries = scratch.caches[size_t(d.thread)].vertices.data();
    for (size_t k = d.first; k < d.last; ++k)
        if (scratch.writtenMarks[entries[k] & ~kWrittenBit] == scratch.window) return true;
    return false;
}

void markWrites(ParallelDroplets& scratch, const AsideDroplet& d) {
    const uint32_t* entries = scratch.caches[size_t(d.thread)].vertices.data();
    for (size_t k = d.first; k < d.last; ++k)
        if (entries[k] & kWrittenBit) scratch.writtenMarks[entries[k] & ~kWrittenBit] = scratch.window;
}

// Every thread copies in the writes of its droplets among [first, end) committed as they are.
void copyWritesIn(ParallelDroplets& scratch, int32_t first, int32_t end, std::span<Vertex> vertices,
                  MovedVertices& moved) {
    scratch.pool->run([&](unsigned thread) {
        DropletCache& cache = scratch.caches[thread];
        for (int32_t k = first; k < end; ++k) {
            const AsideDroplet& d = scratch.droplets[size_t(k)];
            if (!d.asIs || d.thread != int32_t(thread)) continue;
            for (size_t e = d.first; e < d.last; ++e) {
                if (!(cache.vertices[e] & kWrittenBit)) continue;
                const uint32_t v = cache.vertices[e] & ~kWrittenBit;
                vertices[v].position = cache.positions[e].position;
                cache.moved.push_back(int32_t(v));
            }
        }
    });
    for (DropletCache& cache : scratch.caches) {
        moved.vertices.insert(moved.vertices.end(), cache.moved.begin(), cache.moved.end());
        cache.moved.clear();
    }
}

// Runs a droplet in its turn on the terrain as it is, and marks what it moved as written in the window.
void runInTurn(ParallelDroplets& scratch, std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
               const PlanetSettings& settings, Random15& random, MovedVertices& moved) {
    MovedVertices& own = scratch.runAgainMoved;
    own.vertices.clear();
    own.squareCentres.clear();
    DirectPositions positions{vertices, own};
    const FastTerrain<DirectPositions> terrain{vertices, n, brush, positions};
    simulateDroplet(terrain, settings, random);

    for (const int32_t v : own.vertices) scratch.writtenMarks[size_t(v)] = scratch.window;
    for (const int32_t centre : own.squareCentres)
        for (int32_t oy = -brush.reach; oy <= brush.reach; ++oy)
            for (int32_t ox = -brush.reach; ox <= brush.reach; ++ox)
                scratch.writtenMarks[size_t(centre + ox + oy * n)] = scratch.window;
    moved.vertices.insert(moved.vertices.end(), own.vertices.begin(), own.vertices.end());
    moved.squareCentres.insert(moved.squareCentres.end(), own.squareCentres.begin(), own.squareCentres.end());
}

// Commits the window's droplets in order; returns how many, and leaves `random` after the last.
int32_t commitWindow(ParallelDroplets& scratch, int32_t size, std::span<Vertex> vertices, int32_t n,
                     const CompactBrush& brush, const PlanetSettings& settings, Random15& random,
                     MovedVertices& moved) {
    int32_t committed = 0;
    int32_t uncopied = 0; // the first droplet whose writes may not be copied in yet
    for (; committed < size; ++committed) {
        AsideDroplet& d = scratch.droplets[size_t(committed)];
        if (!(random == d.start)) {
            ++scratch.counts.cutShort;
            break;
        }
        d.asIs = d.ran && !readsWrittenInWindow(scratch, d);
        if (d.asIs) {
            markWrites(scratch, d);
            random = d.end;
            continue;
        }
        // It runs on the terrain as the droplets before it left it.
        copyWritesIn(scratch, uncopied, committed, vertices, moved);
        uncopied = committed + 1;
        runInTurn(scratch, vertices, n, brush, settings, random, moved);
        ++scratch.counts.runAgain;
    }
    copyWritesIn(scratch, uncopied, committed, vertices, moved);
    scratch.counts.droplets += committed;
    return committed;
}

} // namespace

int32_t windowSize(unsigned threads) {
    return int32_t(std::max(64u, 8u * threads));
}

bool prepareParallelDroplets(ParallelDroplets& scratch, size_t vertexCount, unsigned threads) {
    const bool ready = ranWithinMemory([&] {
        if (!scratch.pool || scratch.pool->size() != threads) {
            scratch.pool.reset();
            scratch.pool = std::make_unique<WorkerPool>(threads);
        }
        scratch.caches.resize(threads);
        for (DropletCache& cache : scratch.caches)
            if (cache.slots.size() != vertexCount) cache.slots.assign(vertexCount, 0);
        if (scratch.writtenMarks.size() != vertexCount) {
            scratch.writtenMarks.assign(vertexCount, 0);
            scratch.window = 0;
        }
        scratch.droplets.resize(size_t(windowSize(threads)));
    });
    if (!ready) scratch = ParallelDroplets{};
    return ready;
}

void simulateDropletsInParallel(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                                const PlanetSettings& settings, Random15& random, int32_t count,
                                MovedVertices& moved, ParallelDroplets& scratch) {
    const int32_t most = int32_t(scratch.droplets.size());
    const int32_t threads = int32_t(scratch.pool->size());
    for (int32_t done = 0; done < count;) {
        keepMovedVerticesBounded(moved, vertices.size(), brush.reach);
        nextWindow(scratch);
        ++scratch.counts.windows;
        const int32_t size = std::min(most, count - done);

        Random15 start = random;
        for (int32_t k = 0; k < size; ++k) {
            scratch.droplets[size_t(k)].start = start;
            dropletStart(n, start);
        }

        const auto asideStart = std::chrono::steady_clock::now();
        std::atomic<int32_t> next{0};
        scratch.pool->run([&](unsigned thread) {
            DropletCache& cache = scratch.caches[thread];
            clearDropletCache(cache);
            for (int32_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < size;) {
                // The droplet this thread will most likely take next.
                if (k + threads < size)
                    prefetchStart(scratch.droplets[size_t(k + threads)], vertices, n, brush.reach + 1, cache);
                runAside(scratch.droplets[size_t(k)], thread, vertices, n, brush, settings, cache);
            }
        });

        const auto commitStart = std::chrono::steady_clock::now();
        done += commitWindow(scratch, size, vertices, n, brush, settings, random, moved);
        const auto commitEnd = std::chrono::steady_clock::now();
        scratch.counts.asideSeconds += std::chrono::duration<double>(commitStart - asideStart).count();
        scratch.counts.commitSeconds += std::chrono::duration<double>(commitEnd - commitStart).count();
    }
}

} // namespace fast
