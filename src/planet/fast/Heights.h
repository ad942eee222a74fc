#pragma once
// The fast path of Heights.h: the same elevations bit for bit, with the noise sampled in SIMD batches
// and the vertices spread over the cores. `noise` must be configured as configureNoiseGenerator leaves
// it (OpenSimplex2S); only its seed and frequency are read.
#include <span>

#include "noise/NoiseGenerator.h"
#include "planet/PlanetSettings.h"
#include "planet/Vertex.h"

namespace fast {

void applyHeights(std::span<Vertex> vertices, const PlanetSettings& settings, const NoiseGenerator& noise);

// The same on the calling thread alone; applyHeights hands each core a range of vertices.
void applyHeightsBatched(std::span<Vertex> vertices, const PlanetSettings& settings,
                         const NoiseGenerator& noise);

} // namespace fast
