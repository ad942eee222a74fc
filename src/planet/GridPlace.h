#pragma once
// A vertex's place on the cube-sphere grid, and the four neighbour steps that cross face edges, computed
// from the place alone (the lookups of CubeSphere.h read the same fields from the vertex array). Code that
// runs before the vertices exist, or that already knows where it is, steps with these.
#include <cstdint>

struct GridPlace {
    int32_t column = 0;
    int32_t row = 0;
    int32_t face = 0;
};

inline int32_t vertexAt(int32_t n, GridPlace p) {
    return p.face * n * n + p.row * n + p.column;
}

inline GridPlace placeOf(int32_t n, int32_t vertex) {
    const int32_t perFace = n * n;
    const int32_t inFace = vertex % perFace;
    return {inFace % n, inFace / n, vertex / perFace};
}

// clang-format off
inline GridPlace stepUp(GridPlace p, int32_t n) {
    const int32_t c = p.column, k = n - 1;
    if (p.row < k) return {c, p.row + 1, p.face};
    switch (p.face) {
    case 0: return {c, 0, 4};
    case 1: return {k, c, 4};
    case 2: return {k - c, k, 4};
    case 3: return {0, k - c, 4};
    case 4: return {k - c, k, 2};
    default: return {c, 0, 0};
    }
}

inline GridPlace stepDown(GridPlace p, int32_t n) {
    const int32_t c = p.column, k = n - 1;
    if (p.row > 0) return {c, p.row - 1, p.face};
    switch (p.face) {
    case 0: return {c, k, 5};
    case 1: return {k, k - c, 5};
    case 2: return {k - c, 0, 5};
    case 3: return {0, c, 5};
    case 4: return {c, k, 0};
    default: return {k - c, 0, 2};
    }
}

inline GridPlace stepLeft(GridPlace p, int32_t n) {
    const int32_t r = p.row, k = n - 1;
    if (p.column > 0) return {p.column - 1, r, p.face};
    switch (p.face) {
    case 4: return {k - r, k, 3};
    case 5: return {r, 0, 3};
    default: return {k, r, (p.face + 3) % 4};
    }
}

inline GridPlace stepRight(GridPlace p, int32_t n) {
    const int32_t r = p.row, k = n - 1;
    if (p.column < k) return {p.column + 1, r, p.face};
    switch (p.face) {
    case 4: return {r, k, 1};
    case 5: return {k - r, 0, 1};
    default: return {0, r, (p.face + 1) % 4};
    }
}
// clang-format on
