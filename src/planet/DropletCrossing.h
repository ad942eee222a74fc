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

// A droplet's heading, in the columns (dx) and rows (dy) of its face.
struct DropletDirection {
    float dx = 0.0f;
    float dy = 0.0f;
};

// Where a droplet that has just moved to (x, y) on `face` continues: the same place, the matching place
// on the neighbouring face, or nullopt when it left its face on two sides at once (past a cube corner).
// A coordinate at or past the last column or row, N - 1, has left the face: the cell beyond it joins
// two copies of the same edge points and has no width on the surface, so a droplet never stays there
// (it would see flat ground and drop its load on the edge). Crossing, the droplet lands on the copy of
// the edge point (FaceEdges.h) and goes on inward by the part of its step beyond the edge, staying
// inside the new face's [0, N - 1).
// Preconditions: N >= 2, 0 <= face < 6, x and y within a step (at most 1) of [0, N - 1]. A NaN stays.
// When given, `direction` (the step that crossed, in the old face's columns and rows) is turned into the
// new face's: the same heading on the surface.
std::optional<DropletPosition> crossFaceEdge(float x, float y, int32_t face, int32_t n,
                                             DropletDirection* direction = nullptr);
