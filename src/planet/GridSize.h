#pragma once
// The sizes of the cube-sphere grid at Mesh Detail N (CubeSphere.h), in 64 bits: at N = 8192 a vertex
// index still fits 32 bits (6 N^2 = 402,653,184), but the index count (36 N^2 - 12, 2.4 billion) passes
// 2^31 and the arrays' byte sizes pass 4 GiB. Every count of vertices, triangles and indices is worked out
// here and derived everywhere else.
// Preconditions: N >= 2.
#include <cstdint>
#include <limits>

// The grid's vertices, the copies of the edge points included: six N x N faces.
constexpr int64_t gridVertexCount(int32_t n) {
    return 6 * int64_t(n) * n;
}

// The largest detail whose vertex indices fit int32_t, as the grid numbers them (GridPlace.h, Vertex::index)
// and the triangle lists hold them: 6 N^2 <= 2^31 - 1. The Mesh Detail range stays within it.
inline constexpr int32_t kLargestIndexableDetail = 18918;

// The grid triangles: two a cell, 12 (N-1)^2 triangles.
constexpr int64_t gridIndexCount(int32_t n) {
    return 36 * (int64_t(n) - 1) * (int64_t(n) - 1);
}

// The seam triangles: one a step along each face's border, 24 (N-1), and one at each of the 8 cube corners.
constexpr int64_t seamIndexCount(int32_t n) {
    return 3 * (24 * (int64_t(n) - 1) + 8);
}

// Every index of the triangle list, 36 N^2 - 12.
constexpr int64_t totalIndexCount(int32_t n) {
    return gridIndexCount(n) + seamIndexCount(n);
}

// Every triangle of the list, 12 N^2 - 4.
constexpr int64_t totalTriangleCount(int32_t n) {
    return totalIndexCount(n) / 3;
}

// The surface points, each copy of an edge point counted once: 6 (N-2)^2 inside the faces, 12 (N-2)
// along the edges and the 8 corners. A welded mesh has one vertex each.
constexpr int64_t weldedVertexCount(int32_t n) {
    const int64_t inner = int64_t(n) - 2;
    return 6 * inner * inner + 12 * inner + 8;
}

// A welded mesh's triangles: the grid triangles alone (the seam triangles, welded, repeat a vertex).
constexpr int64_t weldedTriangleCount(int32_t n) {
    return gridIndexCount(n) / 3;
}

// The cells of one row of a face, and the indices of their triangles: a band of the grid triangles.
constexpr int64_t cellRowIndexCount(int32_t n) {
    return 6 * (int64_t(n) - 1);
}

static_assert(gridVertexCount(kLargestIndexableDetail) <= std::numeric_limits<int32_t>::max() &&
              gridVertexCount(kLargestIndexableDetail + 1) > std::numeric_limits<int32_t>::max());
