// The fast droplets against simulateDroplets, bit for bit, and the record of what they moved.
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/Erosion.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/FastTerrain.h"
#include "planet/fast/Normals.h"
#include "support/SameBytes.h"
#include "support/TestTerrain.h"

namespace {

// Hills with valleys below the sea, so droplets end in every way: at sea, at cube corners, by age.
std::vector<Vertex> hillsAndSea(int32_t n) {
    return terrain(n, false);
}

// Runs both paths side by side, each on its own copy of one terrain and with its own generator
// from the same seed, so any difference comes from the droplet code.
TEST(ErosionFast, DropletsMatchTheReferenceForSeveralRadiiAndDetails) {
    // Radius 5 reaches four steps each way, nine columns in all, so on the faces five vertices
    // wide at n 5 even a brush at the middle crosses edges.
    for (float radius : {3.0f, 1.5f, 5.0f})
        for (int32_t n : {5, 12, 40}) {
            PlanetSettings settings;
            settings.erosionRadius = radius;
            std::vector<Vertex> reference = hillsAndSea(n), fast = reference;
            BrushIndices indices;
            BrushWeights weights;
            buildErosionBrush(reference, n, radius, indices, weights);
            const fast::CompactBrush brush = fast::buildErosionBrush(n, radius);
            fast::MovedVertices moved;
            fast::resetMovedVertices(moved, fast.size());

            Random15 randomReference(7), randomFast(7);
            // Later batches start from ground already worn, so a difference in an early batch
            // carries on into the final comparison.
            for (int batch = 0; batch < 3; ++batch) {
                simulateDroplets(reference, n, indices, weights, settings, randomReference, 400);
                fast::simulateDroplets(fast, n, brush, settings, randomFast, 400, moved);
            }
            EXPECT_TRUE(sameBytes(reference, fast)) << "radius " << radius << " n " << n;
            // Equal heights alone would miss an extra draw at the very end; comparing the next
            // number also shows the streams are still in step.
            EXPECT_EQ(randomReference.next(), randomFast.next()) << "the same draws were taken";
        }
}

// The check goes one way: a recorded vertex may be unchanged, but a changed one must be recorded.
TEST(ErosionFast, EveryMovedVertexIsRecorded) {
    for (int32_t n : {6, 40}) {
        std::vector<Vertex> vertices = hillsAndSea(n);
        const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
        fast::MovedVertices moved;
        fast::resetMovedVertices(moved, vertices.size());
        Random15 random(3);
        for (int batch = 0; batch < 4; ++batch) {
            // Taken afresh for each batch, because the ranges are read after each batch too.
            const std::vector<Vertex> before = vertices;
            fast::simulateDroplets(vertices, n, brush, PlanetSettings{}, random, 500, moved);
            std::set<int32_t> recorded;
            // Ranges are half-open: first 10 and end 13 give vertices 10, 11 and 12.
            for (const VertexRange& r : fast::takeAffectedRanges(moved, n, 0))
                for (int32_t v = r.first; v < r.end; ++v) recorded.insert(v);
            int changed = 0;
            for (int32_t v = 0; v < int32_t(vertices.size()); ++v)
                if (std::memcmp(&before[size_t(v)], &vertices[size_t(v)], sizeof(Vertex)) != 0) {
                    ++changed;
                    ASSERT_TRUE(recorded.count(v)) << "n " << n << " vertex " << v;
                }
            // Without this, droplets that moved nothing would pass unnoticed.
            EXPECT_GT(changed, 0);
        }
    }
}

// Counts around the four-lane groups, shares larger than a height, and a vertex at the centre.
TEST(ErosionFast, ErodingPositionsMatchesErodeUnderBrush) {
    std::vector<Vertex> grid = hillsAndSea(4);
    grid[5].position = glm::vec3(0.0f);
    // No index repeats, so no two pointers passed below share a position; 5, the vertex at the
    // centre, comes first and is in every brush but the empty one.
    const int32_t distinct[] = {5, 0, 13, 27, 8, 40, 33, 19, 2};
    // 4 and 8 fill whole groups, 9 leaves one entry over, and 0 passes empty arrays.
    for (size_t count = 0; count <= 9; ++count) {
        const std::vector<int32_t> indices(distinct, distinct + count);
        std::vector<float> weights;
        // Entry 2 wears its vertex down to the closest it may come to the centre.
        for (size_t k = 0; k < count; ++k) weights.push_back(k == 2 ? 60.0f : 0.01f * float(k + 1));
        std::vector<Vertex> reference = grid, fast = grid;
        const float expected = erodeUnderBrush(reference, indices, weights, 0.5f);
        std::vector<glm::vec3*> positions;
        for (const int32_t v : indices) positions.push_back(&fast[size_t(v)].position);
        const float total = fast::erodePositions(positions.data(), weights.data(), count, 0.5f, 0.0f);
        // Compares bits, since == would take 0.0 and -0.0 as equal.
        EXPECT_EQ(std::memcmp(&expected, &total, sizeof(float)), 0) << "count " << count;
        EXPECT_TRUE(sameBytes(reference, fast)) << "count " << count;
    }
}

} // namespace
