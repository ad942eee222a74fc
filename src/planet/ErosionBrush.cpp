#include "planet/ErosionBrush.h"

// (Placeholder: implemented with the erosion.)
void buildErosionBrush(std::span<const Vertex> vertices, int32_t, float, BrushIndices& brushIndices,
                       BrushWeights& brushWeights) {
    brushIndices.assign(vertices.size(), {});
    brushWeights.assign(vertices.size(), {});
}
