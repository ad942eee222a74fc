#pragma once
// A droplet's life, written once for both compute paths: its start from three draws, the steering, the
// step and the face crossing, the capacity, the deposit or erosion, the speed and the water. This is the
// reference arithmetic (single precision in the order written, the sea level compared in double
// precision); each path instantiates it with its own way of reaching the terrain, so both give the same
// terrain bit for bit and take the same random draws (docs/design.md, "Determinism").
//
// A droplet lives in grid coordinates (x, y) on one face (DropletCrossing.h); heights are distances
// from the centre. A droplet whose quantities go bad ends the program: a corner height that is not a
// number prints "Error in calculating heights!", a capacity or speed that is not a number says nothing.
// Preconditions: the terrain's vertices are the whole grid of its N >= 2.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>

#include <glm/geometric.hpp>

#include "planet/DropletCrossing.h"
#include "planet/EdgeCopies.h"
#include "planet/ErosionMaps.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/Vertex.h"

inline constexpr double kSeaLevel = 1.01; // a droplet whose next height is at or below it stops
// Erosion leaves every vertex at least this far from the centre. A vertex worn down onto the centre has
// no direction left: the next division by its length makes its position NaN, and the height check stops
// the program. Terrain near the unit sphere never comes close; extreme settings (deep ridged pits under
// a droplet's brush) do.
inline constexpr float kClosestToCentre = 1e-3f;

struct HeightAndGradient {
    float height = 0.0f;
    float gradientX = 0.0f;
    float gradientY = 0.0f;
};

// The vertices of a cell: its base (lower-left) corner, then right, up, and up-right. Near a cube corner
// two of them can be one vertex.
struct CellCorners {
    int32_t c00, c10, c01, c11;
};

// How a path reaches the terrain. `height` is a vertex's distance from the centre. `corners` takes a cell's
// base vertex and a place (x, y) inside it; a base in the last column or row is legal, its right or upper
// corners lying on the next face. `setHeight` moves a vertex off the face borders along its direction to
// `distance` from the centre; `setPointHeight` does that to any vertex and gives every copy of its point the
// result (EdgeCopies.h). `erodeBrush` wears the brush of the cell's base vertex (the droplet being at p in
// that cell) down by `amount` times each weight, never closer to the centre than kClosestToCentre (a vertex
// already closer keeps its height), gives the copies of every point it moved the result, and returns what it
// took in all, summed in brush order. The copies of a point carry one position throughout. `fail` ends the
// droplet's run for good: it throws DropletFaulted, which the droplets' callers turn into a returned fault.
// BrokenHeights: a corner height is not a number; BrokenDroplet: the droplet's own quantities went bad.
// Either way the terrain can no longer be trusted.
enum class DropletFault { BrokenHeights, BrokenDroplet };
struct DropletFaulted {
    DropletFault fault;
};

template <typename T>
concept DropletTerrain = requires(T terrain, const T constTerrain, int32_t i, float f, DropletPosition p) {
    { constTerrain.n } -> std::convertible_to<int32_t>;
    { constTerrain.height(i) } -> std::same_as<float>;
    { constTerrain.corners(i, f, f) } -> std::same_as<CellCorners>;
    constTerrain.fail(DropletFault::BrokenHeights);
    terrain.setHeight(i, f);
    terrain.setPointHeight(i, f);
    { terrain.erodeBrush(i, p, f) } -> std::same_as<float>;
};

[[noreturn]] inline void throwFault(DropletFault fault) {
    throw DropletFaulted{fault};
}

// Runs `droplets` (a callable that runs some); the fault that ended them early, or nothing.
template <typename Droplets> std::optional<DropletFault> faultOf(Droplets&& droplets) {
    try {
        droplets();
    } catch (const DropletFaulted& faulted) {
        return faulted.fault;
    }
    return std::nullopt;
}

inline float vertexHeight(const Vertex& v) {
    return glm::length(v.position);
}

// Moves a position along its direction to `distance` from the centre.
inline void moveToDistance(glm::vec3& p, float distance) {
    p = (p / glm::length(p)) * distance;
}

// Moves vertex i along its direction to `distance` from the centre.
inline void setVertexHeight(std::span<Vertex> vertices, int32_t i, float distance) {
    moveToDistance(vertices[size_t(i)].position, distance);
}

// Gives every copy of a point the position of its copy v.
inline void sharePosition(std::span<Vertex> vertices, const PointCopies& copies, int32_t v) {
    const glm::vec3 position = vertices[size_t(v)].position;
    for (int32_t k = 0; k < copies.count; ++k) vertices[size_t(copies.vertices[k])].position = position;
}

