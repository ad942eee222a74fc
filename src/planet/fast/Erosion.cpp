#include "planet/fast/Erosion.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "planet/DropletPhysics.h"
#include "planet/GridPlace.h"
#include "planet/fast/FastTerrain.h"

namespace fast {

float erodePositions(glm::vec3* const* positions, const float* weights, size_t count, float amount,
                     float total) {
    size_t k = 0;
#if defined(__SSE2__)
    // Four vertices at a time, one per lane: the same correctly rounded products, sums, square roots and
    // quotients as the scalar code, in the same order within each lane. Each load and store spans the
    // position and the float after it, which goes back as it came.
    const __m128 amounts = _mm_set1_ps(amount);
    const __m128 closest = _mm_set1_ps(kClosestToCentre);
    const __m128 zero = _mm_setzero_ps();
    for (; k + 4 <= count; k += 4) {
        float* p0 = &positions[k]->x;
        float* p1 = &positions[k + 1]->x;
        float* p2 = &positions[k + 2]->x;
        float* p3 = &positions[k + 3]->x;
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
        glm::vec3& p = *positions[k];
        const float distance = glm::length(p);
        const float taken = std::min(amount * weights[k], std::max(distance - kClosestToCentre, 0.0f));
        p = (p / distance) * (distance - taken);
        total += taken;
    }
    return total;
}

namespace {

// The draws of `droplets` more droplets' starts from `random`: where those droplets start unless one of
// them draws a fresh direction on the way (steerDroplet), which shifts the ones after it.
Random15 afterStarts(Random15 random, int32_t droplets) {
    for (int32_t k = 0; k < 3 * droplets; ++k) random.next();
    return random;
}

// Droplets this far ahead have their first cells asked for. More than half of all droplets end at sea
// on their first step, far sooner than memory answers: one droplet ahead would leave them waiting.
constexpr int32_t kFirstCellsAhead = 8;

template <typename Store, typename Items>
void runDroplets(Store store, Items items, int32_t n, const CompactBrush& brush,
                 const PlanetSettings& settings, Random15& random, int32_t count, MovedVertices& moved,
                 ErosionMaps* maps) {
    DirectPositions<Store> positions{store, moved};
    const FastTerrain<DirectPositions<Store>> t{n, brush, positions};
    Random15 far = afterStarts(random, kFirstCellsAhead);
    for (int32_t i = 0; i < count; ++i) {
        // The first cells (and their neighbours, for the first step) of a droplet far ahead, then the
        // brush around the next droplet's start.
        prefetchAround(items, n, dropletStart(n, far), 1);
        const Random15 nextDroplet = afterStarts(random, 1);
        Random15 next = nextDroplet;
        prefetchAround(items, n, dropletStart(n, next), brush.reach + 1);
        if (maps != nullptr)
            simulateDroplet(t, settings, random, RecordInMaps{*maps});
        else
            simulateDroplet(t, settings, random);
        if (random != nextDroplet) [[unlikely]]
            far = afterStarts(random, kFirstCellsAhead);
    }
}

} // namespace

std::optional<DropletFault> simulateDroplets(std::span<Vertex> vertices, int32_t n, const CompactBrush& brush,
                                             const PlanetSettings& settings, Random15& random, int32_t count,
                                             MovedVertices& moved, ErosionMaps* maps) {
    keepMovedVerticesBounded(moved, vertices.size(), brush.reach);
    return faultOf([&] {
        runDroplets(VertexPositions{vertices}, std::span<const Vertex>(vertices), n, brush, settings, random,
                    count, moved, maps);
    });
}

std::optional<DropletFault> simulateDroplets(std::span<Vertex> vertices, PositionCopy& copy, int32_t n,
                                             const CompactBrush& brush, const PlanetSettings& settings,
                                             Random15& random, int32_t count, MovedVertices& moved,
                                             ErosionMaps* maps) {
    keepMovedVerticesBounded(moved, vertices.size(), brush.reach);
    const std::span<CopiedPosition> positions = copy.positions;
    try {
        return faultOf([&] {
            runDroplets(CopiedPositions{positions, copy.marked.data(), n},
                        std::span<const CopiedPosition>(positions), n, brush, settings, random, count, moved,
                        maps);
        });
    } catch (...) {
        // Memory ran out part way (the notes of what moved may lack the last write): everything goes back.
        writeBackAll(copy, vertices);
        throw;
    }
}

std::optional<DropletFault> simulateDroplets(std::span<CopiedPosition> positions, int32_t n,
                                             const CompactBrush& brush, const PlanetSettings& settings,
                                             Random15& random, int32_t count, MovedVertices& moved,
                                             ErosionMaps* maps) {
    keepMovedVerticesBounded(moved, positions.size(), brush.reach);
    return faultOf([&] {
        runDroplets(UnmarkedPositions{positions}, std::span<const CopiedPosition>(positions), n, brush,
                    settings, random, count, moved, maps);
    });
}

std::optional<DropletFault> simulateDroplets(StridedPositions positions, int32_t n, const CompactBrush& brush,
                                             const PlanetSettings& settings, Random15& random, int32_t count,
                                             MovedVertices& moved, ErosionMaps* maps) {
    keepMovedVerticesBounded(moved, positions.size(), brush.reach);
    return faultOf(
        [&] { runDroplets(positions, positions, n, brush, settings, random, count, moved, maps); });
}

} // namespace fast
