#pragma once
// A set of cube-grid points held as one box of columns and rows a face: a superset of the points put in,
// and cheap to grow, to walk and to build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "planet/GridPlace.h"
#include "planet/VertexRange.h"

// Columns [firstColumn, endColumn) and rows [firstRow, endRow) of one face; empty while endColumn is 0.
struct FaceBox {
    int32_t firstColumn = 0;
    int32_t endColumn = 0;
    int32_t firstRow = 0;
    int32_t endRow = 0;

    bool empty() const { return endColumn <= firstColumn || endRow <= firstRow; }
};

struct GridBoxes {
    int32_t n = 0; // the Mesh Detail
    FaceBox faces[6];
};

// The box of `p`'s face grown to hold it and, when `reach` is 1, its neighbours within the face too.
// Preconditions: p on the grid of boxes.n, reach 0 or 1.
inline void includePoint(GridBoxes& boxes, GridPlace p, int32_t reach = 0) {
    FaceBox& box = boxes.faces[p.face];
    const int32_t first = std::max(0, p.column - reach), end = std::min(boxes.n, p.column + reach + 1);
    const int32_t firstRow = std::max(0, p.row - reach), endRow = std::min(boxes.n, p.row + reach + 1);
    if (box.empty()) {
        box = {first, end, firstRow, endRow};
        return;
    }
    box = {std::min(box.firstColumn, first), std::max(box.endColumn, end), std::min(box.firstRow, firstRow),
           std::max(box.endRow, endRow)};
}

// The boxes' points as runs of vertex indices, face by face and row by row: sorted and disjoint.
inline std::vector<VertexRange> runsOf(const GridBoxes& boxes) {
    std::vector<VertexRange> runs;
    for (int32_t face = 0; face < 6; ++face) {
        const FaceBox& box = boxes.faces[face];
        if (box.empty()) continue;
        for (int32_t row = box.firstRow; row < box.endRow; ++row)
            runs.push_back({vertexAt(boxes.n, {box.firstColumn, row, face}),
                            vertexAt(boxes.n, {box.endColumn, row, face})});
    }
    return runs;
}

inline size_t pointCount(const GridBoxes& boxes) {
    size_t count = 0;
    for (const FaceBox& box : boxes.faces)
        if (!box.empty())
            count += size_t(box.endColumn - box.firstColumn) * size_t(box.endRow - box.firstRow);
    return count;
}
