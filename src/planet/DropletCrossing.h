#pragma once
// A droplet's place in grid coordinates, and where it continues once a step has taken it off its face.
// It crosses by the face edge rules of FaceEdges.h, as the grid's neighbour steps do.
#include <cstdint>
#include <optional>

// Grid steps along the columns (x) and rows (y) of one face.
struct DropletPosition {
    float x = 0.0f;
    float y = 0.0f;
    int32_t face = 0;
};

// Where a droplet that has just moved to (x, y) on `face` continues: the same place, the matching place
// on the neighbouring face, or nullopt when it left its face on two sides at once (past a cube corner).
// Only the ring faces 0-3, crossing sideways, keep the part of the step beyond the edge; every other
// crossing lands on the new face's edge. A coordinate in [N - 1, N) stays: the zero-width edge cell.
// Preconditions: N >= 2, 0 <= face < 6, x and y within a step (at most 1) of [0, N - 1]. A NaN stays.
std::optional<DropletPosition> crossFaceEdge(float x, float y, int32_t face, int32_t n);
