#pragma once
// A vertex's place on the cube-sphere grid, and the four neighbour steps, which cross face edges by the
// rules of FaceEdges.h. Vertex index = face * N^2 + row * N + column. Each face holds its own border, so
// a step off a face lands on the copy of the edge point next door.
// Preconditions: 2 <= N <= kLargestIndexableDetail (GridSize.h), 0 <= column, row < N, 0 <= face < 6.
#include <cstdint>

#include "planet/FaceEdges.h"

using GridPlace = FacePlace<int32_t>;

inline int32_t vertexAt(int32_t n, GridPlace p) {
    return p.face * n * n + p.row * n + p.column;
}

inline GridPlace placeOf(int32_t n, int32_t vertex) {
    const int32_t perFace = n * n;
    const int32_t inFace = vertex % perFace;
    return {inFace % n, inFace / n, vertex / perFace};
}

inline GridPlace stepUp(GridPlace p, int32_t n) {
    if (p.row < n - 1) return {p.column, p.row + 1, p.face};
    return overTopEdge(p.face, p.column, n - 1);
}

inline GridPlace stepDown(GridPlace p, int32_t n) {
    if (p.row > 0) return {p.column, p.row - 1, p.face};
    return underBottomEdge(p.face, p.column, n - 1);
}

inline GridPlace stepLeft(GridPlace p, int32_t n) {
    if (p.column > 0) return {p.column - 1, p.row, p.face};
    return beforeLeftEdge(p.face, p.row, n - 1);
}

inline GridPlace stepRight(GridPlace p, int32_t n) {
    if (p.column < n - 1) return {p.column + 1, p.row, p.face};
    return pastRightEdge(p.face, p.row, n - 1);
}
