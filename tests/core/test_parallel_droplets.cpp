// Droplets run in parallel windows against the droplets one after another: the same terrain, the same
// random state after, and every moved vertex noted, whatever the number of threads. The terrains make
// every way a window can go happen: droplets that meet (run again in turn), droplets that draw a fresh
// direction (the window cut short), and droplets that stop at sea, at cube corners and by age.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/Erosion.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/Normals.h"
#include "planet/fast/ParallelDroplets.h"

namespace {

// Hills, valleys under the sea (1.01) and, where `plateau`, a perfectly level tableland above it, on
// which a droplet finds no slope and draws a fresh direction.
std::vector<Vertex> terrain(int32_t n, bool plateau) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildVertices(vertices, indices, n);
    for (Vertex& v : vertices) {
        const glm::vec3 p = v.position;
        const float hills = 1.03f + 0.04f * std::sin(6.0f * p.x + 1.0f) * std::cos(5.0f * p.y) +
                            0.01f * std::sin(13.0f * p.z);
        setVertexHeight(vertices, v.index, plateau && p.y > 0.3f ? 1.05f : hills);
    }
    // Every copy of a border point with one position, as the planet keeps them.
    for (Vertex& v : vertices) v.position = vertices[size_t(canonicalCopy(v.index, n))].position;
    return vertices;
}

bool sameBytes(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)) == 0;
}

struct Case {
    const char* name;
    int32_t n;
    float radius;
    int32_t lifetime;
    bool plateau;
    int32_t batch; // droplets a call
};

// Small grids make droplets of one window meet often; radius 8 and long lives make wide footprints.
const Case kCases[] = {
    {"meeting on a small grid", 6, 3.0f, 30, false, 500},
    {"default brush, detail 40", 40, 3.0f, 30, false, 2000},
    {"fresh directions on a plateau", 24, 3.0f, 30, true, 700},
    {"widest brush, long lives", 30, 8.0f, 200, false, 300},
    {"batches smaller than a window", 20, 2.0f, 30, true, 7},
};

TEST(ParallelDroplets, GiveTheSequentialTerrainWhateverTheThreadCount) {
    int64_t ranAgain = 0, cutShort = 0;
    for (const Case& c : kCases) {
        PlanetSettings settings;
        settings.erosionRadius = c.radius;
        settings.maxDropletLifetime = c.lifetime;
        const fast::CompactBrush brush = fast::buildErosionBrush(c.n, c.radius);
        std::vector<Vertex> sequential = terrain(c.n, c.plateau);
        fast::MovedVertices sequentialMoved;
        fast::resetMovedVertices(sequentialMoved, sequential.size());
        Random15 sequentialRandom(11);
        for (int batch = 0; batch < 4; ++batch)
            fast::simulateDroplets(sequential, c.n, brush, settings, sequentialRandom, c.batch,
                                   sequentialMoved);

        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            std::vector<Vertex> parallel = terrain(c.n, c.plateau);
            fast::MovedVertices moved;
            fast::resetMovedVertices(moved, parallel.size());
            fast::ParallelDroplets scratch;
            ASSERT_TRUE(fast::prepareParallelDroplets(scratch, parallel.size(), threads));
            Random15 random(11);
            for (int batch = 0; batch < 4; ++batch) {
                const std::vector<Vertex> before = parallel;
                fast::simulateDropletsInParallel(parallel, c.n, brush, settings, random, c.batch, moved,
                                                 scratch);
                // Every vertex that moved is noted, for the normals.
                std::set<int32_t> noted;
                for (const VertexRange& r : fast::takeAffectedRanges(moved, c.n, 0))
                    for (int32_t v = r.first; v < r.end; ++v) noted.insert(v);
                for (int32_t v = 0; v < int32_t(parallel.size()); ++v)
                    if (std::memcmp(&before[size_t(v)], &parallel[size_t(v)], sizeof(Vertex)) != 0) {
                        ASSERT_TRUE(noted.count(v)) << "vertex " << v << " moved unnoted";
                    }
            }
            EXPECT_TRUE(sameBytes(parallel, sequential));
            EXPECT_TRUE(random == sequentialRandom) << "the same draws were taken";
            EXPECT_EQ(scratch.counts.droplets, 4 * c.batch);
            ranAgain += scratch.counts.runAgain;
            cutShort += scratch.counts.cutShort;
        }
    }
    // The cases reach the two ways a droplet is not taken as it ran aside.
    EXPECT_GT(ranAgain, 0);
    EXPECT_GT(cutShort, 0);
}

TEST(ParallelDroplets, MatchTheReferencePath) {
    const int32_t n = 30;
    PlanetSettings settings;
    std::vector<Vertex> reference = terrain(n, true), parallel = reference;
    BrushIndices indices;
    BrushWeights weights;
    buildErosionBrush(reference, n, settings.erosionRadius, indices, weights);
    const fast::CompactBrush brush = fast::buildErosionBrush(n, settings.erosionRadius);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, parallel.size());
    fast::ParallelDroplets scratch;
    ASSERT_TRUE(fast::prepareParallelDroplets(scratch, parallel.size(), 3));
    Random15 randomReference(5), randomParallel(5);
    simulateDroplets(reference, n, indices, weights, settings, randomReference, 3000);
    fast::simulateDropletsInParallel(parallel, n, brush, settings, randomParallel, 3000, moved, scratch);
    EXPECT_TRUE(sameBytes(reference, parallel));
}

// The scratch follows the grid and the thread count it is prepared for, and a window's marks survive
// their number wrapping round (every 255 windows).
TEST(ParallelDroplets, ScratchFollowsTheGridAndTheThreads) {
    PlanetSettings settings;
    fast::ParallelDroplets scratch;
    for (const auto& [n, threads] : {std::pair{12, 2u}, std::pair{20, 3u}, std::pair{12, 1u}}) {
        std::vector<Vertex> sequential = terrain(n, false), parallel = sequential;
        const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
        fast::MovedVertices moved;
        fast::resetMovedVertices(moved, parallel.size());
        ASSERT_TRUE(fast::prepareParallelDroplets(scratch, parallel.size(), threads));
        EXPECT_EQ(scratch.pool->size(), threads);
        Random15 a(2), b(2);
        const int32_t count = 300 * fast::windowSize(threads); // several turns of the window numbers
        fast::simulateDroplets(sequential, n, brush, settings, a, count, moved);
        fast::simulateDropletsInParallel(parallel, n, brush, settings, b, count, moved, scratch);
        EXPECT_TRUE(sameBytes(parallel, sequential)) << "n " << n << " threads " << threads;
    }
}

} // namespace
