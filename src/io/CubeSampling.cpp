#include "io/CubeSampling.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "planet/FaceFrames.h"

namespace {

int32_t faceOf(glm::vec3 d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ay >= ax && ay >= az) return d.y > 0.0f ? 4 : 5;
    if (ax >= az) return d.x > 0.0f ? 1 : 3;
    return d.z > 0.0f ? 2 : 0;
}

float heightAt(std::span<const float> heights, int32_t n, int32_t face, int32_t column, int32_t row) {
    return heights[size_t(face) * n * n + size_t(row) * n + column];
}

} // namespace

FacePoint facePointOf(glm::vec3 direction, int32_t n) {
    const int32_t face = faceOf(direction);
    const FaceFrame& f = kFaceFrames[face];
    const float major = std::max({std::fabs(direction.x), std::fabs(direction.y), std::fabs(direction.z)});
    const glm::vec3 onCube = direction / major;
    // Each axis is 2 long along one coordinate, so this is the fraction of the face along it.
    const float scale = float(n - 1) / 4.0f;
    const float column = glm::dot(onCube - f.origin, f.columnAxis) * scale;
    const float row = glm::dot(onCube - f.origin, f.rowAxis) * scale;
    const float last = float(n - 1);
    return {face, std::clamp(column, 0.0f, last), std::clamp(row, 0.0f, last)};
}

std::vector<float> vertexHeights(std::span<const Vertex> vertices) {
    std::vector<float> heights(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) heights[i] = glm::length(vertices[i].position);
    return heights;
}

float sampleHeight(std::span<const float> heights, int32_t n, glm::vec3 direction) {
    const FacePoint p = facePointOf(direction, n);
    const int32_t c = std::min(int32_t(p.column), n - 2);
    const int32_t r = std::min(int32_t(p.row), n - 2);
    const float tx = p.column - float(c);
    const float ty = p.row - float(r);
    const float h00 = heightAt(heights, n, p.face, c, r);
    const float h10 = heightAt(heights, n, p.face, c + 1, r);
    const float h01 = heightAt(heights, n, p.face, c, r + 1);
    const float h11 = heightAt(heights, n, p.face, c + 1, r + 1);
    const float bottom = h00 + (h10 - h00) * tx;
    const float top = h01 + (h11 - h01) * tx;
    return bottom + (top - bottom) * ty;
}
