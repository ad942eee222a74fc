#include "planet/Erosion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <glm/geometric.hpp>

#include "planet/CubeSphere.h"

namespace {

struct CellCorners {
    int32_t c00, c10, c01, c11;
};

// A base vertex in the last column or row is legal: its right or upper corners lie on the next face.
CellCorners cellCorners(std::span<const Vertex> vertices, int32_t n, int32_t base) {
    const int32_t up = upNeighbour(vertices, n, base);
    return {base, rightNeighbour(vertices, n, base), up, rightNeighbour(vertices, n, up)};
}

float fraction(float coordinate) {
    return coordinate - float(int32_t(coordinate));
}

float heightOf(const Vertex& v) {
    return glm::length(v.position);
}

[[noreturn]] void stopOnBrokenHeights() {
    std::cout << "Error in calculating heights!" << std::flush;
    std::exit(EXIT_FAILURE);
}

// A droplet's quantities went bad; the terrain can no longer be trusted.
[[noreturn]] void stopSilently() {
    std::exit(EXIT_FAILURE);
}

} // namespace

int32_t cellBase(int32_t n, float x, float y, int32_t face) {
    return int32_t(x) + n * (int32_t(y) + n * face);
}

HeightAndGradient sampleHeightAndGradient(std::span<const Vertex> vertices, int32_t n, float x, float y,
                                          int32_t face) {
    const CellCorners c = cellCorners(vertices, n, cellBase(n, x, y, face));
    const float h00 = heightOf(vertices[c.c00]);
    const float h10 = heightOf(vertices[c.c10]);
    const float h01 = heightOf(vertices[c.c01]);
    const float h11 = heightOf(vertices[c.c11]);
    if (std::isnan(h00) || std::isnan(h10) || std::isnan(h01) || std::isnan(h11)) stopOnBrokenHeights();

    const float fx = fraction(x), fy = fraction(y);
    HeightAndGradient s;
    s.height = h00 * (1 - fx) * (1 - fy) + h10 * fx * (1 - fy) + h01 * (1 - fx) * fy + h11 * fx * fy;
    s.gradientX = (h10 - h00) * (1 - fy) + (h11 - h01) * fy;
    s.gradientY = (h01 - h00) * (1 - fx) + (h11 - h10) * fx;
    return s;
}

void setVertexHeight(std::span<Vertex> vertices, int32_t i, float distance) {
    glm::vec3& p = vertices[i].position;
    p = (p / glm::length(p)) * distance;
}

void depositSediment(std::span<Vertex> vertices, int32_t n, int32_t base, float amount, float x, float y) {
    const float fx = fraction(x), fy = fraction(y);
    const CellCorners c = cellCorners(vertices, n, base);
    // All reads before any write: at a cube corner two corners can be one vertex, and the later write stands.
    const float h00 = heightOf(vertices[c.c00]);
    const float h10 = heightOf(vertices[c.c10]);
    const float h01 = heightOf(vertices[c.c01]);
    const float h11 = heightOf(vertices[c.c11]);
    setVertexHeight(vertices, c.c00, h00 + amount * (1 - fx) * (1 - fy));
    setVertexHeight(vertices, c.c10, h10 + amount * fx * (1 - fy));
    setVertexHeight(vertices, c.c01, h01 + amount * (1 - fx) * fy);
    setVertexHeight(vertices, c.c11, h11 + amount * fx * fy);
}

std::optional<DropletDirection> steerDroplet(DropletDirection old, float gradientX, float gradientY,
                                             float inertia, Random15& random) {
    float dx = old.dx * inertia - gradientX * (1 - inertia);
    float dy = old.dy * inertia - gradientY * (1 - inertia);
    float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) {
        dx = float(random.next());
        dy = float(random.next());
        len = std::sqrt(dx * dx + dy * dy);
        if (len == 0) return std::nullopt;
    }
    return DropletDirection{dx / len, dy / len};
}

namespace {

// A step a hair short of the edge, -ulp(N)/2 < x < 0, gives x + N == N after rounding: past the new
// face's last column. The droplet stays on that face's edge cell instead.
float ringColumnFrom(float x, float size) {
    const float column = x + size;
    return column < size ? column : std::nextafter(size, 0.0f);
}

// The four crossing rules; K is the last column and row. Only the ring faces 0-3, crossing sideways,
// keep the part of the step beyond the edge; every other crossing lands on the new face's edge.
// clang-format off

DropletPosition pastLastRow(DropletPosition p, float k) {
    switch (p.face) {
    case 0: return {p.x, 0, 4};
    case 1: return {k, p.x, 4};
    case 2: return {k - p.x, k, 4};
    case 3: return {0, k - p.x, 4};
    case 4: return {k - p.x, k, 2};
    default: return {p.x, 0, 0};
    }
}

DropletPosition beforeFirstRow(DropletPosition p, float k) {
    switch (p.face) {
    case 0: return {p.x, k, 5};
    case 1: return {k, k - p.x, 5};
    case 2: return {k - p.x, 0, 5};
    case 3: return {0, p.x, 5};
    case 4: return {p.x, k, 0};
    default: return {k - p.x, 0, 2};
    }
}

DropletPosition beforeFirstColumn(DropletPosition p, float k, float size) {
    switch (p.face) {
    case 4: return {k - p.y, k, 3};
    case 5: return {p.y, 0, 3};
    default: return {ringColumnFrom(p.x, size), p.y, (p.face + 3) % 4};
    }
}

DropletPosition pastLastColumn(DropletPosition p, float k, float size) {
    switch (p.face) {
    case 4: return {p.y, k, 1};
    case 5: return {k - p.y, 0, 1};
    default: return {p.x - size, p.y, (p.face + 1) % 4};
    }
}

// clang-format on
} // namespace

