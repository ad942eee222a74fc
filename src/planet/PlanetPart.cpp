/*
 * Builds the vertices that a set of grid boxes needs, one box per cube face, in steps that must
 * keep their order. The wanted boxes are widened to the points their normals read, those points
 * get unit-sphere positions, then heights in place, and the normals are computed last from the
 * result. The steps share one array indexed like the whole grid.
 */
#include "planet/PlanetPart.h"

#include "noise/NoiseGenerator.h"
#include "planet/EdgeCopies.h"
#include "planet/Heights.h"
#include "planet/ParallelFor.h"
#include "planet/fast/CubeSphere.h"
#include "planet/fast/Heights.h"
#include "planet/fast/Normals.h"

namespace {

// Calls visit(p) for each point of `box` (of `face`) on the face's border.
template <class Visit> void forEachBorderPoint(const FaceBox& box, int32_t face, int32_t n, Visit visit) {
    for (int32_t row = box.firstRow; row < box.endRow; ++row) {
        const bool wholeRow = row == 0 || row == n - 1;
        for (int32_t column = box.firstColumn; column < box.endColumn; ++column)
            if (wholeRow || column == 0 || column == n - 1) visit(GridPlace{column, row, face});
    }
}

// What a vertex normal reads: the point and its neighbours on its own face and, for an edge point, its
// other copies' neighbours on theirs.
GridBoxes pointsToBuild(const GridBoxes& wanted) {
    const int32_t n = wanted.n;
    GridBoxes needed{n, {}};
    for (int32_t face = 0; face < 6; ++face) {
        const FaceBox& box = wanted.faces[face];
        if (box.empty()) continue;
        // A face has a single box, so including two opposite corners stretches it over everything
        // between. End bounds are exclusive: columns 10 to 20 give corners 10 and 19.
        includePoint(needed, {box.firstColumn, box.firstRow, face}, 1);
        includePoint(needed, {box.endColumn - 1, box.endRow - 1, face}, 1);
    }
    // Walks the wanted boxes, not the widened ones: points added as neighbours get no normal, so
    // they need no neighbours of their own.
    for (int32_t face = 0; face < 6; ++face) {
        const FaceBox& box = wanted.faces[face];
        if (box.empty()) continue;
        forEachBorderPoint(box, face, n, [&](GridPlace p) {
            const PointCopies copies = copiesOfPoint(p, n);
            for (int32_t k = 0; k < copies.count; ++k)
                includePoint(needed, placeOf(n, copies.vertices[k]), 1);
        });
    }
    return needed;
}

// The unit-sphere positions of the boxes' points, an edge point's copies sharing the canonical copy's
// (shareCanonicalPositions), which may lie outside the boxes and is made here on its own.
void buildPositions(std::span<Vertex> vertices, const GridBoxes& boxes) {
    const int32_t n = boxes.n;
    for (int32_t face = 0; face < 6; ++face) {
        const FaceBox& box = boxes.faces[face];
        if (box.empty()) continue;
        // Each row fills its own span of the array, so rows can run on different threads.
        parallelFor(size_t(box.endRow - box.firstRow), 16, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                const int32_t row = box.firstRow + int32_t(k);
                const size_t first = size_t(vertexAt(n, {box.firstColumn, row, face}));
                fast::buildRowPart(vertices.subspan(first, size_t(box.endColumn - box.firstColumn)), n, face,
                                   row, box.firstColumn);
            }
        });
    }
    // Must follow the first pass, whose border positions it overwrites. Copies of an edge point
    // have to agree before the heights are applied, or the faces could part along the seam.
    for (int32_t face = 0; face < 6; ++face) {
        const FaceBox& box = boxes.faces[face];
        if (box.empty()) continue;
        forEachBorderPoint(box, face, n, [&](GridPlace p) {
            const GridPlace canonical = placeOf(n, canonicalCopy(p, n));
            Vertex made;
            fast::buildRowPart(std::span<Vertex>(&made, 1), n, canonical.face, canonical.row,
                               canonical.column);
            vertices[size_t(vertexAt(n, p))].position = made.position;
        });
    }
}

} // namespace

PlanetPart buildPlanetPart(const PlanetSettings& settings, const GridBoxes& wanted) {
    const int32_t n = wanted.n;
    const GridBoxes needed = pointsToBuild(wanted);
    PlanetPart part{SparseArray<Vertex>(size_t(6) * size_t(n) * size_t(n)), runsOf(needed), runsOf(wanted)};
    std::span<Vertex> vertices = part.vertices.span();
    buildPositions(vertices, needed);
    NoiseGenerator noise;
    configureNoiseGenerator(noise);
    // Covers the neighbours as well as the wanted points, because a normal reads them with their
    // heights applied.
    parallelFor(part.built.size(), 1, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const VertexRange run = part.built[k];
            fast::applyHeightsBatched(vertices.subspan(size_t(run.first), size_t(run.end - run.first)),
                                      settings, noise);
        }
    });
    // Limited to the wanted runs, since the outermost built points may lack neighbours.
    fast::recomputeNormals(vertices, n, part.withNormals);
    return part;
}
