#pragma once
// Where the droplets went and what they did there, recorded while they run when asked: per vertex, the
// water that passed (a droplet adds its water at each step it flows on to the vertex nearest the place
// it leaves) and the material laid down (each deposit's shares, as the corners took them). The material
// worn away follows from these and the heights: what was laid down less what the vertex gained, so the
// brush's hot loop records nothing. Recording changes no height.
//
// A point on a cube edge has a copy on each face; a droplet records on one of them. The copies' values
// are summed when the maps are read (pointTotals).
// Preconditions: the arrays hold one value a vertex of the grid being eroded.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "planet/DropletCrossing.h"
#include "planet/EdgeCopies.h"
#include "planet/GridPlace.h"
#include "planet/PointPositions.h"
#include "planet/Vertex.h"

struct ErosionMaps {
    std::vector<float> flow;
    std::vector<float> deposit;
    int64_t droplets = 0; // recorded so far
};

// The vertex nearest a droplet at p on its face: the one its water is counted at.
inline int32_t nearestVertex(int32_t n, DropletPosition p) {
    const int32_t column = std::min(int32_t(p.x + 0.5f), n - 1);
    const int32_t row = std::min(int32_t(p.y + 0.5f), n - 1);
    return vertexAt(n, {column, row, p.face});
}

// What a droplet tells its recorder. NoRecord compiles to nothing.
struct NoRecord {
    void flow(int32_t, float) const {}
    void deposit(int32_t, float) const {}
};

struct RecordInMaps {
    ErosionMaps& maps;
    void flow(int32_t v, float water) const { maps.flow[size_t(v)] += water; }
    void deposit(int32_t v, float amount) const { maps.deposit[size_t(v)] += amount; }
};

template <typename T>
concept DropletRecord = requires(const T record, int32_t v, float f) {
    record.flow(v, f);
    record.deposit(v, f);
};

// The maps as the exports read them: each value summed over the copies of its point, every copy
// carrying the sum. Wear is what each point lost beyond what was laid down on it: deposit minus the
// height gained since `uneroded` (never below 0: the last bits of rounding). Empty arrays (nothing
// recorded: no droplet has fallen) give maps of zeros, and `uneroded` may be empty then.
struct PointMaps {
    std::vector<float> flow, wear, deposit;
};
PointMaps pointMaps(const ErosionMaps& maps, std::span<const glm::vec3> uneroded, PointPositions positions,
                    int32_t n);
inline PointMaps pointMaps(const ErosionMaps& maps, std::span<const glm::vec3> uneroded,
                           std::span<const Vertex> vertices, int32_t n) {
    return pointMaps(maps, uneroded, pointPositionsOf(vertices), n);
}
