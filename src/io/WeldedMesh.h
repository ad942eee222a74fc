#pragma once
// The planet as one closed surface. The grid keeps each point of a cube edge as two vertices (three at a
// corner, EdgeCopies.h) and joins the faces with zero-area seam triangles: right for drawing and erosion,
// but mesh tools, slicers and printers see the copies as separate points and the seam triangles as
// degenerate. Welded, every point is one vertex and every edge lies in exactly two triangles, once in
// each direction (V - E + F = 2).
#include <cstdint>
#include <vector>

#include "io/Export.h"

struct WeldedMesh {
    std::vector<Vertex> vertices; // one a point: the mean position of its copies and the welded normal
    std::vector<uint32_t> indices;
};

// The points of a grid of detail N: 6 (N-2)^2 inside the faces, 12 (N-2) along the edges, 8 corners.
inline int64_t weldedVertexCount(int32_t n) {
    const int64_t inner = n - 2;
    return 6 * inner * inner + 12 * inner + 8;
}

// The grid's points merged, its seam triangles dropped (welded, each repeats a vertex), and each normal
// the sum of the area-weighted normals of the triangles around its point, at unit length. A welded vertex
// keeps the colour and grid place of its point's lowest-numbered copy, and its own index. Linear in the
// grid's size.
// Precondition: planetMeshProblem(grid) is "".
WeldedMesh weldSeams(const PlanetMesh& grid);
