#pragma once
// The fast path of Erosion.h: the droplets of DropletPhysics.h reaching the terrain through the compact
// brush instead of a list per vertex, and through corners found by arithmetic where a cell lies inside
// its face. The same random draws and the same float and double operations in the same order, so the
// terrain comes out bit for bit the same (docs/design.md, "Determinism"). It also records which
// vertices it moved.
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
#include "planet/fast/Prefetch.h"

namespace fast {

// Asks for the cache lines of the positions within `reach` of the cell at p (on its face) in a strided
// store, as prefetchAround (Prefetch.h) does in an array.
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
