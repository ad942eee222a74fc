#pragma once
// How the faces of FaceFrames.h meet: where a place that leaves its face over one edge lands on the
// neighbouring face. One rule per edge, over the coordinate type, so that whole grid steps (GridPlace.h)
// and a droplet's float position (DropletCrossing.h) cross by the same rules.
//
// `along` is the coordinate that runs along the edge left (the column for the top and bottom edges, the
// row for the two sides); K = N - 1 is the last column and row. The place returned lies on the
// neighbour's edge: the copy there of the edge point left. The across coordinate is always that edge;
// a caller that keeps the part of a step beyond the edge adds it itself.
// Preconditions: 0 <= face < 6. T is int32_t or float.
#include <cstdint>

template <typename T> struct FacePlace {
    T column{};
    T row{};
    int32_t face = 0;
};

// clang-format off

template <typename T>
FacePlace<T> overTopEdge(int32_t face, T along, T k) {
    switch (face) {
    case 0: return {along, 0, 4};
    case 1: return {k, along, 4};
    case 2: return {k - along, k, 4};
    case 3: return {0, k - along, 4};
    case 4: return {k - along, k, 2};
    default: return {along, 0, 0};
    }
}

template <typename T>
FacePlace<T> underBottomEdge(int32_t face, T along, T k) {
    switch (face) {
    case 0: return {along, k, 5};
    case 1: return {k, k - along, 5};
    case 2: return {k - along, 0, 5};
    case 3: return {0, along, 5};
    case 4: return {along, k, 0};
    default: return {k - along, 0, 2};
    }
}

template <typename T>
FacePlace<T> beforeLeftEdge(int32_t face, T along, T k) {
    switch (face) {
    case 4: return {k - along, k, 3};
    case 5: return {along, 0, 3};
    default: return {k, along, (face + 3) % 4};
    }
}

template <typename T>
FacePlace<T> pastRightEdge(int32_t face, T along, T k) {
    switch (face) {
    case 4: return {along, k, 1};
    case 5: return {k - along, 0, 1};
    default: return {0, along, (face + 1) % 4};
    }
}

// clang-format on

// The place `beyond` steps past an edge of `face`, as if the neighbouring face were unfolded into this
// one's plane: `edge` is the rule of the edge crossed (overTopEdge<T>, ...), `along` the coordinate
// along it. The rule lands on the neighbour's edge; the place goes on from there, inward, by `beyond`.
// The across coordinate of the landing is the one the rule does not take from `along`.
// Preconditions: 0 <= along <= k, 0 <= beyond <= k.
template <typename T, typename Rule> FacePlace<T> pastEdge(Rule edge, int32_t face, T along, T beyond, T k) {
    const FacePlace<T> landed = edge(face, along, k);
    const FacePlace<T> other = edge(face, along < k / 2 ? along + 1 : along - 1, k);
    FacePlace<T> p = landed;
    if (landed.column == other.column)
        p.column = landed.column == 0 ? beyond : k - beyond;
    else
        p.row = landed.row == 0 ? beyond : k - beyond;
    return p;
}

// The ring faces 0-3 meet side by side, column to column.
inline bool isRingFace(int32_t face) {
    return face < 4;
}
