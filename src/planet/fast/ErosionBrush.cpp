#include "planet/fast/ErosionBrush.h"

#include <algorithm>
#include <cstdlib>

#include "planet/EdgeCopies.h"
#include "planet/ErosionBrush.h"
#include "planet/ParallelFor.h"

namespace fast {

namespace {

// Whole rows at the bottom and top come first, then the side columns of the rows between. With n =
// 10 and reach = 2, bandPerFace is 64; row 2, column 8 has side 2 and inFace 40 + 0 + 2 = 42. The
// place must lie in the band, or the index lands on another vertex's slot.
int32_t bandIndex(const CompactBrush& b, GridPlace p) {
    const int32_t n = b.n;
    int32_t inFace;
    if (p.row < b.lowRows)
        inFace = p.row * n + p.column;
    else if (p.row >= b.highRow)
        inFace = (b.lowRows + p.row - b.highRow) * n + p.column;
    else {
        const int32_t side = p.column < b.reach ? p.column : p.column - (n - b.reach) + b.reach;
        inFace = (b.lowRows + n - b.highRow) * n + (p.row - b.lowRows) * 2 * b.reach + side;
    }
    return p.face * b.bandPerFace + inFace;
}

// `points` is scratch, the canonical copies reached so far.
void fillEdgeBrush(CompactBrush& b, const std::vector<BrushOffset>& offsets, GridPlace p,
                   std::vector<int32_t>& points) {
    const size_t slot = size_t(bandIndex(b, p));
    int32_t* vertices = b.edgeVertices.data() + slot * offsets.size();
    float* weights = b.edgeWeights.data() + slot * offsets.size();
    int32_t* borderPoint = b.edgeBorderPoint.data() + slot * offsets.size();
    int32_t count = 0;
    points.clear();
    for (const BrushOffset& o : offsets) {
        const GridPlace reached = walkBrushOffset(p, b.n, o.ox, o.oy);
        // The first offset that reaches a surface point keeps it: the copies of an edge point count once.
        const int32_t point = canonicalCopy(reached, b.n);
        if (std::find(points.begin(), points.end(), point) != points.end()) continue;
        points.push_back(point);
        // The copy actually reached is stored, not the canonical one, which serves only to spot
        // duplicates.
        vertices[count] = vertexAt(b.n, reached);
        borderPoint[count] = onFaceBorder(reached, b.n) ? borderPointOf(reached, b.n) : -1;
        weights[count++] = o.weight;
    }
    // Dropped duplicates leave the tail of the slot unused, so readers must stop at this count.
    b.edgeCounts[slot] = count;
}

// CompactBrush::templateNewSteps: an entry is new after a move by (dx, dy) unless the template held
// the vertex at its offset plus the move.
void fillTemplateNewSteps(CompactBrush& b) {
    const int32_t m = CompactBrush::kTemplateMove;
    for (int32_t dy = -m; dy <= m; ++dy)
        for (int32_t dx = -m; dx <= m; ++dx) {
            std::vector<int32_t>& steps = b.templateNewSteps[size_t((dy + m) * (2 * m + 1) + dx + m)];
            for (size_t k = 0; k < b.templateOffsets.size(); ++k) {
                const BrushOffset& o = b.templateOffsets[k];
                const bool held =
                    std::any_of(b.templateOffsets.begin(), b.templateOffsets.end(),
                                [&](const BrushOffset& e) { return e.ox == o.ox + dx && e.oy == o.oy + dy; });
                if (!held) steps.push_back(b.templateSteps[k]);
            }
        }
}

} // namespace

CompactBrush buildErosionBrush(int32_t n, float radius) {
    const std::vector<BrushOffset> offsets = buildBrushTemplate(radius);
    CompactBrush b;
    b.templateOffsets = offsets;
    b.n = n;
    b.radius = radius;
    for (const BrushOffset& o : offsets) {
        b.reach = std::max({b.reach, std::abs(o.ox), std::abs(o.oy)});
        b.templateSteps.push_back(o.ox + o.oy * n);
        b.templateWeights.push_back(o.weight);
    }
    fillTemplateNewSteps(b);
    b.lowRows = std::min(b.reach, n);
    b.highRow = std::max(n - b.reach, b.lowRows);
    b.bandPerFace = (b.lowRows + n - b.highRow) * n + (b.highRow - b.lowRows) * 2 * b.reach;
    b.edgeCounts.resize(size_t(6) * size_t(b.bandPerFace));
    b.edgeVertices.resize(b.edgeCounts.size() * offsets.size());
    b.edgeWeights.resize(b.edgeVertices.size());
    b.edgeBorderPoint.resize(b.edgeVertices.size());
    b.borderCopies.resize(size_t(6) * 4 * size_t(n));
    forEachBorderVertex(n, [&](int32_t v) {
        const GridPlace p = placeOf(n, v);
        b.borderCopies[size_t(borderPointOf(p, n))] = copiesOfPoint(p, n);
    });

    // Each face row fills only its own band slots.
    parallelFor(size_t(6) * size_t(n), 64, [&](size_t first, size_t end) {
        std::vector<int32_t> points;
        points.reserve(offsets.size());
        for (size_t faceRow = first; faceRow < end; ++faceRow) {
            const int32_t face = int32_t(faceRow) / n, row = int32_t(faceRow) % n;
            const bool wholeRow = row < b.lowRows || row >= b.highRow;
            for (int32_t column = 0; column < n; ++column) {
                if (!wholeRow && column == b.reach) {
                    column = n - b.reach - 1; // skip the template part of the row
                    continue;
                }
                fillEdgeBrush(b, offsets, {column, row, face}, points);
            }
        }
    });
    return b;
}

const std::vector<int32_t>* templateStepsNewSince(const CompactBrush& brush, int32_t previous,
                                                  int32_t centre) {
    // Two template centres kTemplateMove or fewer columns apart in one face differ by less than a row
    // plus kTemplateMove, so the row and column moved are the nearest; those on different faces, or
    // further apart, come out further than kTemplateMove in one of them. That takes a reach of at
    // least 1: template centres then lie at least 2 * reach + 1 columns apart across a face's sides.
    const int32_t m = CompactBrush::kTemplateMove, n = brush.n;
    if (brush.reach < 1 || n <= 2 * m) return nullptr;
    const int64_t move = int64_t(centre) - int64_t(previous);
    const int64_t dy = (move + (move >= 0 ? m : -m)) / n;
    const int64_t dx = move - dy * n;
    if (dy < -m || dy > m || dx < -m || dx > m) return nullptr;
    return &brush.templateNewSteps[size_t((dy + m) * (2 * m + 1) + dx + m)];
}

// The returned pointers look into the brush's own arrays, so the brush must outlive them
// unchanged.
EdgeBrush edgeBrush(const CompactBrush& brush, GridPlace place) {
    const size_t slot = size_t(bandIndex(brush, place));
    const size_t first = slot * brush.templateSteps.size();
    return {brush.edgeVertices.data() + first, brush.edgeWeights.data() + first,
            brush.edgeBorderPoint.data() + first, size_t(brush.edgeCounts[slot])};
}

std::vector<BrushEntry> brushEntries(const CompactBrush& brush, int32_t vertex) {
    const GridPlace p = placeOf(brush.n, vertex);
    std::vector<BrushEntry> entries;
    if (!brushIsTemplate(brush, p.column, p.row)) {
        const EdgeBrush stored = edgeBrush(brush, p);
        for (size_t k = 0; k < stored.count; ++k) entries.push_back({stored.vertices[k], stored.weights[k]});
        return entries;
    }
    for (size_t k = 0; k < brush.templateSteps.size(); ++k)
        entries.push_back({vertex + brush.templateSteps[k], brush.templateWeights[k]});
    return entries;
}

} // namespace fast
