#pragma once
// The fast path of Erosion.h: the droplets of DropletPhysics.h reaching the terrain through the compact
// brush instead of a list per vertex, and through corners found by arithmetic where a cell lies inside
// its face. The same random draws and the same float and double operations in the same order, so the
// terrain comes out bit for bit the same. It also records which vertices it moved.
#include <cstddef>
#include <cstdint>
#include <span>

#include "gpu/Vertex.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/MovedVertices.h"

namespace fast {

// Runs `count` droplets one after the other; each sees the terrain as the previous ones left it. `brush`
// must be built for this N; `moved` sized for these vertices (resetMovedVertices) and gains what moved.
void simulateDroplets(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                      const PlanetSettings& settings, Random15& random, int32_t count, MovedVertices& moved);

} // namespace fast
