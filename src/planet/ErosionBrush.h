#pragma once
// The erosion brush: for every vertex, the vertices an erosion centred on it wears down, with weights.
#include <cstdint>
#include <span>
#include <vector>

#include "planet/GridPlace.h"
#include "planet/Vertex.h"

using BrushIndices = std::vector<std::vector<int32_t>>;
using BrushWeights = std::vector<std::vector<float>>;

// One offset of the brush in grid steps, with its normalised weight.
struct BrushOffset {
    int32_t ox = 0;
    int32_t oy = 0;
    float weight = 0.0f;
};

// Every offset closer than `radius`, ordered by oy then ox, weights 1 - distance / radius scaled to sum to 1.
std::vector<BrushOffset> buildBrushTemplate(float radius);

// A step off a face lands on the copy of the point it left (GridPlace.h), no nearer on the surface: a walk
// past a cube corner takes one more step there, inward from the new face's edge.
inline GridPlace overEdgeInward(GridPlace from, GridPlace landed, int32_t n) {
    if (landed.face == from.face || n < 3) return landed;
    if (landed.column == 0) return {1, landed.row, landed.face};
    if (landed.column == n - 1) return {n - 2, landed.row, landed.face};
    if (landed.row == 0) return {landed.column, 1, landed.face};
    return {landed.column, n - 2, landed.face};
}

// Where offset (ox, oy) of a brush centred at `centre` lands. Past one edge of the face, on the
// neighbouring face unfolded into this one's plane (pastEdge, FaceEdges.h): the brush spans as many grid
// spacings across a cube edge as within a face, whichever way the neighbour's rows run. Past two edges at
// once (by a cube corner, or past a whole face on a tiny grid) it walks: column steps first, then row
// steps, through the neighbour steps; there the order decides which vertex is reached.
inline GridPlace walkBrushOffset(GridPlace centre, int32_t n, int32_t ox, int32_t oy) {
    const int32_t k = n - 1, x = centre.column + ox, y = centre.row + oy, face = centre.face;
    const bool xOut = x < 0 || x > k, yOut = y < 0 || y > k;
    if (!xOut && !yOut) return {x, y, face};
    const int32_t beyond = xOut ? (x < 0 ? -x : x - k) : (y < 0 ? -y : y - k);
    if (xOut != yOut && beyond <= k) {
        if (y > k) return pastEdge(overTopEdge<int32_t>, face, x, beyond, k);
        if (y < 0) return pastEdge(underBottomEdge<int32_t>, face, x, beyond, k);
        if (x < 0) return pastEdge(beforeLeftEdge<int32_t>, face, y, beyond, k);
        return pastEdge(pastRightEdge<int32_t>, face, y, beyond, k);
    }
    GridPlace p = centre;
    for (int32_t i = 0; i < ox; ++i) p = overEdgeInward(p, stepRight(p, n), n);
    for (int32_t i = 0; i < -ox; ++i) p = overEdgeInward(p, stepLeft(p, n), n);
    for (int32_t i = 0; i < oy; ++i) p = overEdgeInward(p, stepUp(p, n), n);
    for (int32_t i = 0; i < -oy; ++i) p = overEdgeInward(p, stepDown(p, n), n);
    return p;
}

// One list per vertex, indexed by vertex index, each offset reached by walkBrushOffset. The first offset
// reaching a surface point keeps it (the copies of an edge point are one point, EdgeCopies.h; the list
// holds the copy that offset reached), and the weights are not renormalised afterwards, so brushes that
// cross a face edge sum to less than 1.
void buildErosionBrush(std::span<const Vertex> vertices, int32_t n, float radius, BrushIndices& brushIndices,
                       BrushWeights& brushWeights);
