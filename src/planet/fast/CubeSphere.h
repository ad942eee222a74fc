#pragma once
// The fast path of CubeSphere.h: buildVertices and buildIndices across the cores, the same arrays bit for
// bit. Each array is sized once and written in place, so a regeneration at an unchanged detail reuses
// its storage as it stands. Precondition: N >= 2.
#include <cstdint>
#include <span>
#include <vector>

#include "planet/GridSize.h"
#include "planet/Vertex.h"

namespace fast {

// The 6 * N^2 unit-sphere vertices; `vertices` is resized to exactly that and every byte rewritten.
void buildVertices(std::vector<Vertex>& vertices, int32_t n);

// Columns [firstColumn, firstColumn + out.size()) of row r of `face` into `out`, as buildVertices makes
// them before the copies of an edge point are given one position (shareCanonicalPositions). Precondition:
// those columns lie within the row.
void buildRowPart(std::span<Vertex> out, int32_t n, int32_t face, int32_t r, int32_t firstColumn);

// Row `r` of face `face`: the n vertices buildVertices makes there, before the border copies share their
// canonical copies' positions.
void buildVertexRow(Vertex* row, int32_t n, int32_t face, int32_t r);

// The grid triangles, then the seam triangles; `indices` is resized to exactly that.
void buildIndices(int32_t n, std::vector<uint32_t>& indices);

// The same list a part at a time, for a writer that streams it rather than hold 36 N^2 indices.
// The grid triangles of one row of cells, `cellRow` = face * (N-1) + row (0 <= cellRow < 6 (N-1)):
// cellRowIndexCount(n) indices (GridSize.h), written to `out`.
void buildCellRowIndices(int32_t n, int64_t cellRow, uint32_t* out);
// The seam triangles, seamIndexCount(n) indices, written to `out`.
void buildSeamIndices(int32_t n, uint32_t* out);

} // namespace fast
