#pragma once
// The fast path of Erosion.h: the droplets of DropletPhysics.h reaching the terrain through the compact
// brush instead of a list per vertex, and through corners found by arithmetic where a cell lies inside
// its face. The same random draws and the same float and double operations in the same order, so the
// terrain comes out bit for bit the same (docs/design.md, "Determinism"). It also records which
// vertices it moved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "planet/DropletCrossing.h"
#include "planet/DropletPhysics.h"
#include "planet/ErosionMaps.h"
#include "planet/GridPlace.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/Vertex.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/MovedVertices.h"
#include "planet/fast/PositionCopy.h"

namespace fast {

// Calls row(first, last) with the first and last vertex of each grid row within `reach` of the cell at p,
// on its face (the square clipped to it).
template <typename Row> void forRowsAround(int32_t n, DropletPosition p, int32_t reach, Row&& row) {
    const int32_t column = std::clamp(int32_t(p.x), 0, n - 1), r = std::clamp(int32_t(p.y), 0, n - 1);
    const int32_t firstColumn = std::max(0, column - reach), lastColumn = std::min(n - 1, column + reach + 1);
    const int32_t lastRow = std::min(n - 1, r + reach + 1);
    for (int32_t y = std::max(0, r - reach); y <= lastRow; ++y)
        row(vertexAt(n, {firstColumn, y, p.face}), vertexAt(n, {lastColumn, y, p.face}));
}

enum class PrefetchFor { Reading, Writing };

// Asks for the cache lines of [first, end).
inline void prefetchSpan(const void* first, const void* end, PrefetchFor use) {
    const char* line = static_cast<const char*>(first);
    const char* stop = static_cast<const char*>(end);
    for (; line < stop; line += 64) {
        if (use == PrefetchFor::Writing)
            __builtin_prefetch(line, 1);
        else
            __builtin_prefetch(line, 0);
    }
    if (use == PrefetchFor::Writing)
        __builtin_prefetch(stop - 1, 1);
    else
        __builtin_prefetch(stop - 1, 0);
}

// Asks for the cache lines of the vertices (or their copied positions) within `reach` of the cell at p
// (on its face): a droplet's first steps would otherwise wait on memory for each of them in turn.
template <typename Item>
void prefetchAround(std::span<const Item> items, int32_t n, DropletPosition p, int32_t reach,
                    PrefetchFor use = PrefetchFor::Writing) {
    forRowsAround(n, p, reach, [&](int32_t first, int32_t last) {
        prefetchSpan(&items[size_t(first)], &items[size_t(last)] + 1, use);
    });
}

// The same for a strided store.
inline void prefetchAround(StridedPositions positions, int32_t n, DropletPosition p, int32_t reach,
                           PrefetchFor use = PrefetchFor::Writing) {
    forRowsAround(n, p, reach, [&](int32_t first, int32_t last) {
        prefetchSpan(positions.at(first),
                     reinterpret_cast<const std::byte*>(positions.at(last)) + positions.stride, use);
    });
}

// Runs `count` droplets one after the other; each sees the terrain as the previous ones left it. `brush`
// must be built for this N; `moved` sized for these vertices (resetMovedVertices) and gains what moved.
// With `maps`, sized for these vertices, records into them (ErosionMaps.h). Returns a droplet's fault as
// the reference simulateDroplets does.
std::optional<DropletFault> simulateDroplets(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                                             const PlanetSettings& settings, Random15& random, int32_t count,
                                             MovedVertices& moved, ErosionMaps* maps = nullptr);

// As above, the droplets moving the positions of `copy` (PositionCopy.h), which must hold the vertices'
// positions but for those it marks; what they moved is marked in it, and reaches the vertices with
// writeBackMarked: the same vertices come out, sooner. If it throws, every position has gone back.
std::optional<DropletFault> simulateDroplets(std::span<Vertex> vertices, PositionCopy& copy, int32_t n,
                                             const CompactBrush& brush, const PlanetSettings& settings,
                                             Random15& random, int32_t count, MovedVertices& moved,
                                             ErosionMaps* maps = nullptr);

// As the first, on the positions alone: a store of the whole grid of this N, nothing else kept (batch
// mode's planet), or a strided one (the parallel droplets' stretches one after another).
std::optional<DropletFault> simulateDroplets(std::span<CopiedPosition> positions, int32_t n,
                                             const CompactBrush& brush, const PlanetSettings& settings,
                                             Random15& random, int32_t count, MovedVertices& moved,
                                             ErosionMaps* maps = nullptr);
std::optional<DropletFault> simulateDroplets(StridedPositions positions, int32_t n, const CompactBrush& brush,
                                             const PlanetSettings& settings, Random15& random, int32_t count,
                                             MovedVertices& moved, ErosionMaps* maps = nullptr);

} // namespace fast
