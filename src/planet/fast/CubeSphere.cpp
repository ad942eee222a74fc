/*
 * Builds the vertices and triangle indices of a sphere made of six n by n face grids, whose
 * borders hold copies of the same points. Vertices are written in parallel, a row at a time, and a
 * later pass gives the copies of a border point one position. Indices are filled in parallel by
 * rows of cells, then the calling thread appends the seam triangles. The parallel tasks need no
 * locks because each row has its own fixed range of the output.
 */
#include "planet/fast/CubeSphere.h"

#include <glm/geometric.hpp>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"
#include "planet/FaceFrames.h"
#include "planet/FaultIn.h"
#include "planet/GridPlace.h"
#include "planet/ParallelFor.h"

namespace fast {

namespace {

// The seam indices of border vertex s: the cases of buildIndices in the same order.
int32_t seamIndices(int32_t n, GridPlace s, uint32_t* out) {
    const int32_t c = s.column, r = s.row, k = n - 1;
    auto at = [n](GridPlace p) { return uint32_t(vertexAt(n, p)); };
    auto U = [n](GridPlace p) { return stepUp(p, n); };
    auto D = [n](GridPlace p) { return stepDown(p, n); };
    auto L = [n](GridPlace p) { return stepLeft(p, n); };
    auto R = [n](GridPlace p) { return stepRight(p, n); };
    uint32_t* o = out;
    auto put = [&o](std::initializer_list<uint32_t> three) {
        for (uint32_t i : three) *o++ = i;
    };
    // Each corner falls into one case only, so a border vertex emits one triangle here: itself,
    // its neighbour along the edge, and the vertex one step across the edge from that neighbour.
    if (r == 0 && c != k)
        put({at(s), at(R(s)), at(D(R(s)))});
    else if (c == k && r != k)
        put({at(s), at(U(s)), at(R(U(s)))});
    else if (r == k && c != 0)
        put({at(s), at(L(s)), at(U(L(s)))});
    else
        put({at(s), at(D(s)), at(L(D(s)))});
    const PointCopies copies = copiesOfPoint(s, n);
    // A cube corner has three copies; only the first listed adds the triangle that closes the gap
    // between the three faces, or it would appear three times.
    if (copies.count == 3 && copies.vertices[0] == vertexAt(n, s)) {
        // Meant for corners only: it leaves the face over the edge that the cases above did not
        // cross.
        auto arrival = [&](GridPlace p) {
            const bool last = p.column == k;
            return p.row == 0 ? (last ? D(p) : L(p)) : (last ? R(p) : U(p));
        };
        const GridPlace y = arrival(s);
        put({at(arrival(y)), at(y), at(s)});
    }
    return int32_t(o - out);
}

} // namespace

void buildRowPart(std::span<Vertex> out, int32_t n, int32_t face, int32_t r, int32_t firstColumn) {
    const FaceFrame& frame = kFaceFrames[face];
    const float step = 1.0f / float(n - 1);
    const int32_t endColumn = firstColumn + int32_t(out.size());
    // As in buildVertices: the row part afresh, then the point advances by addition along the row, from
    // its first column whichever columns are kept.
    glm::vec3 point = frame.origin + frame.rowAxis * (float(r) / float(n - 1));
    // Skipped columns are still stepped through, as a point computed directly could round
    // differently: keeping columns 5 to 7 takes eight turns.
    for (int32_t c = 0; c < endColumn; ++c) {
        if (c >= firstColumn) {
            Vertex v;
            v.position = point / glm::length(point);
            v.index = vertexAt(n, {c, r, face});
            v.column = c;
            v.row = r;
            v.face = face;
            out[size_t(c - firstColumn)] = v;
        }
        point += frame.columnAxis * step;
    }
}

void buildVertexRow(Vertex* row, int32_t n, int32_t face, int32_t r) {
    buildRowPart(std::span<Vertex>(row, size_t(n)), n, face, r, 0);
}

void buildVertices(std::vector<Vertex>& vertices, int32_t n) {
    const size_t count = size_t(gridVertexCount(n));
    reserveFaultedIn(vertices, count);
    vertices.resize(count);
    // With n = 5, faceRow 13 is row 3 of face 2 and starts at vertex 65.
    parallelFor(size_t(6) * size_t(n), 16, [&](size_t first, size_t end) {
        for (size_t faceRow = first; faceRow < end; ++faceRow)
            buildVertexRow(vertices.data() + faceRow * size_t(n), n, int32_t(faceRow) / n,
                           int32_t(faceRow) % n);
    });
    // Has to follow the loop: a row built later would overwrite the shared positions.
    shareCanonicalPositions(vertices, n);
}

void buildCellRowIndices(int32_t n, int64_t cellRow, uint32_t* out) {
    const int32_t f = int32_t(cellRow / (n - 1)), j = int32_t(cellRow % (n - 1));
    // A cell's two triangles run along the diagonal between v01 and v10 in opposite directions, so
    // they wind the same way.
    for (int32_t a = 0; a + 1 < n; ++a) {
        const uint32_t v00 = vertexAt(n, {a, j, f}), v10 = vertexAt(n, {a + 1, j, f});
        const uint32_t v01 = vertexAt(n, {a, j + 1, f}), v11 = vertexAt(n, {a + 1, j + 1, f});
        *out++ = v01, *out++ = v10, *out++ = v00, *out++ = v11, *out++ = v10, *out++ = v01;
    }
}

void buildSeamIndices(int32_t n, uint32_t* out) {
    // Seam triangles come from the edge vertices only, in vertex order.
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t r = 0; r < n; ++r) {
            const bool wholeRow = r == 0 || r == n - 1;
            // Inner rows meet the border only at their ends: with n = 5 the column goes 0, 4, then
            // 5 and stops. A vertex yields 3 or 6 indices, so each call's place depends on those
            // before it.
            for (int32_t c = 0; c < n; c = wholeRow || c == n - 1 ? c + 1 : n - 1)
                out += seamIndices(n, {c, r, f}, out);
        }
}

void buildIndices(int32_t n, std::vector<uint32_t>& indices) {
    reserveFaultedIn(indices, size_t(totalIndexCount(n)));
    indices.resize(size_t(totalIndexCount(n)));
    const size_t rowIndices = size_t(cellRowIndexCount(n));
    parallelFor(size_t(6) * size_t(n - 1), 16, [&](size_t first, size_t end) {
        // With n = 5 a row of cells takes 24 indices, so cell row 10 starts at index 240.
        for (size_t cellRow = first; cellRow < end; ++cellRow)
            buildCellRowIndices(n, int64_t(cellRow), indices.data() + cellRow * rowIndices);
    });
    buildSeamIndices(n, indices.data() + gridIndexCount(n));
}

} // namespace fast
