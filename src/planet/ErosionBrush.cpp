#include "planet/ErosionBrush.h"

#include <algorithm>
#include <cmath>

std::vector<BrushOffset> buildBrushTemplate(float radius) {
    std::vector<BrushOffset> offsets;
    float weightSum = 0.0f;
    const int32_t first = int32_t(-radius); // truncation toward zero
    for (int32_t oy = first; float(oy) < radius; ++oy) {
        for (int32_t ox = first; float(ox) < radius; ++ox) {
            const int32_t s = ox * ox + oy * oy;
            if (float(s) < radius * radius) {
                const float w = 1.0f - std::sqrt(float(s)) / radius;
                offsets.push_back({ox, oy, w});
                weightSum += w;
            }
        }
    }
    for (BrushOffset& o : offsets) o.weight /= weightSum;
    return offsets;
}

void buildErosionBrush(std::span<const Vertex> vertices, int32_t n, float radius, BrushIndices& brushIndices,
                       BrushWeights& brushWeights) {
    brushIndices.assign(vertices.size(), {});
    brushWeights.assign(vertices.size(), {});
    const std::vector<BrushOffset> offsets = buildBrushTemplate(radius);

    const int32_t count = int32_t(vertices.size());
    for (int32_t g = 0; g < count; ++g) {
        const Vertex& centreVertex = vertices[size_t(g)];
        const GridPlace centre{centreVertex.column, centreVertex.row, centreVertex.face};
        std::vector<int32_t>& indices = brushIndices[size_t(g)];
        std::vector<float>& weights = brushWeights[size_t(g)];
        indices.reserve(offsets.size());
        weights.reserve(offsets.size());
        for (const BrushOffset& o : offsets) {
            const int32_t v = vertexAt(n, walkBrushOffset(centre, n, o.ox, o.oy));
            // The list itself is the visited set: it holds every vertex reached so far.
            if (std::find(indices.begin(), indices.end(), v) != indices.end()) continue;
            indices.push_back(v);
            weights.push_back(o.weight);
        }
    }
}
