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

std::optional<DropletPosition> crossFaceEdge(float x, float y, int32_t face, int32_t n) {
    const float last = float(n - 1); // K: the last column and row
    const float size = float(n);
    const int32_t outside = int32_t(x < 0) + int32_t(y < 0) + int32_t(x >= last) + int32_t(y >= last);
    if (outside >= 2) return std::nullopt;
    if (outside == 0) return DropletPosition{x, y, face};

    // Each rule sees what the one before left; x or y in [K, N) stays, in the zero-width edge cell.
    DropletPosition p{x, y, face};
    if (p.y >= size) {
        const float px = p.x;
        switch (p.face) {
        case 0:
            p = {px, 0, 4};
            break;
        case 1:
            p = {last, px, 4};
            break;
        case 2:
            p = {last - px, last, 4};
            break;
        case 3:
            p = {0, last - px, 4};
            break;
        case 4:
            p = {last - px, last, 2};
            break;
        default:
            p = {px, 0, 0};
            break;
        }
    }
    if (p.y < 0) {
        const float px = p.x;
        switch (p.face) {
        case 0:
            p = {px, last, 5};
            break;
        case 1:
            p = {last, last - px, 5};
            break;
        case 2:
            p = {last - px, 0, 5};
            break;
        case 3:
            p = {0, px, 5};
            break;
        case 4:
            p = {px, last, 0};
            break;
        default:
            p = {last - px, 0, 2};
            break;
        }
    }
    if (p.x < 0) {
        const float py = p.y;
        switch (p.face) {
        case 4:
            p = {last - py, last, 3};
            break;
        case 5:
            p = {py, 0, 3};
            break;
        default:
            p = {p.x + size, py, (p.face + 3) % 4};
            break; // the ring keeps the overshoot
        }
    } else if (p.x >= size) {
        const float py = p.y;
        switch (p.face) {
        case 4:
            p = {py, last, 1};
            break;
        case 5:
            p = {last - py, 0, 1};
            break;
        default:
            p = {p.x - size, py, (p.face + 1) % 4};
            break;
        }
    }
    return p;
}

float erodeUnderBrush(std::span<Vertex> vertices, std::span<const int32_t> brushIndices,
                      std::span<const float> brushWeights, float amount) {
    float total = 0;
    for (size_t k = 0; k < brushIndices.size(); ++k) {
        const int32_t v = brushIndices[k];
        const float share = amount * brushWeights[k];
        const float distance = heightOf(vertices[v]);
        const float taken = std::min(share, distance); // never through the centre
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
