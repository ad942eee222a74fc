#pragma once
// The fast path of applyHeights: the same elevations bit for bit, with the noise sampled in SIMD
// batches and the vertices spread over the cores.
#include <span>

#include "gpu/Vertex.h"
#include "noise/NoiseGenerator.h"
#include "planet/PlanetSettings.h"

void applyHeightsFast(std::span<Vertex> vertices, const PlanetSettings& settings,
                      const NoiseGenerator& noise);

// The same on the calling thread alone; applyHeightsFast hands each core a range of vertices.
void applyHeightsBatched(std::span<Vertex> vertices, const PlanetSettings& settings,
                         const NoiseGenerator& noise);
