#include "io/WeldedMesh.h"

#include <glm/geometric.hpp>

#include "planet/EdgeCopies.h"
#include "planet/GridPlace.h"
#include "planet/fast/CubeSphere.h"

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

bool canonicalAt(GridPlace p, int32_t n) {
    return !onFaceBorder(p, n) || copiesOfPoint(p, n).vertices[0] == vertexAt(n, p);
}

// weldedPosition of the vertex at `place`.
glm::vec3 weldedPositionAt(const PlanetMesh& grid, GridPlace place) {
    const int32_t n = grid.meshDetail;
    if (!onFaceBorder(place, n)) return grid.vertices[size_t(vertexAt(n, place))].position;
    return meanPosition(grid, copiesOfPoint(place, n));
}

} // namespace

glm::vec3 weldedPosition(const PlanetMesh& grid, int32_t vertex) {
    return weldedPositionAt(grid, placeOf(grid.meshDetail, vertex));
}

WeldedGrid::WeldedGrid(const PlanetMesh& grid) : mGrid(grid) {
    const int32_t n = grid.meshDetail;
    mRows.resize(size_t(6) * size_t(n));
    uint32_t start = 0;
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t row = 0; row < n; ++row) {
            Row& r = mRows[size_t(face) * size_t(n) + size_t(row)];
            r.start = start;
            r.first = canonicalAt({0, row, face}, n);
            r.middle = n > 2 && canonicalAt({1, row, face}, n);
            r.last = canonicalAt({n - 1, row, face}, n);
            start += uint32_t(r.first) + (r.middle ? uint32_t(n - 2) : 0u) + uint32_t(r.last);
        }
}

bool WeldedGrid::isCanonical(int32_t vertex) const {
    const int32_t n = mGrid.meshDetail;
    const GridPlace p = placeOf(n, vertex);
    const Row& r = mRows[size_t(p.face) * size_t(n) + size_t(p.row)];
    return p.column == 0 ? r.first : p.column == n - 1 ? r.last : r.middle;
}

uint32_t WeldedGrid::weldedOf(int32_t vertex) const {
    const int32_t n = mGrid.meshDetail;
    GridPlace p = placeOf(n, vertex);
    if (onFaceBorder(p, n)) p = placeOf(n, copiesOfPoint(p, n).vertices[0]);
    const Row& r = mRows[size_t(p.face) * size_t(n) + size_t(p.row)];
    if (p.column == 0) return r.start;
    const uint32_t before = uint32_t(r.first) + (r.middle ? uint32_t(p.column - 1) : 0u);
    return r.start + before;
}

Vertex WeldedGrid::vertex(int32_t canonical) const {
    Vertex point = mGrid.vertices[size_t(canonical)];
    point.position = weldedPosition(mGrid, canonical);
    point.index = int32_t(weldedOf(canonical));
    point.normal = normalOf(canonical, point.position);
    return point;
}

glm::vec3 WeldedGrid::normalOf(int32_t canonical, glm::vec3 position) const {
    // The grid triangles around each copy of the point, in the order of the triangle list (face by face,
    // cell row by cell row, the two triangles of a cell in turn), each added as addTriangleNormals adds it.
    const int32_t n = mGrid.meshDetail;
    const GridPlace place = placeOf(n, canonical);
    const PointCopies copies = onFaceBorder(place, n) ? copiesOfPoint(place, n) : PointCopies{1, {canonical}};
    glm::vec3 sum(0.0f);
    auto add = [&](GridPlace c0, GridPlace c1, GridPlace c2) {
        const glm::vec3 p0 = weldedPositionAt(mGrid, c0);
        sum += glm::cross(weldedPositionAt(mGrid, c1) - p0, weldedPositionAt(mGrid, c2) - p0);
    };
    for (int32_t k = 0; k < copies.count; ++k) {
        const GridPlace q = placeOf(n, copies.vertices[k]);
        const int32_t a = q.column, j = q.row, f = q.face;
        auto at = [f](int32_t column, int32_t row) { return GridPlace{column, row, f}; };
        // A cell (ca, cj) has the triangles (v01, v10, v00) and (v11, v10, v01).
        const bool left = a > 0, right = a<n - 1, below = j> 0, above = j < n - 1;
        if (left && below) add(at(a, j), at(a, j - 1), at(a - 1, j)); // cell (a-1, j-1): the point is v11
        if (right && below) {                                         // cell (a, j-1): the point is v01
            add(at(a, j), at(a + 1, j - 1), at(a, j - 1));
            add(at(a + 1, j), at(a + 1, j - 1), at(a, j));
        }
        if (left && above) { // cell (a-1, j): the point is v10
            add(at(a - 1, j + 1), at(a, j), at(a - 1, j));
            add(at(a, j + 1), at(a, j), at(a - 1, j + 1));
        }
        if (right && above) add(at(a, j + 1), at(a + 1, j), at(a, j)); // cell (a, j): the point is v00
    }
    const float length = glm::length(sum);
    return length > 0.0f ? sum / length : glm::normalize(position);
}

WeldedMesh weldSeams(const PlanetMesh& grid) {
    const WeldedGrid welded(grid);
    const int32_t n = grid.meshDetail;
    WeldedMesh mesh;
    mesh.vertices.reserve(size_t(weldedVertexCount(n)));
    welded.forEachVertex([&](const Vertex& v) { mesh.vertices.push_back(v); });
    mesh.indices.resize(size_t(gridIndexCount(n)));
    std::vector<uint32_t> band(size_t(cellRowIndexCount(n)));
    for (int64_t cellRow = 0; cellRow < 6 * int64_t(n - 1); ++cellRow) {
        fast::buildCellRowIndices(n, cellRow, band.data());
        uint32_t* out = mesh.indices.data() + cellRow * cellRowIndexCount(n);
        for (uint32_t index : band) *out++ = welded.weldedOf(int32_t(index));
    }
    return mesh;
}
