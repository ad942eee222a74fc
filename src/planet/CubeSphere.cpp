#include "planet/CubeSphere.h"

#include <glm/geometric.hpp>

namespace {

struct FaceFrame {
    glm::vec3 origin, columnAxis, rowAxis;
};

// Faces 0-3 ring the Y axis (the last column of face k is the first of face k+1); 4 is +y, 5 is -y.
// columnAxis x rowAxis points into the cube on every face.
constexpr FaceFrame kFaces[6] = {
    {{-1, -1, -1}, {2, 0, 0}, {0, 2, 0}}, {{1, -1, -1}, {0, 0, 2}, {0, 2, 0}},
    {{1, -1, 1}, {-2, 0, 0}, {0, 2, 0}},  {{-1, -1, 1}, {0, 0, -2}, {0, 2, 0}},
    {{-1, 1, -1}, {2, 0, 0}, {0, 0, 2}},  {{-1, -1, 1}, {2, 0, 0}, {0, 0, -2}},
};

int32_t at(int32_t n, int32_t column, int32_t row, int32_t face) {
    return face * n * n + row * n + column;
}

} // namespace

void buildVertices(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices, int32_t n) {
    vertices.clear();
    indices.clear();
    const float step = 1.0f / float(n - 1);
    for (int32_t f = 0; f < 6; ++f) {
        const FaceFrame& frame = kFaces[f];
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
}

int32_t upNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    const Vertex& v = vertices[i];
    const int32_t c = v.column, r = v.row, k = n - 1;
    if (r < k) return at(n, c, r + 1, v.face);
    switch (v.face) {
    case 0:
        return at(n, c, 0, 4);
    case 1:
        return at(n, k, c, 4);
    case 2:
        return at(n, k - c, k, 4);
    case 3:
        return at(n, 0, k - c, 4);
    case 4:
        return at(n, k - c, k, 2);
    default:
        return at(n, c, 0, 0);
    }
}

int32_t downNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    const Vertex& v = vertices[i];
    const int32_t c = v.column, r = v.row, k = n - 1;
    if (r > 0) return at(n, c, r - 1, v.face);
    switch (v.face) {
    case 0:
        return at(n, c, k, 5);
    case 1:
        return at(n, k, k - c, 5);
    case 2:
        return at(n, k - c, 0, 5);
    case 3:
        return at(n, 0, c, 5);
    case 4:
        return at(n, c, k, 0);
    default:
        return at(n, k - c, 0, 2);
    }
}

int32_t leftNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    const Vertex& v = vertices[i];
    const int32_t c = v.column, r = v.row, k = n - 1;
    if (c > 0) return at(n, c - 1, r, v.face);
    switch (v.face) {
    case 4:
        return at(n, k - r, k, 3);
    case 5:
        return at(n, r, 0, 3);
    default:
        return at(n, k, r, (v.face + 3) % 4);
    }
}

int32_t rightNeighbour(std::span<const Vertex> vertices, int32_t n, int32_t i) {
    const Vertex& v = vertices[i];
    const int32_t c = v.column, r = v.row, k = n - 1;
    if (c < k) return at(n, c + 1, r, v.face);
    switch (v.face) {
    case 4:
        return at(n, r, k, 1);
    case 5:
        return at(n, k - r, 0, 1);
    default:
        return at(n, 0, r, (v.face + 1) % 4);
    }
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

    // Seam triangles joining each face to its neighbours; most have zero area while edge copies coincide.
    auto U = [&](int32_t s) { return upNeighbour(vertices, n, s); };
    auto D = [&](int32_t s) { return downNeighbour(vertices, n, s); };
    auto L = [&](int32_t s) { return leftNeighbour(vertices, n, s); };
    auto R = [&](int32_t s) { return rightNeighbour(vertices, n, s); };
    auto push = [&](std::initializer_list<int32_t> six) {
        for (int32_t i : six) indices.push_back(uint32_t(i));
    };
    const int32_t count = int32_t(vertices.size());
    for (int32_t s = 0; s < count; ++s) {
        const int32_t c = vertices[s].column, r = vertices[s].row, k = n - 1;
        if (r == 0 && c != k)
            push({s, L(s), D(s), L(s), L(D(s)), D(s)});
        else if (r == k && c != k)
            push({U(s), L(s), s, U(s), L(U(s)), L(s)});
        else if (c == 0 && r != k)
            push({s, L(s), U(s), U(s), L(s), U(L(s))});
        else if (c == k && r != k)
            push({R(s), s, U(s), U(s), U(R(s)), R(s)});
    }
}
