#include "planet/CubeSphere.h"

#include <glm/geometric.hpp>

#include "planet/EdgeCopies.h"
#include "planet/FaceFrames.h"
#include "planet/GridPlace.h"

namespace {

int32_t at(int32_t n, int32_t column, int32_t row, int32_t face) {
    return vertexAt(n, {column, row, face});
}

GridPlace placeOfVertex(const Vertex& v) {
    return {v.column, v.row, v.face};
}

} // namespace

void buildVertices(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, int32_t n) {
    vertices.clear();
    indices.clear();
    const float step = 1.0f / float(n - 1);
    for (int32_t f = 0; f < 6; ++f) {
        const FaceFrame& frame = kFaceFrames[f];
        for (int32_t r = 0; r < n; ++r) {
            // The row part is computed afresh per row; along the row the point advances by addition,
            // which is what fixes the exact float positions.
            glm::vec3 point = frame.origin + frame.rowAxis * (float(r) / float(n - 1));
            for (int32_t c = 0; c < n; ++c) {
                Vertex v;
                v.position = point;
                v.index = int32_t(vertices.size());
                v.column = c;
                v.row = r;
                v.face = f;
                vertices.push_back(v);
                point += frame.columnAxis * step;
            }
        }
    }
    for (Vertex& v : vertices) v.position = v.position / glm::length(v.position);
    shareCanonicalPositions(vertices, n);
}

void shareCanonicalPositions(std::span<Vertex> vertices, int32_t n) {
    // Each face reaches its border by its own additions, so copies can differ in the last bits.
    forEachBorderVertex(
        n, [&](int32_t v) { vertices[size_t(v)].position = vertices[size_t(canonicalCopy(v, n))].position; });
}

int32_t upNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    return vertexAt(n, stepUp(placeOfVertex(vertices[i]), n));
}

int32_t downNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    return vertexAt(n, stepDown(placeOfVertex(vertices[i]), n));
}

int32_t leftNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    return vertexAt(n, stepLeft(placeOfVertex(vertices[i]), n));
}

int32_t rightNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    return vertexAt(n, stepRight(placeOfVertex(vertices[i]), n));
}

void buildIndices(std::span<const Vertex> vertices, int32_t n, std::vector<uint32_t>& indices) {
    indices.reserve(indices.size() + size_t(totalIndexCount(n)));
    // Grid triangles: two per cell, counter-clockwise seen from outside. They come first, and the
    // normal pass reads only this range.
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t j = 0; j + 1 < n; ++j)
            for (int32_t a = 0; a + 1 < n; ++a) {
                const uint32_t v00 = at(n, a, j, f), v10 = at(n, a + 1, j, f);
                const uint32_t v01 = at(n, a, j + 1, f), v11 = at(n, a + 1, j + 1, f);
                indices.insert(indices.end(), {v01, v10, v00, v11, v10, v01});
            }

    // Seam triangles join the faces copy to copy: each has zero area (two of its corners are copies of one
    // point), and with them the unwelded mesh is closed. Each face walks its border the other way round
    // from its grid triangles (along the first row, up the last column, back along the last row, down the
    // first column); a step gives one triangle, the step's two vertices and the copy of the second over
    // the edge walked. Only a step off the face finds a copy: a step along the neighbour's own rows or
    // columns leaves the edge wherever the neighbour's edge runs the other way or along its rows. The two
    // faces of an edge fill the strip between them, and at a cube corner a triangle of its three copies
    // closes the gap the strips leave, given once, by the canonical copy.
    auto U = [&](int32_t s) { return upNeighbour(vertices, n, s); };
    auto D = [&](int32_t s) { return downNeighbour(vertices, n, s); };
    auto L = [&](int32_t s) { return leftNeighbour(vertices, n, s); };
    auto R = [&](int32_t s) { return rightNeighbour(vertices, n, s); };
    auto push = [&](std::initializer_list<int32_t> three) {
        for (int32_t i : three) indices.push_back(uint32_t(i));
    };
    const int32_t count = int32_t(vertices.size()), k = n - 1;
    for (int32_t s = 0; s < count; ++s) {
        const int32_t c = vertices[s].column, r = vertices[s].row;
        if (r == 0 && c != k)
            push({s, R(s), D(R(s))});
        else if (c == k && r != k)
            push({s, U(s), R(U(s))});
        else if (r == k && c != 0)
            push({s, L(s), U(L(s))});
        else if (c == 0 && r != 0)
            push({s, D(s), L(D(s))});
        else
            continue; // inside the face
        const PointCopies copies = copiesOfPoint(s, n);
        if (copies.count == 3 && copies.vertices[0] == s) {
            // Twice over the edge that a face's border walk reaches the corner along: the other two copies.
            auto arrival = [&](int32_t v) {
                const bool last = vertices[v].column == k;
                return vertices[v].row == 0 ? (last ? D(v) : L(v)) : (last ? R(v) : U(v));
            };
            const int32_t y = arrival(s);
            push({arrival(y), y, s});
        }
    }
}