// Gives the other copies of the point at vertex v (if it is on a face border) v's position, and returns
// all the copies.
inline PointCopies shareWithCopies(std::span<Vertex> vertices, int32_t n, int32_t v) {
    const PointCopies copies = copiesOfPoint(v, n);
    sharePosition(vertices, copies, v);
    return copies;
}

// The base vertex (lower-left corner) of the cell holding (x, y) on `face`.
inline int32_t cellBase(int32_t n, float x, float y, int32_t face) {
    return int32_t(x) + n * (int32_t(y) + n * face);
}

inline float cellFraction(float coordinate) {
    return coordinate - float(int32_t(coordinate));
}

// Bilinear height and gradient at (x, y) in the cell with the given corners; `t` gives their heights
// (height) and ends the program on one that is not a number (fail).
template <typename Terrain>
[[gnu::always_inline]] inline HeightAndGradient sampleCorners(const Terrain& t, const CellCorners& c, float x,
                                                              float y) {
    const float h00 = t.height(c.c00);
    const float h10 = t.height(c.c10);
    const float h01 = t.height(c.c01);
    const float h11 = t.height(c.c11);
    if (std::isnan(h00) || std::isnan(h10) || std::isnan(h01) || std::isnan(h11)) [[unlikely]]
        t.fail(DropletFault::BrokenHeights);

    const float fx = cellFraction(x), fy = cellFraction(y);
    HeightAndGradient s;
    s.height = h00 * (1 - fx) * (1 - fy) + h10 * fx * (1 - fy) + h01 * (1 - fx) * fy + h11 * fx * fy;
    s.gradientX = (h10 - h00) * (1 - fy) + (h11 - h01) * fy;
    s.gradientY = (h01 - h00) * (1 - fx) + (h11 - h10) * fx;
    return s;
}

template <DropletTerrain Terrain>
[[gnu::always_inline]] inline HeightAndGradient sampleCell(const Terrain& t, int32_t base, float x, float y) {
    return sampleCorners(t, t.corners(base, x, y), x, y);
}

// True where a cell's corners can lie on a face border: the cell is in its face's first or last two
// columns or rows.
inline bool cellTouchesFaceBorder(int32_t n, float x, float y) {
    const int32_t column = int32_t(x), row = int32_t(y);
    return column == 0 || row == 0 || column >= n - 2 || row >= n - 2;
}

// depositInCell for a cell at a face border. In a cell of the last column or row two corners are copies
// of one point (the cell has no width), and near a cube corner even one vertex. Such a point takes the
// sum of its corners' shares, added in corner order, so that the deposit is neither lost nor doubled;
// every copy carries the one result.
template <DropletTerrain Terrain, DropletRecord Record>
[[gnu::noinline, gnu::cold]] void depositAtFaceBorder(Terrain& t, const CellCorners& c,
                                                      const float (&shares)[4], const Record& record) {
    const int32_t corner[4] = {c.c00, c.c10, c.c01, c.c11};
    int32_t point[4];
    float share[4];
    int32_t count = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t p = canonicalCopy(corner[k], t.n);
        const int32_t* same = std::find(point, point + count, p);
        if (same != point + count) {
            share[same - point] += shares[k];
            continue;
        }
        point[count] = p;
        share[count++] = shares[k];
    }
    float height[4];
    for (int32_t k = 0; k < count; ++k) height[k] = t.height(point[k]);
    for (int32_t k = 0; k < count; ++k) t.setPointHeight(point[k], height[k] + share[k]);
    for (int32_t k = 0; k < count; ++k) record.deposit(point[k], share[k]);
}

// Raises the four corners of the cell by their bilinear shares of `amount` at (x, y).
template <DropletTerrain Terrain, DropletRecord Record = NoRecord>
void depositInCell(Terrain& t, int32_t base, float amount, float x, float y, const Record& record = {}) {
    const float fx = cellFraction(x), fy = cellFraction(y);
    const CellCorners c = t.corners(base, x, y);
    if (cellTouchesFaceBorder(t.n, x, y)) [[unlikely]] {
        const float shares[4] = {amount * (1 - fx) * (1 - fy), amount * fx * (1 - fy), amount * (1 - fx) * fy,
                                 amount * fx * fy};
        depositAtFaceBorder(t, c, shares, record);
        return;
    }
    const float h00 = t.height(c.c00);
    const float h10 = t.height(c.c10);
    const float h01 = t.height(c.c01);
    const float h11 = t.height(c.c11);
    t.setHeight(c.c00, h00 + amount * (1 - fx) * (1 - fy));
    t.setHeight(c.c10, h10 + amount * fx * (1 - fy));
    t.setHeight(c.c01, h01 + amount * (1 - fx) * fy);
    t.setHeight(c.c11, h11 + amount * fx * fy);
    record.deposit(c.c00, amount * (1 - fx) * (1 - fy));
    record.deposit(c.c10, amount * fx * (1 - fy));
    record.deposit(c.c01, amount * (1 - fx) * fy);
    record.deposit(c.c11, amount * fx * fy);
}

