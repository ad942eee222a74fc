#pragma once
// The fast path of Normals.h: vertex normals as computeNormals gives them, found one vertex at a time: each
// vertex sums the grid triangles that use it in the order the full pass meets them, from the same products,
// so the bits match. That lets the full pass run across the cores, and an erosion batch recompute only the
// vertices whose triangles moved.
#include <cstdint>
#include <span>
#include <vector>

#include "planet/Vertex.h"
#include "planet/VertexRange.h"
#include "planet/fast/MovedVertices.h"
#include "planet/fast/PositionCopy.h"

namespace fast {

// The full pass across the cores; `vertices` is the whole grid of this N.
void computeNormals(std::span<Vertex> vertices, int32_t n);

// The vertices that share a grid triangle with a moved vertex (the moved ones included), as sorted,
// disjoint runs; runs closer than `joinGap` vertices are joined. Empties `moved`.
std::vector<VertexRange> takeAffectedRanges(MovedVertices& moved, int32_t n, int32_t joinGap);

// The same runs with those closer than `joinGap` vertices joined.
std::vector<VertexRange> joinRanges(std::span<const VertexRange> ranges, int32_t joinGap);

void recomputeNormals(std::span<Vertex> vertices, int32_t n, std::span<const VertexRange> ranges);

// recomputeNormals while the droplets' copy of the positions (PositionCopy.h) is ahead of the vertices:
// reads the positions from the copy, gives the vertices of the runs the copy's positions with their
// normals in the same pass, and clears the copy's marks. The vertices then hold the copy's positions
// throughout, as writeBackMarked then recomputeNormals would leave them, sooner: the positions are read
// from a quarter of the memory, and each vertex's cache line is written once. Precondition: the runs
// cover every marked vertex (takeAffectedRanges of what the droplets behind the marks noted).
void recomputeNormalsFromCopy(std::span<Vertex> vertices, PositionCopy& copy, int32_t n,
                              std::span<const VertexRange> ranges);

} // namespace fast
