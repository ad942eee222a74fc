#pragma once
// The terrain as the fast droplets reach it (DropletPhysics.h's DropletTerrain): corners by arithmetic
// inside a face, the compact brush instead of a list per vertex, the copies of border points from the
// brush's table. Where the positions are read and written is the `Positions` policy's:
//   glm::vec3* at(int32_t v)        v's position to read; the float after it is read and written back
//                                   as it was by the four-at-a-time wear (erodeVertices)
//   glm::vec3* forWrite(int32_t v)  the same, about to be written
//   void forWriteMany(const int32_t* vs, size_t count, glm::vec3** out)  forWrite of different vertices
//   void forWriteTemplate(int32_t centre) (optional)  forWrite of every vertex of the template brush
//                                   around centre at once, before it is worn; it is then worn through `at`
//   void noteMoved(int32_t v), noteSquare(int32_t centre)  what moved, for the normals
//   [[noreturn]] void fail(DropletFault)
//   static constexpr bool kPrefetchesSteps (optional)  true: each step asks for the lines of the next
//                                   one's brush (FastTerrain::beforeStep)
//   void beforeStep(DropletPosition to) (optional)  the droplet is about to touch the terrain around
//                                   `to` (dropletTouch, DropletReach.h) for the first time: everything it
//                                   touches lies around its start or the last two of these places
// DirectPositions reads and writes a store of positions (PositionCopy.h: the vertex array, or a copy of
// its positions); UndoablePositions (ParallelDroplets.cpp) also notes what a droplet overwrites, so that it
// can be undone.
// Pointers from `at` and `forWrite` stay valid for the whole droplet.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include <glm/geometric.hpp>

#include "planet/DropletPhysics.h"
#include "planet/Erosion.h"
#include "planet/GridPlace.h"
#include "planet/Vertex.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/MovedVertices.h"
#include "planet/fast/PositionCopy.h"
#include "planet/fast/Prefetch.h"

