#pragma once
// The fast path of CubeSphere.h: buildVertices and buildIndices across the cores, the same arrays bit for
// bit. Each array is sized once and written in place, so a regeneration at an unchanged detail reuses
// its storage as it stands. Precondition: N >= 2.
#include <cstdint>
#include <vector>

#include "planet/Vertex.h"

namespace fast {

// The 6 * N^2 unit-sphere vertices; `vertices` is resized to exactly that and every byte rewritten.
void buildVertices(std::vector<Vertex>& vertices, int32_t n);

// Row `r` of face `face`: the n vertices buildVertices makes there, before the border copies share their
// canonical copies' positions.
void buildVertexRow(Vertex* row, int32_t n, int32_t face, int32_t r);

// The grid triangles, then the seam triangles; `indices` is resized to exactly that.
void buildIndices(int32_t n, std::vector<uint32_t>& indices);

} // namespace fast
