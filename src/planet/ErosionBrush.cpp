#include "planet/ErosionBrush.h"

#include <algorithm>
#include <cmath>

#include "planet/EdgeCopies.h"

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

    std::vector<int32_t> points; // the canonical copies reached so far by one brush
    const int32_t count = int32_t(vertices.size());
    for (int32_t g = 0; g < count; ++g) {
        const Vertex& centreVertex = vertices[size_t(g)];
        const GridPlace centre{centreVertex.column, centreVertex.row, centreVertex.face};
        std::vector<int32_t>& indices = brushIndices[size_t(g)];
        std::vector<float>& weights = brushWeights[size_t(g)];
        indices.reserve(offsets.size());
        weights.reserve(offsets.size());
        points.clear();
        for (const BrushOffset& o : offsets) {
            const GridPlace reached = walkBrushOffset(centre, n, o.ox, o.oy);
            // A walk over a face edge reaches the edge point twice, once on each face. It is one point of
            // the surface: counted twice, it would wear twice as fast as its neighbours.
            const int32_t point = canonicalCopy(reached, n);
            if (std::find(points.begin(), points.end(), point) != points.end()) continue;
            points.push_back(point);
            indices.push_back(vertexAt(n, reached));
            weights.push_back(o.weight);
        }
    }
}