std::optional<DropletPosition> crossFaceEdge(float x, float y, int32_t face, int32_t n) {
    const float k = float(n - 1);
    const float size = float(n);
    const int32_t outside = int32_t(x < 0) + int32_t(y < 0) + int32_t(x >= k) + int32_t(y >= k);
    if (outside >= 2) return std::nullopt; // past a cube corner

    // Each rule sees what the one before left. A coordinate in [K, N) stays: the zero-width edge cell.
    DropletPosition p{x, y, face};
    if (outside == 0) return p;
    if (p.y >= size) p = pastLastRow(p, k);
    if (p.y < 0) p = beforeFirstRow(p, k);
    if (p.x < 0)
        p = beforeFirstColumn(p, k, size);
    else if (p.x >= size)
        p = pastLastColumn(p, k, size);
    return p;
}

float erodeUnderBrush(std::span<Vertex> vertices, std::span<const int32_t> brushIndices,
                      std::span<const float> brushWeights, float amount) {
    float total = 0;
    for (size_t k = 0; k < brushIndices.size(); ++k) {
        const int32_t v = brushIndices[k];
        const float share = amount * brushWeights[k];
        const float distance = heightOf(vertices[v]);
        const float taken = std::min(share, std::max(distance - kClosestToCentre, 0.0f));
        setVertexHeight(vertices, v, distance - taken);
        total += taken;
    }
    return total;
}

namespace {

void simulateDroplet(std::span<Vertex> vertices, int32_t n, const BrushIndices& brushIndices,
                     const BrushWeights& brushWeights, const PlanetSettings& s, Random15& random) {
    const float size = float(n);
    const float r1 = float(random.next());
    const float r2 = float(random.next());
    const int32_t r3 = random.next();
    DropletPosition p;
    p.x = (size - 0.001f) * (r1 / float(Random15::kMax));
    p.y = (size - 1 - 0.001f) * (r2 / float(Random15::kMax));
    p.face = r3 % 6;

    DropletDirection direction;
    float speed = s.initialSpeed;
    float water = s.initialWater;
    float sediment = 0;

    for (int32_t step = 0; step < s.maxDropletLifetime; ++step) {
        const int32_t base = cellBase(n, p.x, p.y, p.face);
        const HeightAndGradient here = sampleHeightAndGradient(vertices, n, p.x, p.y, p.face);

        const std::optional<DropletDirection> turned =
            steerDroplet(direction, here.gradientX, here.gradientY, s.inertia, random);
        if (!turned) return;
        direction = *turned;

        const std::optional<DropletPosition> next =
            crossFaceEdge(p.x + direction.dx, p.y + direction.dy, p.face, n);
        if (!next) return;

        const float newHeight = sampleHeightAndGradient(vertices, n, next->x, next->y, next->face).height;
        if (double(newHeight) <= kSeaLevel) return;

        // Deposits and erosion act on the cell being left, with the fractions of the old position.
        const float deltaHeight = newHeight - here.height;
        if (deltaHeight > 0) {
            const float amount = std::min(sediment, deltaHeight);
            depositSediment(vertices, n, base, amount, p.x, p.y);
            sediment -= amount;
        } else {
            // std::max keeps a NaN first argument, so a broken capacity is caught below.
            const float capacity =
                std::max(-deltaHeight * speed * water * s.sedimentCapacityFactor, s.minSedimentCapacity);
            if (std::isnan(capacity)) stopSilently();
            if (sediment > capacity) {
                const float amount = (sediment - capacity) * s.depositSpeed;
                depositSediment(vertices, n, base, amount, p.x, p.y);
                sediment -= amount;
            } else {
                const float erodeAmount = std::min(-deltaHeight, (capacity - sediment) * s.erodeSpeed);
                sediment += erodeUnderBrush(vertices, brushIndices[size_t(base)], brushWeights[size_t(base)],
                                            erodeAmount);
            }
        }

        speed = std::sqrt(std::fabs(speed * speed + deltaHeight * s.gravity));
        if (std::isnan(speed)) stopSilently();
        water *= (1 - s.evaporateSpeed);
        p = *next;
    }
}

} // namespace

void simulateDroplets(std::span<Vertex> vertices, int32_t n, const BrushIndices& brushIndices,
                      const BrushWeights& brushWeights, const PlanetSettings& settings, Random15& random,
                      int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        simulateDroplet(vertices, n, brushIndices, brushWeights, settings, random);
}
