#pragma once
// Terrain heights: layered continents plus ridged mountains that a clamped noise mask lets rise.
// Templates over the noise source (anything with `float GetNoise(float, float, float) const`), so a
// test can feed known noise values.
#include <span>

#include "gpu/Vertex.h"
#include "noise/NoiseGenerator.h"
#include "planet/PlanetSettings.h"

// Configures the shared generator as the planet needs it (seed 1337, frequency 0.01, OpenSimplex2S).
void configureNoiseGenerator(NoiseGenerator& noise);

template <class Noise> float continentElevation(const PlanetSettings& s, const Noise& noise, const glm::vec3& p);
template <class Noise> float mountainElevation(const PlanetSettings& s, const Noise& noise, const glm::vec3& q);
// Moves every vertex to 1 + its elevation along its direction and zeroes its normal.
template <class Noise> void applyHeights(std::span<Vertex> vertices, const PlanetSettings& s, const Noise& noise);

// (Placeholder bodies: implemented with the terrain.)
template <class Noise> float continentElevation(const PlanetSettings&, const Noise&, const glm::vec3&) { return 0; }
template <class Noise> float mountainElevation(const PlanetSettings&, const Noise&, const glm::vec3&) { return 0; }
template <class Noise> void applyHeights(std::span<Vertex>, const PlanetSettings&, const Noise&) {}
