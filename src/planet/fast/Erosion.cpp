#include "planet/fast/Erosion.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "planet/DropletPhysics.h"
#include "planet/Erosion.h"
#include "planet/GridPlace.h"

namespace fast {

namespace {

// The terrain as the fast path reaches it: corners by arithmetic inside a face, the compact brush, and
// a note of every vertex moved.
struct FastTerrain {
    std::span<Vertex> vertices;
    int32_t n;
    const CompactBrush& brush;
    MovedVertices& moved;

    // Inside its face a cell's corners are base + 1, + N, + N + 1; a cell in the last column or row
    // takes the reference's lookups, which cross the edge.
    [[gnu::always_inline]] CellCorners corners(int32_t base, float x, float y) const {
        if (int32_t(x) < n - 1 && int32_t(y) < n - 1) [[likely]]
            return {base, base + 1, base + n, base + n + 1};
        return cellCorners(vertices, n, base);
    }

    void setHeight(int32_t i, float distance) const {
        setVertexHeight(vertices, i, distance);
        moved.vertices.push_back(i);
    }

    void setPointHeight(int32_t i, float distance) const {
        setVertexHeight(vertices, i, distance);
        noteCopiesMoved(shareWithCopies(vertices, n, i));
    }

    void noteCopiesMoved(const PointCopies& copies) const {
        moved.vertices.insert(moved.vertices.end(), copies.vertices, copies.vertices + copies.count);
    }
    void noteOtherCopiesMoved(const PointCopies& copies, int32_t noted) const {
        for (int32_t k = 0; k < copies.count; ++k)
            if (copies.vertices[k] != noted) moved.vertices.push_back(copies.vertices[k]);
    }

    // The brush holds each point once (buildErosionBrush), so the copies can follow after it.
    float erodeBrush(int32_t base, DropletPosition at, float amount) const {
        const GridPlace place{int32_t(at.x), int32_t(at.y), at.face};
        if (!brushIsTemplate(brush, place.column, place.row)) [[unlikely]]
            return erodeEdgeBrush(place, amount);
        moved.squareCentres.push_back(base);
        const float taken = erodeTemplate(base, amount);
        if (templateTouchesFaceBorder(place)) [[unlikely]]
            shareTemplateBorder(place);
        return taken;
    }

    // Only the entries on a face border have copies to look up.
    [[gnu::noinline]] float erodeEdgeBrush(GridPlace place, float amount) const {
        const EdgeBrush edge = edgeBrush(brush, place);
        const float taken = erodeVertices(vertices, edge.vertices, edge.weights, edge.count, amount, 0.0f);
        moved.vertices.insert(moved.vertices.end(), edge.vertices, edge.vertices + edge.count);
        for (size_t k = 0; k < edge.count; ++k)
            if (edge.borderPoint[k] >= 0) {
                const PointCopies& copies = brush.borderCopies[size_t(edge.borderPoint[k])];
                sharePosition(vertices, copies, edge.vertices[k]);
                noteOtherCopiesMoved(copies, edge.vertices[k]);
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
            const PointCopies& copies = brush.borderCopies[size_t(borderPointOf(p, n))];
            sharePosition(vertices, copies, vertexAt(n, p));
            noteCopiesMoved(copies);
        }
    }

