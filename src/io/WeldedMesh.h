#pragma once
// The planet as one closed surface. The grid keeps each point of a cube edge as two vertices (three at a
// corner, EdgeCopies.h) and joins the faces with zero-area seam triangles: right for drawing and erosion,
// but mesh tools, slicers and printers see the copies as separate points and the seam triangles as
// degenerate. Welded, every point is one vertex and every edge lies in exactly two triangles, once in
// each direction (V - E + F = 2).
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "io/Export.h"
#include "planet/GridSize.h"

struct WeldedMesh {
    std::vector<Vertex> vertices; // one a point: the mean position of its copies and the welded normal
    std::vector<uint32_t> indices;
};

// The grid's points merged, its seam triangles dropped (welded, each repeats a vertex), and each normal
// the sum of the area-weighted normals of the triangles around its point, at unit length. A welded vertex
// keeps the colour and grid place of its point's lowest-numbered copy, and its own index. Linear in the
// grid's size.
// Precondition: planetMeshProblem(grid) is "".
WeldedMesh weldSeams(const PlanetMesh& grid);

// The position the welded vertex of grid vertex `vertex` has in weldSeams: the mean of its point's copies
// (the vertex's own inside a face). For streaming the welded surface without building it.
// Preconditions: planetMeshProblem(grid) is "", 0 <= vertex < 6 N^2.
glm::vec3 weldedPosition(const PlanetMesh& grid, int32_t vertex);
