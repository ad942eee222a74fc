#pragma once
// Batch mode's planet as positions alone (PositionCopy.h's CopiedPosition, 16 bytes a point instead of a
// 60-byte vertex record): built straight from the noise, eroded where it stands, and turned into vertex
// records only when a file needs their normals. Both give the vertex records' positions bit for bit.
#include <cstdint>
#include <span>
#include <vector>

#include "noise/NoiseGenerator.h"
#include "planet/PlanetSettings.h"
#include "planet/PointPositions.h"
#include "planet/Vertex.h"
#include "planet/fast/PositionCopy.h"

namespace fast {

// The positions that buildVertices then applyHeights give at detail `n` >= 2 (6 * n^2 of them), without
// the vertex array: each face row is built and raised on its own. `noise` as applyHeights needs it.
// May throw std::bad_alloc.
void buildPositions(std::vector<CopiedPosition>& positions, int32_t n, const PlanetSettings& settings,
                    const NoiseGenerator& noise);

// A store's positions as the exports read them.
PointPositions pointPositionsOf(std::span<const CopiedPosition> positions);

// The vertex records of the grid of detail `n` whose positions are `positions` (6 * n^2 of them), with
// the normals computeNormals gives them: as generate() would have left a planet of these positions. May
// throw std::bad_alloc.
std::vector<Vertex> verticesOfPositions(PointPositions positions, int32_t n);

} // namespace fast
