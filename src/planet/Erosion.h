#pragma once
// Droplet hydraulic erosion over the cube-sphere grid. A droplet lives in grid coordinates (x, y) on
// one face and crosses onto the neighbouring face at an edge. Heights are distances from the centre.
//
// This is the reference arithmetic: single precision in the order written, the sea level compared in
// double precision. A faster path must reproduce it bit for bit.
#include <cstdint>
#include <optional>
#include <span>

#include "gpu/Vertex.h"
#include "planet/ErosionBrush.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"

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

// A droplet's place: grid steps along the columns (x) and rows (y) of one face.
struct DropletPosition {
    float x = 0.0f;
    float y = 0.0f;
    int32_t face = 0;
};

struct DropletDirection {
    float dx = 0.0f;
    float dy = 0.0f;
};

// Bilinear height and gradient in the cell holding (x, y). A corner height that is not a number prints
// "Error in calculating heights!" and ends the program.
HeightAndGradient sampleHeightAndGradient(std::span<const Vertex> vertices, int32_t n, float x, float y,
                                          int32_t face);
// Raises the four corners of the cell with base vertex `base` by their bilinear shares of `amount`.
void depositSediment(std::span<Vertex> vertices, int32_t n, int32_t base, float amount, float x, float y);
void setVertexHeight(std::span<Vertex> vertices, int32_t i, float distance);

// The base vertex (lower-left corner) of the cell holding (x, y) on `face`.
int32_t cellBase(int32_t n, float x, float y, int32_t face);

// The new unit direction from the old one and the gradient. When both leave it at zero length, two
// fresh draws give it; nullopt (the droplet ends) if those are both zero too.
std::optional<DropletDirection> steerDroplet(DropletDirection old, float gradientX, float gradientY,
                                             float inertia, Random15& random);

// Where a droplet that has just moved to (x, y) on `face` continues: the same place, the matching place
// on the neighbouring face, or nullopt when it left its face on two sides at once (past a cube corner).
std::optional<DropletPosition> crossFaceEdge(float x, float y, int32_t face, int32_t n);

// Wears the brush around a vertex down by `amount` times each weight, never closer to the centre than
// kClosestToCentre (a vertex already closer keeps its height). Returns what was taken in all.
float erodeUnderBrush(std::span<Vertex> vertices, std::span<const int32_t> brushIndices,
                      std::span<const float> brushWeights, float amount);

// Runs `count` droplets one after the other; each sees the terrain as the previous ones left it.
// No normals, no upload: the caller does those.
void simulateDroplets(std::span<Vertex> vertices, int32_t n, const BrushIndices& brushIndices,
                      const BrushWeights& brushWeights, const PlanetSettings& settings, Random15& random,
                      int32_t count);
