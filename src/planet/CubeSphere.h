#pragma once
// The cube-sphere grid: six N x N face grids pushed onto the unit sphere, the triangle list
// (grid triangles, then seam triangles) and the neighbour lookups that cross face edges.
//
// Vertex index = face * N^2 + row * N + column. Each face holds its own border, so points on a
// cube edge exist twice (three times at a corner); the lookups step onto the copy next door. The copies
// of a point share one position bit for bit (EdgeCopies.h).
#include <cstdint>
#include <span>
#include <vector>

#include "planet/Vertex.h"

// Empties both arrays (keeping their storage) and appends the 6 * N^2 unit-sphere vertices.
void buildVertices(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, int32_t n);

// Gives every copy of an edge or corner point the position of its canonical copy.
void shareCanonicalPositions(std::span<Vertex> vertices, int32_t n);

// Appends the grid triangles (gridIndexCount), then the seam triangles (seamIndexCount), which join the
// copies of each edge point: each has three distinct vertices and zero area (two of its corners are copies
// of one point), and with them the unwelded mesh is closed (every edge in two triangles, once each way).
void buildIndices(std::span<const Vertex> vertices, int32_t n, std::vector<uint32_t>& indices);

// Two triangles a cell: 12 (N-1)^2 triangles.
inline int64_t gridIndexCount(int32_t n) {
    return 36LL * (n - 1) * (n - 1);
}
// One triangle a step along each face's border, 24 (N-1), and one at each of the 8 cube corners.
inline int64_t seamIndexCount(int32_t n) {
    return 3LL * (24LL * (n - 1) + 8);
}
inline int64_t totalIndexCount(int32_t n) {
    return gridIndexCount(n) + seamIndexCount(n);
}

int32_t upNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
int32_t downNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
int32_t leftNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
int32_t rightNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