namespace fast {

// Wears `count` different positions down by amount * weight each, never closer to the centre than
// kClosestToCentre, adding what each gives to `total` in entry order (erodeUnderBrush's arithmetic).
// They must be different: four at a time are read before any is written.
float erodePositions(glm::vec3* const* positions, const float* weights, size_t count, float amount,
                     float total);

template <typename Positions> constexpr bool prefetchesSteps = requires {
    requires Positions::kPrefetchesSteps;
};

template <typename Positions> constexpr bool writesTemplatesWhole = requires(const Positions& p) {
    p.forWriteTemplate(int32_t(0));
};

// The positions of `store`, noting what moved in `moved`.
template <typename Store> struct DirectPositions {
    static constexpr bool kPrefetchesSteps = true;
    Store store;
    MovedVertices& moved;

    glm::vec3* at(int32_t v) const { return store.at(v); }
    glm::vec3* forWrite(int32_t v) const { return at(v); }
    void forWriteMany(const int32_t* vs, size_t count, glm::vec3** out) const {
        for (size_t k = 0; k < count; ++k) out[k] = forWrite(vs[k]);
    }
    // Marked first: a note that runs out of memory leaves no write unmarked.
    void noteMoved(int32_t v) const {
        store.markVertex(v);
        moved.vertices.push_back(v);
    }
    void noteSquare(int32_t centre) const {
        store.markSquare(centre, moved.squareReach);
        moved.squareCentres.push_back(centre);
    }
    [[noreturn]] void fail(DropletFault fault) const { throwFault(fault); }
};

template <typename Positions> struct FastTerrain {
    int32_t n;
    const CompactBrush& brush;
    Positions& positions;

    float height(int32_t v) const { return glm::length(*positions.at(v)); }
    [[noreturn]] void fail(DropletFault fault) const { positions.fail(fault); }

    // The droplet moves from the cell at `from` to the one at `to`, where its next step samples and may
    // wear the brush. The positions hear of it first (beforeStep). Then the brush's lines are asked
    // for: a step later they would arrive one miss after another. The lines within reach of `from` were
    // asked for a step earlier (or with the droplet's start), so only the row and the column that the
    // move brings within reach are asked for; a move onto another face asks for the whole square.
    [[gnu::always_inline]] void beforeStep(DropletPosition from, DropletPosition to) const {
        if constexpr (requires { positions.beforeStep(to); }) positions.beforeStep(to);
        if constexpr (prefetchesSteps<Positions>) {
            const int32_t r = brush.reach;
            auto line = [&](int32_t column, int32_t row) {
                prefetchLine(reinterpret_cast<const char*>(positions.at(vertexAt(n, {column, row, to.face}))),
                             PrefetchFor::Writing);
            };
            if (to.face != from.face) [[unlikely]] {
                forRowsAround(n, to, r, [&](int32_t first, int32_t last) {
                    prefetchSpan(positions.at(first), positions.at(last) + 1, PrefetchFor::Writing);
                });
                return;
            }
            const int32_t column = int32_t(to.x), row = int32_t(to.y);
            const int32_t firstColumn = std::max(0, column - r), lastColumn = std::min(n - 1, column + r + 1);
            const int32_t firstRow = std::max(0, row - r), lastRow = std::min(n - 1, row + r + 1);
            const int32_t dRow = row - int32_t(from.y), dColumn = column - int32_t(from.x);
            if (dRow != 0) {
                const int32_t y = dRow > 0 ? lastRow : firstRow;
                prefetchSpan(positions.at(vertexAt(n, {firstColumn, y, to.face})),
                             positions.at(vertexAt(n, {lastColumn, y, to.face})) + 1, PrefetchFor::Writing);
            }
            if (dColumn != 0) {
                const int32_t x = dColumn > 0 ? lastColumn : firstColumn;
                for (int32_t y = firstRow; y <= lastRow; ++y) line(x, y);
            }
        }
    }

    // Inside its face a cell's corners are base + 1, + N, + N + 1; a cell in the last column or row
    // takes the reference's lookups, which cross the edge.
    [[gnu::always_inline]] CellCorners corners(int32_t base, float x, float y) const {
        if (int32_t(x) < n - 1 && int32_t(y) < n - 1) [[likely]]
            return {base, base + 1, base + n, base + n + 1};
        return cellCorners(n, base);
    }

    void setHeight(int32_t v, float distance) const {
        moveToDistance(*positions.forWrite(v), distance);
        positions.noteMoved(v);
    }

    void setPointHeight(int32_t v, float distance) const {
        setHeight(v, distance);
        shareWithCopies(copiesOfPoint(v, n), v);
    }

    // Gives every other copy of the point v's position.
    void shareWithCopies(const PointCopies& copies, int32_t v) const {
        const glm::vec3 position = *positions.at(v);
        for (int32_t k = 0; k < copies.count; ++k) {
            if (copies.vertices[k] == v) continue;
            *positions.forWrite(copies.vertices[k]) = position;
            positions.noteMoved(copies.vertices[k]);
        }
    }

    // The brush holds each point once (buildErosionBrush), so the copies can follow after it.
    float erodeBrush(int32_t base, DropletPosition at, float amount) const {
        const GridPlace place{int32_t(at.x), int32_t(at.y), at.face};
        if (!brushIsTemplate(brush, place.column, place.row)) [[unlikely]]
            return erodeEdgeBrush(place, amount);
        positions.noteSquare(base);
        const float taken = erodeTemplate(base, amount);
        if (templateTouchesFaceBorder(place)) [[unlikely]]
            shareTemplateBorder(place);
        return taken;
    }

    // Only the entries on a face border have copies to look up.
    [[gnu::noinline]] float erodeEdgeBrush(GridPlace place, float amount) const {
        const EdgeBrush edge = edgeBrush(brush, place);
        const float taken = erodeInChunks(
            edge.count, [&](size_t k) { return edge.vertices[k]; }, edge.weights, amount);
        for (size_t k = 0; k < edge.count; ++k) {
            positions.noteMoved(edge.vertices[k]);
            if (edge.borderPoint[k] >= 0)
                shareWithCopies(brush.borderCopies[size_t(edge.borderPoint[k])], edge.vertices[k]);
        }
        return taken;
    }

    // A template brush reaches the face border only from exactly `reach` steps away.
    bool templateTouchesFaceBorder(GridPlace centre) const {
        const int32_t last = n - 1 - brush.reach;
        return centre.column == brush.reach || centre.row == brush.reach || centre.column == last ||
               centre.row == last;
    }

    [[gnu::noinline, gnu::cold]] void shareTemplateBorder(GridPlace centre) const {
        for (const BrushOffset& o : brush.templateOffsets) {
            const GridPlace p{centre.column + o.ox, centre.row + o.oy, centre.face};
            if (!onFaceBorder(p, n)) continue;
            const int32_t v = vertexAt(n, p);
            shareWithCopies(brush.borderCopies[size_t(borderPointOf(p, n))], v);
        }
    }

    // The template's vertices are found by adding its steps to the centre.
    float erodeTemplate(int32_t base, float amount) const {
        const int32_t* steps = brush.templateSteps.data();
        const auto vertexOf = [&](size_t k) { return base + steps[k]; };
        if constexpr (writesTemplatesWhole<Positions>) {
            positions.forWriteTemplate(base);
            return erodeInChunks(brush.templateSteps.size(), vertexOf, brush.templateWeights.data(), amount,
                                 [&](const int32_t* vs, size_t count, glm::vec3** out) {
                                     for (size_t k = 0; k < count; ++k) out[k] = positions.at(vs[k]);
                                 });
        }
        return erodeInChunks(brush.templateSteps.size(), vertexOf, brush.templateWeights.data(), amount);
    }

    // Wears the entries vertexOf(0 ... count - 1) in order, a chunk of positions at a time, each chunk's
    // positions found by `forWrite`.
    template <typename VertexOf, typename ForWrite>
    [[gnu::always_inline]] float erodeInChunks(size_t count, VertexOf vertexOf, const float* weights,
                                               float amount, ForWrite forWrite) const {
        constexpr size_t kChunk = 64;
        glm::vec3* entries[kChunk];
        float total = 0;
        for (size_t first = 0; first < count; first += kChunk) {
            const size_t chunk = std::min(kChunk, count - first);
            int32_t vertices[kChunk];
            for (size_t k = 0; k < chunk; ++k) vertices[k] = vertexOf(first + k);
            forWrite(vertices, chunk, entries);
            total = erodePositions(entries, weights + first, chunk, amount, total);
        }
        return total;
    }
    template <typename VertexOf>
    [[gnu::always_inline]] float erodeInChunks(size_t count, VertexOf vertexOf, const float* weights,
                                               float amount) const {
        return erodeInChunks(count, vertexOf, weights, amount,
                             [&](const int32_t* vs, size_t chunk, glm::vec3** out) {
                                 positions.forWriteMany(vs, chunk, out);
                             });
    }
};

} // namespace fast
