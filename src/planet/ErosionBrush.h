#pragma once
// The erosion brush: for every vertex, the vertices an erosion centred on it wears down, with weights.
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/Vertex.h"

using BrushIndices = std::vector<std::vector<int32_t>>;
using BrushWeights = std::vector<std::vector<float>>;

// One offset of the brush in grid steps, with its normalised weight.
struct BrushOffset {
    int32_t ox = 0;
    int32_t oy = 0;
    float weight = 0.0f;
};

// Every offset closer than `radius`, ordered by oy then ox, weights 1 - distance / radius scaled to sum to 1.
std::vector<BrushOffset> buildBrushTemplate(float radius);

// One list per vertex, indexed by vertex index. Offsets are walked column steps first, then row steps,
// through the neighbour lookups; the first offset reaching a vertex keeps it, and the weights are not
// renormalised afterwards, so brushes near cube corners sum to less than 1.
void buildErosionBrush(std::span<const Vertex> vertices, int32_t n, float radius, BrushIndices& brushIndices,
                       BrushWeights& brushWeights);
