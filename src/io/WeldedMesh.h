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
// the sum of the area-weighted normals of the grid triangles around its point (in the triangles' order),
// at unit length. A welded vertex keeps the colour and grid place of its point's lowest-numbered copy, and
// its own index. The triangles are the grid's own (fast::buildIndices), whatever list `grid` holds or not.
// Linear in the grid's size. What WeldedGrid streams, gathered.
// Precondition: planetMeshProblem(grid) is "".
WeldedMesh weldSeams(const PlanetMesh& grid);

// The position the welded vertex of grid vertex `vertex` has: the mean of its point's copies (the vertex's
// own inside a face).
// Preconditions: planetMeshProblem(grid) is "", 0 <= vertex < 6 N^2.
glm::vec3 weldedPosition(const PlanetMesh& grid, int32_t vertex);

// The welded surface of a grid a vertex or a triangle at a time, worked out from the grid without building
// it: the same vertices and triangles, bit for bit, as weldSeams. Holds a few numbers a face row.
// Preconditions: planetMeshProblem(grid) is "", and `grid` outlives it.
class WeldedGrid {
public:
    explicit WeldedGrid(const PlanetMesh& grid);

    // True for the canonical copy of each point (EdgeCopies.h): the grid vertices a welded vertex stands for.
    bool isCanonical(int32_t vertex) const;
    // The welded vertex of a grid vertex: its canonical copy's.
    uint32_t weldedOf(int32_t vertex) const;
    // The welded vertex of the point whose canonical copy is `vertex`, as weldSeams gives it.
    Vertex vertex(int32_t canonical) const;

    // Calls visit(const Vertex&) with every welded vertex in order.
    template <class Visit> void forEachVertex(Visit&& visit) const {
        const int32_t count = int32_t(gridVertexCount(mGrid.meshDetail));
        for (int32_t v = 0; v < count; ++v)
            if (isCanonical(v)) visit(vertex(v));
    }
    // Calls visit(glm::vec3) with every welded vertex's position in order: without the normals, which
    // take most of a vertex's time.
    template <class Visit> void forEachPosition(Visit&& visit) const {
        const int32_t count = int32_t(gridVertexCount(mGrid.meshDetail));
        for (int32_t v = 0; v < count; ++v)
            if (isCanonical(v)) visit(weldedPosition(mGrid, v));
    }

private:
    // Where a face row's canonical copies are numbered: its first welded vertex, and which of its first,
    // middle and last columns are canonical (the middle ones all or none).
    struct Row {
        uint32_t start = 0;
        bool first = false, middle = false, last = false;
    };
    glm::vec3 normalOf(int32_t canonical, glm::vec3 position) const;

    const PlanetMesh& mGrid;
    std::vector<Row> mRows; // face * N + row
};