// The new unit direction from the old one and the gradient. When both leave it at zero length, two
// fresh draws give it; nullopt (the droplet ends) if those are both zero too.
inline std::optional<DropletDirection> steerDroplet(DropletDirection old, float gradientX, float gradientY,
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

// A new droplet's place, from three draws.
inline DropletPosition dropletStart(int32_t n, Random15& random) {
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

// True where crossFaceEdge has to decide where a droplet at p continues: off its face, its last column
// or row included. Written so that a NaN stays on the face, as crossFaceEdge's count does.
inline bool offFace(DropletPosition p, int32_t n) {
    const float last = float(n - 1);
    return p.x < 0 || p.y < 0 || p.x >= last || p.y >= last;
}

// Where a new droplet begins, from its three draws. A start drawn in the zero-width last column is that
// edge point's place on the next face.
inline DropletPosition dropletFirstPlace(int32_t n, Random15& random) {
    const DropletPosition p = dropletStart(n, random);
    return offFace(p, n) ? *crossFaceEdge(p.x, p.y, p.face, n) : p;
}

// One droplet from its start until it stops: at sea, past a cube corner, with nowhere to turn, or at
// the end of its lifetime. It sees the terrain as the droplets before it left it. `record` is told its
// water at each step and its deposits (ErosionMaps.h).
template <DropletTerrain Terrain, DropletRecord Record = NoRecord>
void simulateDroplet(Terrain& t, const PlanetSettings& s, Random15& random, const Record& record = {}) {
    const int32_t n = t.n;
    DropletPosition p = dropletFirstPlace(n, random);

    DropletDirection direction;
    float speed = s.initialSpeed;
    float water = s.initialWater;
    float sediment = 0;

    for (int32_t step = 0; step < s.maxDropletLifetime; ++step) {
        const int32_t base = cellBase(n, p.x, p.y, p.face);
        const HeightAndGradient here = sampleCell(t, base, p.x, p.y);

        const std::optional<DropletDirection> turned =
            steerDroplet(direction, here.gradientX, here.gradientY, s.inertia, random);
        if (!turned) return;
        direction = *turned;

        DropletPosition next{p.x + direction.dx, p.y + direction.dy, p.face};
        if (offFace(next, n)) {
            const std::optional<DropletPosition> crossed =
                crossFaceEdge(next.x, next.y, next.face, n, &direction);
            if (!crossed) return;
            next = *crossed;
        }
        // A terrain that asks for memory ahead, or must know where a droplet goes before it gets there,
        // hears where the next step samples and wears before it touches anything there.
        if constexpr (requires { t.beforeStep(p, next); }) t.beforeStep(p, next);

        const float newHeight = sampleCell(t, cellBase(n, next.x, next.y, next.face), next.x, next.y).height;
        if (double(newHeight) <= kSeaLevel) return;
        record.flow(nearestVertex(n, p), water); // it flows on: at sea it would have stopped

        // Deposits and erosion act on the cell being left, with the fractions of the old position.
        const float deltaHeight = newHeight - here.height;
        if (deltaHeight > 0) {
            const float amount = std::min(sediment, deltaHeight);
            depositInCell(t, base, amount, p.x, p.y, record);
            sediment -= amount;
        } else {
            // std::max keeps a NaN first argument, so a broken capacity is caught below.
            const float capacity =
                std::max(-deltaHeight * speed * water * s.sedimentCapacityFactor, s.minSedimentCapacity);
            if (std::isnan(capacity)) t.fail(DropletFault::BrokenDroplet);
            if (sediment > capacity) {
                const float amount = (sediment - capacity) * s.depositSpeed;
                depositInCell(t, base, amount, p.x, p.y, record);
                sediment -= amount;
            } else {
                const float erodeAmount = std::min(-deltaHeight, (capacity - sediment) * s.erodeSpeed);
                sediment += t.erodeBrush(base, p, erodeAmount);
            }
        }

        speed = std::sqrt(std::fabs(speed * speed + deltaHeight * s.gravity));
        if (std::isnan(speed)) t.fail(DropletFault::BrokenDroplet);
        water *= (1 - s.evaporateSpeed);
        p = next;
    }
}
