#include "planet/ErosionMaps.h"

#include <glm/geometric.hpp>

namespace {

// Sums `values` over the copies of each border point, in ascending copy order, into every copy.
void sumOverCopies(std::vector<float>& values, int32_t n) {
    forEachBorderVertex(n, [&](int32_t v) {
        const PointCopies copies = copiesOfPoint(v, n);
        if (copies.vertices[0] != v) return; // the canonical copy does it for all
        float sum = 0.0f;
        for (int32_t k = 0; k < copies.count; ++k) sum += values[size_t(copies.vertices[k])];
        for (int32_t k = 0; k < copies.count; ++k) values[size_t(copies.vertices[k])] = sum;
    });
}

} // namespace

PointMaps pointMaps(const ErosionMaps& maps, std::span<const glm::vec3> uneroded, PointPositions positions,
                    int32_t n) {
    if (maps.flow.empty()) { // nothing recorded, before the first droplet: every map is zero
        const std::vector<float> zero(positions.size(), 0.0f);
        return {zero, zero, zero};
    }
    PointMaps point{maps.flow, {}, maps.deposit};
    sumOverCopies(point.flow, n);
    sumOverCopies(point.deposit, n);
    point.wear.resize(positions.size());
    for (size_t v = 0; v < positions.size(); ++v) {
        const float gained = glm::length(positions[v]) - glm::length(uneroded[v]);
        point.wear[v] = std::max(point.deposit[v] - gained, 0.0f);
    }
    return point;
}
