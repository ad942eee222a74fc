#pragma once
// The erosion brush: for every vertex, the vertices an erosion centred on it wears down, with weights.
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/Vertex.h"
#include "planet/GridPlace.h"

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

// Where offset (ox, oy) of a brush centred at `centre` lands: column steps first, then row steps, each
// through the neighbour steps. Near a cube corner the order decides which vertex is reached.
inline GridPlace walkBrushOffset(GridPlace centre, int32_t n, int32_t ox, int32_t oy) {
    GridPlace p = centre;
    for (int32_t i = 0; i < ox; ++i) p = stepRight(p, n);
    for (int32_t i = 0; i < -ox; ++i) p = stepLeft(p, n);
    for (int32_t i = 0; i < oy; ++i) p = stepUp(p, n);
    for (int32_t i = 0; i < -oy; ++i) p = stepDown(p, n);
    return p;
}

// One list per vertex, indexed by vertex index, each offset reached by walkBrushOffset. The first offset
// reaching a surface point keeps it (the copies of an edge point are one point, EdgeCopies.h; the list
// holds the copy that offset reached), and the weights are not renormalised afterwards, so brushes that
// cross a face edge sum to less than 1.
void buildErosionBrush(std::span<const Vertex> vertices, int32_t n, float radius, BrushIndices& brushIndices,
                       BrushWeights& brushWeights);
