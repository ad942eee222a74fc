#pragma once
// Droplet hydraulic erosion over the cube-sphere grid. A droplet lives in grid coordinates (x, y) on
// one face and crosses onto the neighbouring face at an edge. Heights are distances from the centre.
#include <cstdint>
#include <span>

#include "gpu/Vertex.h"
#include "planet/ErosionBrush.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"

struct HeightAndGradient {
    float height = 0.0f;
    float gradientX = 0.0f;
    float gradientY = 0.0f;
};

HeightAndGradient sampleHeightAndGradient(std::span<const Vertex> vertices, int32_t n, float x, float y,
                                          int32_t face);
void depositSediment(std::span<Vertex> vertices, int32_t n, int32_t base, float amount, float x, float y);
void setVertexHeight(std::span<Vertex> vertices, int32_t i, float distance);

// Runs `count` droplets one after the other; each sees the terrain as the previous ones left it.
// No normals, no upload: the caller does those.
void simulateDroplets(std::span<Vertex> vertices, int32_t n, const BrushIndices& brushIndices,
                      const BrushWeights& brushWeights, const PlanetSettings& settings, Random15& random,
                      int32_t count);
