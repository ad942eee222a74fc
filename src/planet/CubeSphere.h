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

#include "planet/GridSize.h"
#include "planet/Vertex.h"

// Empties both arrays (keeping their storage) and appends the 6 * N^2 unit-sphere vertices.
void buildVertices(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, int32_t n);

// Gives every copy of an edge or corner point the position of its canonical copy.
void shareCanonicalPositions(std::span<Vertex> vertices, int32_t n);

// Appends the grid triangles (gridIndexCount, GridSize.h), then the seam triangles (seamIndexCount), which
// join the copies of each edge point: each has three distinct vertices and zero area (two of its corners are
// copies of one point), and with them the unwelded mesh is closed (every edge in two triangles, once each
// way).
void buildIndices(std::span<const Vertex> vertices, int32_t n, std::vector<uint32_t>& indices);

int32_t upNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
int32_t downNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
int32_t leftNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
int32_t rightNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i);
