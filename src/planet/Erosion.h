#pragma once
// Droplet hydraulic erosion over the cube-sphere grid, the reference path: the droplets of
// DropletPhysics.h reaching the terrain the plain way, through the neighbour lookups and one brush list
// per vertex. A faster path must reproduce it bit for bit (docs/design.md, "Determinism").
// Preconditions: `vertices` is the whole grid of this N >= 2 (buildVertices), and the brush lists are
// buildErosionBrush's for it.
#include <cstdint>
#include <optional>
#include <span>

#include "planet/DropletPhysics.h"
#include "planet/ErosionBrush.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/Vertex.h"

// The corners of the cell with base vertex `base`, through the neighbour lookups. A base in the last
// column or row is legal: its right or upper corners lie on the next face.
CellCorners cellCorners(std::span<const Vertex> vertices, int32_t n, int32_t base);
// The same corners from the grid's arithmetic alone (GridPlace.h), for stores that keep no vertex records.
CellCorners cellCorners(int32_t n, int32_t base);

// Bilinear height and gradient in the cell holding (x, y). A corner height that is not a number throws
// DropletFaulted{BrokenHeights}.
HeightAndGradient sampleHeightAndGradient(std::span<const Vertex> vertices, int32_t n, float x, float y,
                                          int32_t face);
// Raises the four corners of the cell with base vertex `base` by their bilinear shares of `amount`; a point
// that is two corners takes both shares, and all its copies the result (depositInCell).
void depositSediment(std::span<Vertex> vertices, int32_t n, int32_t base, float amount, float x, float y);

// Wears the brush around a vertex down by `amount` times each weight, never closer to the centre than
// kClosestToCentre (a vertex already closer keeps its height). Returns what was taken in all. The listed
// vertices alone: the copies of edge points are the caller's.
float erodeUnderBrush(std::span<Vertex> vertices, std::span<const int32_t> brushIndices,
                      std::span<const float> brushWeights, float amount);

// Runs `count` droplets one after the other; each sees the terrain as the previous ones left it.
// No normals, no upload: the caller does those. With `maps`, sized for these vertices, records into them.
// Returns the fault of a droplet that met heights that are not numbers: the droplets after it did not
// run, and the terrain can no longer be trusted.
std::optional<DropletFault> simulateDroplets(std::span<Vertex> vertices, int32_t n,
                                             const BrushIndices& brushIndices,
                                             const BrushWeights& brushWeights, const PlanetSettings& settings,
                                             Random15& random, int32_t count, ErosionMaps* maps = nullptr);
