#pragma once
// Area-weighted vertex normals from the grid triangles (the first 36 * (N-1)^2 indices) only.
#include <cstdint>
#include <span>

#include "gpu/Vertex.h"

void computeNormals(std::span<Vertex> vertices, std::span<const uint32_t> indices, int32_t n);