    // The template's entries in chunks, their vertices found by adding its steps to the centre.
    float erodeTemplate(int32_t base, float amount) const {
        constexpr size_t kChunk = 64;
        int32_t indices[kChunk];
        float total = 0;
        const size_t count = brush.templateSteps.size();
        for (size_t first = 0; first < count; first += kChunk) {
            const size_t chunk = std::min(kChunk, count - first);
            for (size_t k = 0; k < chunk; ++k) indices[k] = base + brush.templateSteps[first + k];
            total =
                erodeVertices(vertices, indices, brush.templateWeights.data() + first, chunk, amount, total);
        }
        return total;
    }
};

// Asks for the cache lines of the vertices within `reach` of the cell at p (on its face); a droplet's
// first steps would otherwise wait on memory for each of them in turn.
void prefetchAround(const FastTerrain& t, DropletPosition p, int32_t reach) {
    const int32_t n = t.n;
    const int32_t column = std::clamp(int32_t(p.x), 0, n - 1), row = std::clamp(int32_t(p.y), 0, n - 1);
    const int32_t firstColumn = std::max(0, column - reach), lastColumn = std::min(n - 1, column + reach + 1);
    const int32_t lastRow = std::min(n - 1, row + reach + 1);
    for (int32_t r = std::max(0, row - reach); r <= lastRow; ++r) {
        const char* first =
            reinterpret_cast<const char*>(&t.vertices[size_t(vertexAt(n, {firstColumn, r, p.face}))]);
        const char* end =
            reinterpret_cast<const char*>(&t.vertices[size_t(vertexAt(n, {lastColumn, r, p.face}))] + 1);
        for (const char* line = first; line < end; line += 64) __builtin_prefetch(line, 1);
        __builtin_prefetch(end - 1, 1);
    }
}

} // namespace

float erodeVertices(std::span<Vertex> vertices, const int32_t* indices, const float* weights, size_t count,
                    float amount, float total) {
    size_t k = 0;
#if defined(__SSE2__)
    // Four vertices at a time, one per lane: the same correctly rounded products, sums, square roots and
    // quotients as the scalar code, in the same order within each lane. Each load and store spans the
    // position and the colour's first component, which goes back as it came.
    const __m128 amounts = _mm_set1_ps(amount);
    const __m128 closest = _mm_set1_ps(kClosestToCentre);
    const __m128 zero = _mm_setzero_ps();
    for (; k + 4 <= count; k += 4) {
        float* p0 = &vertices[size_t(indices[k])].position.x;
        float* p1 = &vertices[size_t(indices[k + 1])].position.x;
        float* p2 = &vertices[size_t(indices[k + 2])].position.x;
        float* p3 = &vertices[size_t(indices[k + 3])].position.x;
        __m128 x = _mm_loadu_ps(p0), y = _mm_loadu_ps(p1), z = _mm_loadu_ps(p2), c = _mm_loadu_ps(p3);
        _MM_TRANSPOSE4_PS(x, y, z, c);
        const __m128 squares = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
        const __m128 distance = _mm_sqrt_ps(squares);
        // maxps(a, b) is a > b ? a : b and minps(a, b) is a < b ? a : b: in this order they pick what
        // std::max(d, 0) and std::min(share, d) pick, a NaN included.
        const __m128 limit = _mm_max_ps(zero, _mm_sub_ps(distance, closest));
        const __m128 taken = _mm_min_ps(limit, _mm_mul_ps(amounts, _mm_loadu_ps(weights + k)));
        const __m128 kept = _mm_sub_ps(distance, taken);
        x = _mm_mul_ps(_mm_div_ps(x, distance), kept);
        y = _mm_mul_ps(_mm_div_ps(y, distance), kept);
        z = _mm_mul_ps(_mm_div_ps(z, distance), kept);
        _MM_TRANSPOSE4_PS(x, y, z, c);
        _mm_storeu_ps(p0, x);
        _mm_storeu_ps(p1, y);
        _mm_storeu_ps(p2, z);
        _mm_storeu_ps(p3, c);
        alignas(16) float takenEach[4];
        _mm_store_ps(takenEach, taken);
        total += takenEach[0];
        total += takenEach[1];
        total += takenEach[2];
        total += takenEach[3];
    }
#endif

    for (; k < count; ++k) {
        glm::vec3& p = vertices[size_t(indices[k])].position;
        const float distance = glm::length(p);
        const float taken = std::min(amount * weights[k], std::max(distance - kClosestToCentre, 0.0f));
        p = (p / distance) * (distance - taken);
        total += taken;
    }
    return total;
}

void simulateDroplets(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                      const PlanetSettings& settings, Random15& random, int32_t count, MovedVertices& moved) {
    moved.squareReach = brush.reach;
    const size_t side = size_t(2 * brush.reach + 1);
    if (moved.vertices.size() + moved.squareCentres.size() * side * side > vertices.size()) {
        moved.vertices.clear();
        moved.squareCentres.clear();
        moved.everything = true;
    }
    FastTerrain t{vertices, n, brush, moved};
    for (int32_t i = 0; i < count; ++i) {
        // Where the next droplet will most likely start (unless this one draws a fresh direction): its
        // memory loads while this one runs.
        Random15 ahead = random;
        dropletStart(n, ahead);
        prefetchAround(t, dropletStart(n, ahead), brush.reach + 1);
        simulateDroplet(t, settings, random);
    }
}

} // namespace fast
