#pragma once
// The fast path of ErosionBrush.h: the erosion brush without a list per vertex. Where a vertex's brush stays
// inside its face, its entries are the template itself: vertex + ox + oy * N with the template's weights, in
// template order. Only the vertices within the template's reach of a face edge keep stored lists, walked
// through the neighbour steps exactly as buildErosionBrush walks them, in one flat array with one fixed-size
// slot per vertex. Every vertex gets the same (vertex, weight) pairs, in the same order, as buildErosionBrush
// gives it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "planet/EdgeCopies.h"
#include "planet/ErosionBrush.h"
#include "planet/GridPlace.h"

namespace fast {

struct BrushEntry {
    int32_t vertex = 0;
    float weight = 0.0f;
};

struct CompactBrush {
    int32_t n = 0;
    float radius = 0.0f;
    int32_t reach = 0;                        // the largest |ox| or |oy| of the template
    std::vector<BrushOffset> templateOffsets; // in template order
    std::vector<int32_t> templateSteps;       // ox + oy * N, in template order
    std::vector<float> templateWeights;
    // For each move of the centre by at most kTemplateMove columns and rows within a face, the
    // templateSteps whose vertices the template did not hold before the move (templateStepsNewSince).
    static constexpr int32_t kTemplateMove = 2;
    std::array<std::vector<int32_t>, (2 * kTemplateMove + 1) * (2 * kTemplateMove + 1)> templateNewSteps;

    // The edge band of each face: rows [0, lowRows) and [highRow, N), and in the rows between them the
    // first and last `reach` columns. Band vertices are numbered face by face, row by row.
    int32_t lowRows = 0;
    int32_t highRow = 0;
    int32_t bandPerFace = 0;
    std::vector<int32_t> edgeCounts;      // entries of each band vertex
    std::vector<int32_t> edgeVertices;    // templateSteps.size() slots per band vertex
    std::vector<float> edgeWeights;       // the same slots
    std::vector<int32_t> edgeBorderPoint; // the same slots: the entry's index in borderCopies, or -1

    // The copies of every face-border vertex, by borderPointOf: a droplet's edge brush finds them
    // without dividing its way back from a vertex index to its place.
    std::vector<PointCopies> borderCopies;
};

// Where a face-border vertex's copies are kept in CompactBrush::borderCopies: 4N places a face (bottom
// row, top row, left and right column; a corner takes its row's place). Precondition: onFaceBorder(p, n).
inline int32_t borderPointOf(GridPlace p, int32_t n) {
    const int32_t first = p.face * 4 * n;
    if (p.row == 0) return first + p.column;
    if (p.row == n - 1) return first + n + p.column;
    return first + (p.column == 0 ? 2 * n : 3 * n) + p.row;
}

// One band vertex's stored entries.
struct EdgeBrush {
    const int32_t* vertices;
    const float* weights;
    const int32_t* borderPoint; // per entry: its index in CompactBrush::borderCopies, -1 off the border
    size_t count;
};

// Precondition: N >= 2, radius > 0.
CompactBrush buildErosionBrush(int32_t n, float radius);

// True where the brush is the template: at least `reach` steps from every edge of the face.
inline bool brushIsTemplate(const CompactBrush& brush, int32_t column, int32_t row) {
    return column >= brush.reach && row >= brush.reach && column < brush.n - brush.reach &&
           row < brush.n - brush.reach;
}

// The steps from `centre` to the vertices of its template that the template around `previous` did not
// hold, or null when the two lie further apart than CompactBrush::kTemplateMove columns or rows (or on
// different faces). Precondition: brushIsTemplate at both.
const std::vector<int32_t>* templateStepsNewSince(const CompactBrush& brush, int32_t previous,
                                                  int32_t centre);

// The stored entries of a vertex of the edge band (one where brushIsTemplate is false).
EdgeBrush edgeBrush(const CompactBrush& brush, GridPlace place);

// The (vertex, weight) pairs of one vertex's brush, in order, whichever way they are kept.
std::vector<BrushEntry> brushEntries(const CompactBrush& brush, int32_t vertex);

} // namespace fast
