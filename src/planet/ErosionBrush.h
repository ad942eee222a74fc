#pragma once
// The erosion brush: for every vertex, the vertices an erosion centred on it wears down, with weights.
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/Vertex.h"

using BrushIndices = std::vector<std::vector<int32_t>>;
using BrushWeights = std::vector<std::vector<float>>;

void buildErosionBrush(std::span<const Vertex> vertices, int32_t n, float radius, BrushIndices& brushIndices,
                       BrushWeights& brushWeights);
