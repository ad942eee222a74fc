#include "io/WeldedMesh.h"

#include <glm/geometric.hpp>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"
#include "planet/Normals.h"

namespace {

// The mean of the copies' positions, taken as offsets from the first so that copies that agree (as they
// do unless something moved one) give their own position bit for bit.
glm::vec3 meanPosition(const PlanetMesh& grid, const PointCopies& copies) {
    const glm::vec3 first = grid.vertices[size_t(copies.vertices[0])].position;
    glm::vec3 offsets(0.0f);
    for (int32_t c = 1; c < copies.count; ++c)
        offsets += grid.vertices[size_t(copies.vertices[c])].position - first;
    return first + offsets / float(copies.count);
}

// Appends one vertex a point to `welded`, in the order of the points' canonical copies, and returns the
// welded vertex of every grid vertex. A copy comes after its canonical one, so that is already placed.
std::vector<uint32_t> mergeCopies(const PlanetMesh& grid, std::vector<Vertex>& welded) {
    const int32_t n = grid.meshDetail;
    std::vector<uint32_t> weldedOf(grid.vertices.size());
    welded.reserve(size_t(weldedVertexCount(n)));
    uint32_t vertex = 0;
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t row = 0; row < n; ++row)
            for (int32_t column = 0; column < n; ++column, ++vertex) {
                const GridPlace place{column, row, face};
                Vertex point = grid.vertices[vertex];
                if (onFaceBorder(place, n)) {
                    const PointCopies copies = copiesOfPoint(place, n);
                    if (uint32_t(copies.vertices[0]) != vertex) {
                        weldedOf[vertex] = weldedOf[size_t(copies.vertices[0])];
                        continue;
                    }
                    point.position = meanPosition(grid, copies);
                }
                weldedOf[vertex] = uint32_t(welded.size());
                point.index = int32_t(welded.size());
                welded.push_back(point);
            }
    return weldedOf;
}

// The grid triangles over the welded vertices. The seam triangles after them join copies of one point:
// welded, each repeats a vertex.
std::vector<uint32_t> weldedTriangles(const PlanetMesh& grid, const std::vector<uint32_t>& weldedOf) {
    const std::span<const uint32_t> gridTriangles =
        grid.indices.first(size_t(gridIndexCount(grid.meshDetail)));
    std::vector<uint32_t> triangles(gridTriangles.size());
    for (size_t i = 0; i < gridTriangles.size(); ++i) triangles[i] = weldedOf[gridTriangles[i]];
    return triangles;
}

void computeWeldedNormals(std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    for (Vertex& v : vertices) v.normal = glm::vec3(0.0f);
    addTriangleNormals(vertices, indices);
    for (Vertex& v : vertices) {
        const float length = glm::length(v.normal);
        v.normal = length > 0.0f ? v.normal / length : glm::normalize(v.position);
    }
}

} // namespace

glm::vec3 weldedPosition(const PlanetMesh& grid, int32_t vertex) {
    const GridPlace place = placeOf(grid.meshDetail, vertex);
    if (!onFaceBorder(place, grid.meshDetail)) return grid.vertices[size_t(vertex)].position;
    return meanPosition(grid, copiesOfPoint(place, grid.meshDetail));
}

WeldedMesh weldSeams(const PlanetMesh& grid) {
    WeldedMesh welded;
    const std::vector<uint32_t> weldedOf = mergeCopies(grid, welded.vertices);
    welded.indices = weldedTriangles(grid, weldedOf);
    computeWeldedNormals(welded.vertices, welded.indices);
    return welded;
}
