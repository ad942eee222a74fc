/*
 * Builds a planet's raised positions without keeping a vertex array, and turns such positions into
 * full vertex records when normals are wanted. buildPositions works one grid row at a time through
 * a small scratch row, then makes the border copies agree. pointPositionsOf gives a strided view
 * of the result, which verticesOfPositions reads by index. One index order ties them together: by
 * face, then row, then column.
 */
#include "planet/fast/PositionsAlone.h"

#include "planet/EdgeCopies.h"
#include "planet/FaultIn.h"
#include "planet/GridPlace.h"
#include "planet/ParallelFor.h"
#include "planet/fast/CubeSphere.h"
#include "planet/fast/Heights.h"
#include "planet/fast/Normals.h"

namespace fast {

void buildPositions(std::vector<CopiedPosition>& positions, int32_t n, const PlanetSettings& settings,
                    const NoiseGenerator& noise) {
    // Widened before multiplying: at n = 20000 the count is 2,400,000,000, past the largest
    // int32_t.
    const size_t count = size_t(6) * size_t(n) * size_t(n);
    reserveFaultedIn(positions, count);
    positions.resize(count);
    parallelFor(size_t(6) * size_t(n), 16, [&](size_t first, size_t end) {
        std::vector<Vertex> row(static_cast<size_t>(n));
        for (size_t faceRow = first; faceRow < end; ++faceRow) {
            // faceRow counts through the rows of the six faces in turn: with n = 4, faceRow 9 is
            // row 1 of face 2, and its points start at index 36.
            buildVertexRow(row.data(), n, int32_t(faceRow) / n, int32_t(faceRow) % n);
            applyHeightsBatched(row, settings, noise);
            CopiedPosition* out = positions.data() + faceRow * size_t(n);
            for (size_t c = 0; c < row.size(); ++c) out[c] = {row[c].position, 0.0f};
        }
    });
    // buildVertices gives each border copy its canonical copy's direction before the heights; a height
    // depends on the direction alone, so giving the copies the canonical copy's raised position after
    // them ends in the same floats.
    forEachBorderVertex(n, [&](int32_t v) {
        positions[size_t(v)].position = positions[size_t(canonicalCopy(v, n))].position;
    });
}

PointPositions pointPositionsOf(std::span<const CopiedPosition> positions) {
    // A view, not a copy: it points into `positions`, so that storage must outlive it and must not
    // be reallocated meanwhile.
    return {reinterpret_cast<const std::byte*>(positions.data()) + offsetof(CopiedPosition, position),
            sizeof(CopiedPosition), positions.size()};
}

std::vector<Vertex> verticesOfPositions(PointPositions positions, int32_t n) {
    std::vector<Vertex> vertices;
    reserveFaultedIn(vertices, positions.size());
    vertices.resize(positions.size());
    parallelFor(vertices.size(), 4096, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            const GridPlace place = placeOf(n, int32_t(i));
            Vertex v;
            v.position = positions[i];
            v.index = int32_t(i);
            v.column = place.column;
            v.row = place.row;
            v.face = place.face;
            vertices[i] = v;
        }
    });
    computeNormals(vertices, n);
    return vertices;
}

} // namespace fast
