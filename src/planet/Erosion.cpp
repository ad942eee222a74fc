/*
 * Runs droplets one after another over the caller's vertices, with plain scalar steps.
 * simulateDroplets wraps the vertices and brush lists in a terrain object and passes it to
 * simulateDroplet, which reads heights and writes deposits and wear through it. Heights are not
 * stored: each is the length of a vertex's position, so a droplet sees at once what earlier ones
 * changed. The sampling, deposit and brush steps can also be called on their own.
 */
#include "planet/Erosion.h"

#include <algorithm>

#include "planet/CubeSphere.h"
#include "planet/GridPlace.h"

// The up-right corner is reached up first, then right. Past a face edge the second step follows
// the new face's columns, so the order decides which vertex is found. Inside a face with n = 5,
// base 6 (column 1, row 1) gives 6, 7, 11, 12.
CellCorners cellCorners(std::span<const Vertex> vertices, int32_t n, int32_t base) {
    const int32_t up = upNeighbour(vertices, n, base);
    return {base, rightNeighbour(vertices, n, base), up, rightNeighbour(vertices, n, up)};
}

CellCorners cellCorners(int32_t n, int32_t base) {
    const int32_t up = vertexAt(n, stepUp(placeOf(n, base), n));
    auto right = [n](int32_t v) { return vertexAt(n, stepRight(placeOf(n, v), n)); };
    return {base, right(base), up, right(up)};
}

namespace {

// The terrain as the reference path reaches it: corners through the neighbour lookups, a brush list per
// vertex. The brush lists may be null where no droplet erodes.
struct ReferenceTerrain {
    std::span<Vertex> vertices;
    int32_t n;
    const BrushIndices* brushIndices = nullptr;
    const BrushWeights* brushWeights = nullptr;

    float height(int32_t vertex) const { return vertexHeight(vertices[size_t(vertex)]); }
    CellCorners corners(int32_t base, float, float) const { return cellCorners(vertices, n, base); }
    [[noreturn]] void fail(DropletFault fault) const { throwFault(fault); }
    // Leaves the copies of the point alone, so it suits only vertices off the face borders.
    void setHeight(int32_t vertex, float distance) { setVertexHeight(vertices, vertex, distance); }
    void setPointHeight(int32_t vertex, float distance) {
        setVertexHeight(vertices, vertex, distance);
        shareWithCopies(vertices, n, vertex);
    }
    // The brush holds each point once (buildErosionBrush), so the copies can follow after it.
    float erodeBrush(int32_t base, DropletPosition, float amount) {
        const size_t centre = size_t(base);
        const float taken =
            erodeUnderBrush(vertices, (*brushIndices)[centre], (*brushWeights)[centre], amount);
        for (const int32_t v : (*brushIndices)[centre]) shareWithCopies(vertices, n, v);
        return taken;
    }
};

} // namespace

// A corner height that is NaN leaves here as a thrown DropletFaulted; no faultOf wraps this call.
HeightAndGradient sampleHeightAndGradient(std::span<const Vertex> vertices, int32_t n, float x, float y,
                                          int32_t face) {
    struct Heights {
        std::span<const Vertex> vertices;
        float height(int32_t vertex) const { return vertexHeight(vertices[size_t(vertex)]); }
        [[noreturn]] void fail(DropletFault fault) const { throwFault(fault); }
    };
    return sampleCorners(Heights{vertices}, cellCorners(vertices, n, cellBase(n, x, y, face)), x, y);
}

// The terrain gets no brush lists, since a deposit never erodes. `base` must be the cell holding
// (x, y), from which only the fractions and the border test are taken.
void depositSediment(std::span<Vertex> vertices, int32_t n, int32_t base, float amount, float x, float y) {
    ReferenceTerrain terrain{vertices, n};
    depositInCell(terrain, base, amount, x, y);
}

// Moves only the listed vertices; the caller must then update their copies.
float erodeUnderBrush(std::span<Vertex> vertices, std::span<const int32_t> brushIndices,
                      std::span<const float> brushWeights, float amount) {
    float total = 0;
    for (size_t k = 0; k < brushIndices.size(); ++k) {
        const int32_t v = brushIndices[k];
        const float share = amount * brushWeights[k];
        const float distance = vertexHeight(vertices[size_t(v)]);
        // With distance 0.004 and share 0.01, only 0.003 is taken, leaving 0.001. A vertex already
        // below that floor gives 0.
        const float taken = std::min(share, std::max(distance - kClosestToCentre, 0.0f));
        setVertexHeight(vertices, v, distance - taken);
        total += taken;
    }
    return total;
}

// A fault skips the remaining droplets, but the changes made so far stay in `vertices`.
std::optional<DropletFault> simulateDroplets(std::span<Vertex> vertices, int32_t n,
                                             const BrushIndices& brushIndices,
                                             const BrushWeights& brushWeights, const PlanetSettings& settings,
                                             Random15& random, int32_t count, ErosionMaps* maps) {
    ReferenceTerrain terrain{vertices, n, &brushIndices, &brushWeights};
    return faultOf([&] {
        for (int32_t i = 0; i < count; ++i) {
            if (maps != nullptr)
                simulateDroplet(terrain, settings, random, RecordInMaps{*maps});
            else
                simulateDroplet(terrain, settings, random);
        }
    });
}
