#pragma once
// The droplets of simulateDroplets, made fast: the compact brush instead of a list per vertex, and the
// corners of a cell found by arithmetic where the cell lies inside its face. The same random draws and
// the same float and double operations in the same order, so the terrain comes out bit for bit the same.
// It also records which vertices it moved, for the normals and the upload that follow.
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/Vertex.h"
#include "planet/CompactBrush.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"

// What the droplets moved since it was last taken, noted cheaply while they run: single vertices (may
// repeat), and the centres of brushes that lay inside their face, each of which moved vertices within
// `squareReach` rows and columns of it.
struct MovedVertices {
    std::vector<int32_t> vertices;
    std::vector<int32_t> squareCentres;
    int32_t squareReach = 0;
    // Set instead of listing more than there are vertices (batches run without taking the list): then
    // everything counts as moved.
    bool everything = false;
    std::vector<uint64_t> affected; // scratch of takeAffectedRanges: one bit per vertex, clear between uses
};

// Sizes `moved` for a new grid of `vertexCount` vertices, with nothing moved.
void resetMovedVertices(MovedVertices& moved, size_t vertexCount);

// Wears `count` different vertices down by amount * weight each, never closer to the centre than
// kClosestToCentre, adding what each gives to `total` in entry order (erodeUnderBrush's arithmetic).
float erodeVertices(std::span<Vertex> vertices, const int32_t* indices, const float* weights, size_t count,
                    float amount, float total);

// Runs `count` droplets one after the other; each sees the terrain as the previous ones left it.
void simulateDropletsFast(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                          const PlanetSettings& settings, Random15& random, int32_t count,
                          MovedVertices& moved);
