#pragma once
// Reading the planet's surface at any direction: the cube face the direction passes through, its
// fractional grid coordinates there, and the values of the four vertices of that grid cell bilinearly
// interpolated: heights, and the positions, normals and colours the planet shader interpolates.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "planet/FaceFrames.h"
#include "planet/PointPositions.h"
#include "planet/Vertex.h"

struct FacePoint {
    int32_t face = 0;
    float column = 0.0f; // 0 ... N - 1
    float row = 0.0f;    // 0 ... N - 1
};

// The face a direction passes through.
inline int32_t faceOf(glm::vec3 d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ay >= ax && ay >= az) return d.y > 0.0f ? 4 : 5;
    if (ax >= az) return d.x > 0.0f ? 1 : 3;
    return d.z > 0.0f ? 2 : 0;
}

// The coordinates a face's column and row axes run along (each is 2 long along one, FaceFrames.h), and
// the one the face faces along.
struct FaceCoordinates {
    int column, row, facing;
};

constexpr int coordinateOf(glm::vec3 axis) {
    return axis.x != 0.0f ? 0 : axis.y != 0.0f ? 1 : 2;
}

constexpr FaceCoordinates faceCoordinatesOf(const FaceFrame& f) {
    const int column = coordinateOf(f.columnAxis), row = coordinateOf(f.rowAxis);
    return {column, row, 3 - column - row};
}

inline constexpr FaceCoordinates kFaceCoordinates[6] = {
    faceCoordinatesOf(kFaceFrames[0]), faceCoordinatesOf(kFaceFrames[1]), faceCoordinatesOf(kFaceFrames[2]),
    faceCoordinatesOf(kFaceFrames[3]), faceCoordinatesOf(kFaceFrames[4]), faceCoordinatesOf(kFaceFrames[5])};

// `direction` need not be unit length but must not be zero. Inline, as what follows: the images call it
// for every pixel.
inline FacePoint facePointOf(glm::vec3 direction, int32_t n) {
    const int32_t face = faceOf(direction);
    const FaceFrame& f = kFaceFrames[face];
    const FaceCoordinates k = kFaceCoordinates[face];
    // The direction's largest coordinate, which picked the face, takes it onto the cube. Of the cube
    // point only the coordinate each axis runs along counts (the others meet zeros), so two are computed.
    const float major = std::fabs(direction[k.facing]);
    const float scale = float(n - 1) / 4.0f;
    const float column = (direction[k.column] / major - f.origin[k.column]) * f.columnAxis[k.column] * scale;
    const float row = (direction[k.row] / major - f.origin[k.row]) * f.rowAxis[k.row] * scale;
    const float last = float(n - 1);
    return {face, std::clamp(column, 0.0f, last), std::clamp(row, 0.0f, last)};
}

// The grid cell a direction falls in: its corner vertices at (column, row) = (c, r), (c + 1, r),
// (c, r + 1), (c + 1, r + 1) in that order, and how far across the cell the direction is.
struct GridCell {
    std::array<size_t, 4> corners{};
    float tx = 0.0f; // toward column c + 1
    float ty = 0.0f; // toward row r + 1
};

inline GridCell gridCellOf(glm::vec3 direction, int32_t n) {
    const FacePoint p = facePointOf(direction, n);
    const int32_t c = std::min(int32_t(p.column), n - 2);
    const int32_t r = std::min(int32_t(p.row), n - 2);
    const size_t first = size_t(p.face) * size_t(n) * size_t(n) + size_t(r) * size_t(n) + size_t(c);
    return {
        {first, first + 1, first + size_t(n), first + size_t(n) + 1}, p.column - float(c), p.row - float(r)};
}

// The value at the cell's point from `valueAt(vertexIndex)` at its corners: along the columns first.
template <class ValueAt> auto bilinear(const GridCell& cell, ValueAt valueAt) {
    const auto v00 = valueAt(cell.corners[0]);
    const auto v10 = valueAt(cell.corners[1]);
    const auto v01 = valueAt(cell.corners[2]);
    const auto v11 = valueAt(cell.corners[3]);
    const auto bottom = v00 + (v10 - v00) * cell.tx;
    const auto top = v01 + (v11 - v01) * cell.tx;
    return bottom + (top - bottom) * cell.ty;
}

// Each vertex's height (distance from the centre), in vertex order: what sampleHeight reads.
std::vector<float> vertexHeights(PointPositions positions);
inline std::vector<float> vertexHeights(std::span<const Vertex> vertices) {
    return vertexHeights(pointPositionsOf(vertices));
}

// Height of the surface in `direction`, from the vertex heights of a grid of detail n.
float sampleHeight(std::span<const float> heights, int32_t n, glm::vec3 direction);

// The surface in a direction as the planet shader sees it between vertices: its height and vertex colour
// interpolated, the position interpolated and put at that height, the normal interpolated (not unit
// length).
struct SurfacePoint {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec3 colour{1.0f};
};

// From the vertices of a grid of detail n and their heights (vertexHeights).
SurfacePoint sampleSurface(std::span<const Vertex> vertices, std::span<const float> heights, int32_t n,
                           glm::vec3 direction);

// Each vertex's normal, in vertex order: what sampleNormal reads, a fifth of the vertices' bytes.
std::vector<glm::vec3> vertexNormals(std::span<const Vertex> vertices);

// The interpolated vertex normal at unit length; the radial direction where it vanishes.
glm::vec3 sampleNormal(std::span<const glm::vec3> normals, int32_t n, glm::vec3 direction);
