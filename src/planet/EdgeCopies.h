#pragma once
// The copies of one surface point. Each face holds its own border, so a point on a cube edge is two
// vertices and a cube corner three, one per face. They are one point of the surface: one position, one
// height and one normal, which every copy carries bit for bit. The copy with the lowest vertex index (the
// lowest face) is the canonical one; the copies are listed in ascending index order, which is the order
// in which both compute paths add up a point's normal.
//
// A step off a face lands on the copy next door (FaceEdges.h), so a border vertex finds its copies by
// stepping off each border it lies on.
// Preconditions: N >= 2, 0 <= vertex < 6 * N^2.
#include <cstdint>
#include <utility>

#include "planet/GridPlace.h"

struct PointCopies {
    int32_t count = 1;
    int32_t vertices[3] = {0, 0, 0}; // ascending; the first is the canonical copy
};

inline bool onFaceBorder(GridPlace p, int32_t n) {
    return p.column == 0 || p.row == 0 || p.column == n - 1 || p.row == n - 1;
}

// Every copy of the point at `p`, itself included: one inside a face, two on a cube edge, three at a
// cube corner.
inline PointCopies copiesOfPoint(GridPlace p, int32_t n) {
    PointCopies copies;
    copies.vertices[0] = vertexAt(n, p);
    auto add = [&](GridPlace q) { copies.vertices[copies.count++] = vertexAt(n, q); };
    if (p.column == 0) add(stepLeft(p, n));
    if (p.column == n - 1) add(stepRight(p, n));
    if (p.row == 0) add(stepDown(p, n));
    if (p.row == n - 1) add(stepUp(p, n));
    // Ascending: at most three, so two or three compare-and-swaps.
    int32_t* v = copies.vertices;
    auto order = [](int32_t& a, int32_t& b) {
        if (b < a) std::swap(a, b);
    };
    if (copies.count > 1) order(v[0], v[1]);
    if (copies.count > 2) {
        order(v[1], v[2]);
        order(v[0], v[1]);
    }
    return copies;
}

inline PointCopies copiesOfPoint(int32_t vertex, int32_t n) {
    return copiesOfPoint(placeOf(n, vertex), n);
}

// The canonical copy of the point at `p`: the vertex itself away from the face borders.
inline int32_t canonicalCopy(GridPlace p, int32_t n) {
    return onFaceBorder(p, n) ? copiesOfPoint(p, n).vertices[0] : vertexAt(n, p);
}

inline int32_t canonicalCopy(int32_t vertex, int32_t n) {
    return canonicalCopy(placeOf(n, vertex), n);
}

// Calls visit(vertex) once for every vertex on a face border, face by face.
template <typename Visit> void forEachBorderVertex(int32_t n, Visit&& visit) {
    for (int32_t face = 0; face < 6; ++face) {
        for (int32_t column = 0; column < n; ++column) visit(vertexAt(n, {column, 0, face}));
        for (int32_t row = 1; row + 1 < n; ++row) {
            visit(vertexAt(n, {0, row, face}));
            visit(vertexAt(n, {n - 1, row, face}));
        }
        if (n > 1)
            for (int32_t column = 0; column < n; ++column) visit(vertexAt(n, {column, n - 1, face}));
    }
}
