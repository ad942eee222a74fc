#include "planet/ErosionFast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <glm/geometric.hpp>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "planet/CubeSphere.h"
#include "planet/Erosion.h"

namespace {

// Everything one batch works on. Each operation below is its namesake in Erosion.cpp, step for step.
struct Terrain {
    std::span<Vertex> vertices;
    int32_t n;
    const CompactBrush& brush;
    MovedVertices& moved;
};

struct Cell {
    int32_t c00, c10, c01, c11;
};

inline __attribute__((always_inline)) float heightOf(const Vertex& v) {
    return glm::length(v.position);
}

inline __attribute__((always_inline)) float fraction(float coordinate) {
    return coordinate - float(int32_t(coordinate));
}

[[noreturn]] void stopOnBrokenHeights() {
    std::cout << "Error in calculating heights!" << std::flush;
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void stopSilently() {
    std::exit(EXIT_FAILURE);
}

// cellBase, inline: the step's hottest arithmetic.
#define ALWAYS_INLINE inline __attribute__((always_inline))

ALWAYS_INLINE int32_t baseOf(int32_t n, float x, float y, int32_t face) {
    return int32_t(x) + n * (int32_t(y) + n * face);
}

[[gnu::noinline]] Cell cellAcrossEdge(const Terrain& t, int32_t base) {
    const int32_t up = upNeighbour(t.vertices, t.n, base);
    return {base, rightNeighbour(t.vertices, t.n, base), up, rightNeighbour(t.vertices, t.n, up)};
}

// Inside its face a cell's corners are base + 1, + N, + N + 1; a cell in the last column or row needs
// the lookups that cross the edge.
ALWAYS_INLINE Cell cellAt(const Terrain& t, int32_t base, float x, float y) {
    const int32_t n = t.n;
    if (int32_t(x) < n - 1 && int32_t(y) < n - 1) [[likely]]
        return {base, base + 1, base + n, base + n + 1};
    return cellAcrossEdge(t, base);
}

ALWAYS_INLINE HeightAndGradient sample(const Terrain& t, int32_t base, float x, float y) {
    const Cell c = cellAt(t, base, x, y);
    const float h00 = heightOf(t.vertices[c.c00]);
    const float h10 = heightOf(t.vertices[c.c10]);
    const float h01 = heightOf(t.vertices[c.c01]);
    const float h11 = heightOf(t.vertices[c.c11]);
    if (std::isnan(h00) || std::isnan(h10) || std::isnan(h01) || std::isnan(h11)) [[unlikely]]
        stopOnBrokenHeights();

    const float fx = fraction(x), fy = fraction(y);
    HeightAndGradient s;
    s.height = h00 * (1 - fx) * (1 - fy) + h10 * fx * (1 - fy) + h01 * (1 - fx) * fy + h11 * fx * fy;
    s.gradientX = (h10 - h00) * (1 - fy) + (h11 - h01) * fy;
    s.gradientY = (h01 - h00) * (1 - fx) + (h11 - h10) * fx;
    return s;
}

void setHeight(const Terrain& t, int32_t i, float distance) {
    glm::vec3& p = t.vertices[size_t(i)].position;
    p = (p / glm::length(p)) * distance;
    t.moved.vertices.push_back(i);
}

void deposit(const Terrain& t, int32_t base, float amount, float x, float y) {
    const float fx = fraction(x), fy = fraction(y);
    const Cell c = cellAt(t, base, x, y);
    // All reads before any write: at a cube corner two corners can be one vertex, and the later write stands.
    const float h00 = heightOf(t.vertices[c.c00]);
    const float h10 = heightOf(t.vertices[c.c10]);
    const float h01 = heightOf(t.vertices[c.c01]);
    const float h11 = heightOf(t.vertices[c.c11]);
    setHeight(t, c.c00, h00 + amount * (1 - fx) * (1 - fy));
    setHeight(t, c.c10, h10 + amount * fx * (1 - fy));
    setHeight(t, c.c01, h01 + amount * (1 - fx) * fy);
    setHeight(t, c.c11, h11 + amount * fx * fy);
}

float erode(const Terrain& t, int32_t base, float x, float y, int32_t face, float amount) {
    const CompactBrush& b = t.brush;
    const GridPlace place{int32_t(x), int32_t(y), face};
    if (!brushIsTemplate(b, place.column, place.row)) {
        const EdgeBrush edge = edgeBrush(b, place);
        t.moved.vertices.insert(t.moved.vertices.end(), edge.vertices, edge.vertices + edge.count);
        return erodeVertices(t.vertices, edge.vertices, edge.weights, edge.count, amount, 0.0f);
    }
    t.moved.squareCentres.push_back(base);
    constexpr size_t kChunk = 64;
    int32_t indices[kChunk];
    float total = 0;
    const size_t count = b.templateSteps.size();
    for (size_t first = 0; first < count; first += kChunk) {
        const size_t chunk = std::min(kChunk, count - first);
        for (size_t k = 0; k < chunk; ++k) indices[k] = base + b.templateSteps[first + k];
        total = erodeVertices(t.vertices, indices, b.templateWeights.data() + first, chunk, amount, total);
    }
    return total;
}

// steerDroplet, inline.
bool steer(DropletDirection& d, float gradientX, float gradientY, float inertia, Random15& random) {
    float dx = d.dx * inertia - gradientX * (1 - inertia);
    float dy = d.dy * inertia - gradientY * (1 - inertia);
    float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) {
        dx = float(random.next());
        dy = float(random.next());
        len = std::sqrt(dx * dx + dy * dy);
        if (len == 0) return false;
    }
    d = {dx / len, dy / len};
    return true;
}

DropletPosition dropletStart(int32_t n, Random15& random) {
    const float size = float(n);
    const float r1 = float(random.next());
    const float r2 = float(random.next());
    const int32_t r3 = random.next();
    DropletPosition p;
    p.x = (size - 0.001f) * (r1 / float(Random15::kMax));
    p.y = (size - 1 - 0.001f) * (r2 / float(Random15::kMax));
    p.face = r3 % 6;
    return p;
}

// Asks for the cache lines of the vertices within `reach` of the cell at p (on its face); a droplet's
// first steps would otherwise wait on memory for each of them in turn.
void prefetchAround(const Terrain& t, DropletPosition p, int32_t reach) {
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

void simulateDroplet(const Terrain& t, const PlanetSettings& s, Random15& random) {
    const int32_t n = t.n;
    const float last = float(n - 1);
    DropletPosition p = dropletStart(n, random);

    DropletDirection direction;
    float speed = s.initialSpeed;
    float water = s.initialWater;
    float sediment = 0;

    for (int32_t step = 0; step < s.maxDropletLifetime; ++step) {
        const int32_t base = baseOf(n, p.x, p.y, p.face);
        const HeightAndGradient here = sample(t, base, p.x, p.y);
        if (!steer(direction, here.gradientX, here.gradientY, s.inertia, random)) return;

        DropletPosition next{p.x + direction.dx, p.y + direction.dy, p.face};
        // Written so that a NaN stays on the face, as crossFaceEdge's count of the four conditions does.
        if (next.x < 0 || next.y < 0 || next.x >= last || next.y >= last) {
            const std::optional<DropletPosition> crossed = crossFaceEdge(next.x, next.y, next.face, n);
            if (!crossed) return;
            next = *crossed;
        }

        const float newHeight = sample(t, baseOf(n, next.x, next.y, next.face), next.x, next.y).height;
        if (double(newHeight) <= kSeaLevel) return;

        const float deltaHeight = newHeight - here.height;
        if (deltaHeight > 0) {
            const float amount = std::min(sediment, deltaHeight);
            deposit(t, base, amount, p.x, p.y);
            sediment -= amount;
        } else {
            // std::max keeps a NaN first argument, so a broken capacity is caught below.
            const float capacity =
                std::max(-deltaHeight * speed * water * s.sedimentCapacityFactor, s.minSedimentCapacity);
            if (std::isnan(capacity)) stopSilently();
            if (sediment > capacity) {
                const float amount = (sediment - capacity) * s.depositSpeed;
                deposit(t, base, amount, p.x, p.y);
                sediment -= amount;
            } else {
                const float erodeAmount = std::min(-deltaHeight, (capacity - sediment) * s.erodeSpeed);
                sediment += erode(t, base, p.x, p.y, p.face, erodeAmount);
            }
        }

        speed = std::sqrt(std::fabs(speed * speed + deltaHeight * s.gravity));
        if (std::isnan(speed)) stopSilently();
        water *= (1 - s.evaporateSpeed);
        p = next;
    }
}

} // namespace

void resetMovedVertices(MovedVertices& moved, size_t vertexCount) {
    moved.vertices.clear();
    moved.squareCentres.clear();
    moved.everything = false;
    moved.affected.assign((vertexCount + 63) / 64, 0);
}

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

void simulateDropletsFast(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                          const PlanetSettings& settings, Random15& random, int32_t count,
                          MovedVertices& moved) {
    moved.squareReach = brush.reach;
    const size_t side = size_t(2 * brush.reach + 1);
    if (moved.vertices.size() + moved.squareCentres.size() * side * side > vertices.size()) {
        moved.vertices.clear();
        moved.squareCentres.clear();
        moved.everything = true;
    }
    const Terrain t{vertices, n, brush, moved};
    for (int32_t i = 0; i < count; ++i) {
        // Where the next droplet will most likely start (unless this one draws a fresh direction): its
        // memory loads while this one runs.
        Random15 ahead = random;
        dropletStart(n, ahead);
        prefetchAround(t, dropletStart(n, ahead), brush.reach + 1);
        simulateDroplet(t, settings, random);
    }
}
