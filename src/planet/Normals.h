#pragma once
// Area-weighted vertex normals from the grid triangles (the first 36 * (N-1)^2 indices) only. A point on a
// cube edge or corner sums every grid triangle around it, from all the faces that meet there, and all its
// copies carry that one normal: each copy's own face sum, added in ascending vertex index (EdgeCopies.h).
// Preconditions: `vertices` is the whole grid of this N, its copies at one position; `indices` starts
// with buildIndices' grid triangles.
#include <cstdint>
#include <span>

#include "planet/Vertex.h"

void computeNormals(std::span<Vertex> vertices, std::span<const uint32_t> indices, int32_t n);

// Adds each triangle's unnormalised normal (its area's weight) to its three corners' normals.
void addTriangleNormals(std::span<Vertex> vertices, std::span<const uint32_t> triangles);

// Replaces the unnormalised face sums of every edge and corner copy by the sum over the point's copies.
void sumOverEdgeCopies(std::span<Vertex> vertices, int32_t n);
