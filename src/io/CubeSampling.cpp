/*
 * Copies heights and normals out of the vertices and reads the surface back at any direction. The
 * sampling functions find the grid cell with gridCellOf and blend its four corners with bilinear,
 * so the arrays must be in vertex order and n the detail of their grid.
 */
#include "io/CubeSampling.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {

// `v` at unit length, or `direction`'s where v has none.
glm::vec3 unitOrRadial(glm::vec3 v, glm::vec3 direction) {
    // Opposed normals can blend to zero, which has no direction to scale; the fallback in turn
    // needs a `direction` that is not zero.
    const float length = glm::length(v);
    return length > 0.0f ? v * (1.0f / length) : glm::normalize(direction);
}

} // namespace

std::vector<float> vertexHeights(PointPositions positions) {
    std::vector<float> heights(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) heights[i] = glm::length(positions[i]);
    return heights;
}

float sampleHeight(std::span<const float> heights, int32_t n, glm::vec3 direction) {
    return bilinear(gridCellOf(direction, n), [&](size_t i) { return heights[i]; });
}

SurfacePoint sampleSurface(std::span<const Vertex> vertices, std::span<const float> heights, int32_t n,
                           glm::vec3 direction) {
    const GridCell cell = gridCellOf(direction, n);
    const float height = bilinear(cell, [&](size_t i) { return heights[i]; });
    const glm::vec3 position = bilinear(cell, [&](size_t i) { return vertices[i].position; });
    // A blend of corner positions lies on a chord, below the arc: halfway between two points at
    // height 1 and 90 degrees apart its length is about 0.71. Scaling by height / length lifts it
    // to the blended height, 1.
    const float length = glm::length(position);
    return {length > 0.0f ? position * (height / length) : glm::normalize(direction) * height,
            bilinear(cell, [&](size_t i) { return vertices[i].normal; }),
            bilinear(cell, [&](size_t i) { return vertices[i].colour; })};
}

std::vector<glm::vec3> vertexNormals(std::span<const Vertex> vertices) {
    std::vector<glm::vec3> normals(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) normals[i] = vertices[i].normal;
    return normals;
}

glm::vec3 sampleNormal(std::span<const glm::vec3> normals, int32_t n, glm::vec3 direction) {
    const glm::vec3 normal = bilinear(gridCellOf(direction, n), [&](size_t i) { return normals[i]; });
    return unitOrRadial(normal, direction);
}
