// Droplets run in parallel windows against the droplets one after another: the same terrain, the same
// random state after, and every moved vertex noted, whatever the number of threads. The terrains make
// every way a window can go happen: droplets that meet (run again in turn), droplets that draw a fresh
// direction (the window cut short), and droplets that stop at sea, at cube corners and by age.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "planet/Erosion.h"
#include "planet/WorkerCount.h"
#include "planet/fast/DropletReach.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/FastTerrain.h"
#include "planet/fast/Normals.h"
#include "planet/fast/ParallelDroplets.h"
#include "support/SameBytes.h"
#include "support/TestTerrain.h"

namespace {

struct Case {
    const char* name;
    int32_t n;
    float radius;
    int32_t lifetime;
    bool plateau;
    int32_t batch; // droplets a call
};

// Droplets run in parallel only where their reach is smaller than the planet: grids of a hundred and
// more, or short lives. Small grids with short lives make near droplets wait for each other often.
const Case kCases[] = {
    {"default settings, detail 150", 150, 3.0f, 30, false, 2000},
    {"short lives on a small grid", 60, 3.0f, 10, false, 1500},
    {"fresh directions on a plateau", 120, 3.0f, 20, true, 700},
    {"widest brush", 200, 8.0f, 20, false, 500},
    {"batches smaller than a stretch", 100, 2.0f, 15, true, 7},
    {"reach as big as the planet", 20, 3.0f, 30, false, 300},
};

TEST(ParallelDroplets, GiveTheSequentialTerrainWhateverTheThreadCount) {
    fast::ParallelCounts total;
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
            // The droplets after a fresh direction run, and are undone, however the threads go.
            ASSERT_TRUE(fast::prepareParallelDroplets(scratch, threads, fast::PastAShift::RunAndUndo));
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
            const fast::ParallelCounts counts = fast::parallelCounts(scratch);
            EXPECT_EQ(counts.droplets + counts.sequential, 4 * c.batch);
            total.shifted += counts.shifted;
            total.undone += counts.undone;
            total.sequential += counts.sequential;
            total.putOff += counts.putOff;
        }
    }
    // The cases reach every way a stretch can go. (Whether a droplet waits depends on the timing, so
    // the waits are not counted on here: without them the terrains differ.) On one core every droplet
    // runs one after another.
    if (usableCores() < 2) return;
    EXPECT_GT(total.shifted, 0);
    // On eight threads of a small grid nearly every droplet finds an earlier near one unfinished, and is
    // put off while a later one runs.
    EXPECT_GT(total.putOff, 0);
    EXPECT_GT(total.undone, 0);
    EXPECT_GT(total.sequential, 0);
}

TEST(ParallelDroplets, MatchTheReferencePath) {
    const int32_t n = 150;
    PlanetSettings settings;
    std::vector<Vertex> reference = terrain(n, true), parallel = reference;
    BrushIndices indices;
    BrushWeights weights;
    buildErosionBrush(reference, n, settings.erosionRadius, indices, weights);
    const fast::CompactBrush brush = fast::buildErosionBrush(n, settings.erosionRadius);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, parallel.size());
    fast::ParallelDroplets scratch;
    ASSERT_TRUE(fast::prepareParallelDroplets(scratch, 3));
    Random15 randomReference(5), randomParallel(5);
    simulateDroplets(reference, n, indices, weights, settings, randomReference, 3000);
    fast::simulateDropletsInParallel(parallel, n, brush, settings, randomParallel, 3000, moved, scratch);
    EXPECT_TRUE(sameBytes(reference, parallel));
    if (usableCores() > 1) {
        EXPECT_GT(fast::parallelCounts(scratch).droplets, 0) << "the droplets ran in parallel";
    }
}

// One scratch, its thread count changed between batches, as the planet keeps it.
TEST(ParallelDroplets, ScratchFollowsTheThreadCount) {
    const int32_t n = 120;
    PlanetSettings settings;
    const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
    std::vector<Vertex> sequential = terrain(n, false), parallel = sequential;
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, parallel.size());
    fast::ParallelDroplets scratch;
    Random15 a(2), b(2);
    for (unsigned threads : {2u, 3u, 1u, 2u}) {
        ASSERT_TRUE(fast::prepareParallelDroplets(scratch, threads));
        const fast::ParallelCounts before = fast::parallelCounts(scratch);
        fast::simulateDroplets(sequential, n, brush, settings, a, 1000, moved);
        fast::simulateDropletsInParallel(parallel, n, brush, settings, b, 1000, moved, scratch);
        EXPECT_TRUE(sameBytes(parallel, sequential)) << "threads " << threads;
        // Kept from one preparation to the next, and on one thread every droplet runs in turn.
        const fast::ParallelCounts after = fast::parallelCounts(scratch);
        EXPECT_EQ(after.droplets + after.sequential, before.droplets + before.sequential + 1000);
        if (threads == 1 || usableCores() < 2)
            EXPECT_EQ(after.sequential, before.sequential + 1000) << "one thread or core runs them in turn";
        else
            EXPECT_GT(after.droplets, before.droplets) << "threads " << threads << " ran some in parallel";
    }
}

} // namespace

namespace {

// A vertex a droplet read or wrote, and how many places the droplet had passed by then.
struct Touch {
    int32_t vertex;
    size_t places;
};

// The vertex array, noting every vertex a droplet reads or writes, and the places it announces before
// each step (FastTerrain's beforeStep) after its start.
struct TouchedPositions {
    int32_t n;
    std::span<Vertex> vertices;
    std::vector<Touch>& touched;
    std::vector<glm::vec3>& places; // on the unit sphere, its start first
    glm::vec3* at(int32_t v) const {
        touched.push_back({v, places.size()});
        return &vertices[size_t(v)].position;
    }
    void beforeStep(DropletPosition to) const { places.push_back(fast::dropletCentre(n, to)); }
    glm::vec3* forWrite(int32_t v) const { return at(v); }
    void forWriteMany(const int32_t* vs, size_t count, glm::vec3** out) const {
        for (size_t k = 0; k < count; ++k) out[k] = at(vs[k]);
    }
    void noteMoved(int32_t) const {}
    void noteSquare(int32_t) const {}
    [[noreturn]] void fail(DropletFault fault) const { throwFault(fault); }
};

// Droplets that run at once must touch different vertices: everything a droplet touches lies within
// dropletReach of its centre. A droplet that starts before an earlier one near it has finished waits
// before a step that comes near that one: so everything it touches also lies within dropletTouch of the
// place where it stands or the place it is told of last. Long lives, the widest brush, small and large
// grids, over the cube's edges and corners.
TEST(ParallelDroplets, EverythingADropletTouchesLiesWithinItsReach) {
    for (const auto& [n, radius, lifetime] : {std::tuple{30, 3.0f, 30}, std::tuple{150, 8.0f, 60},
                                              std::tuple{300, 3.0f, 30}, std::tuple{12, 1.0f, 5}}) {
        PlanetSettings settings;
        settings.erosionRadius = radius;
        settings.maxDropletLifetime = lifetime;
        settings.inertia = 0.3f; // turns easily: paths that wander
        std::vector<Vertex> vertices = terrain(n, false);
        const fast::CompactBrush brush = fast::buildErosionBrush(n, radius);
        const double reach = fast::dropletReach(n, lifetime, brush.reach);
        const double touch = fast::dropletTouch(n, brush.reach);
        std::vector<Touch> touched;
        std::vector<glm::vec3> places;
        TouchedPositions positions{n, vertices, touched, places};
        const fast::FastTerrain<TouchedPositions> t{n, brush, positions};
        Random15 random(3);
        double farthest = 0, farthestFromAPlace = 0;
        for (int droplet = 0; droplet < 3000; ++droplet) {
            const glm::vec3 centre = fast::dropletCentre(n, random);
            touched.clear();
            places.assign(1, centre);
            simulateDroplet(t, settings, random);
            for (const Touch& touch : touched) {
                const glm::vec3 at = glm::normalize(vertices[size_t(touch.vertex)].position);
                farthest = std::max(farthest, double(glm::distance(at, centre)));
                double fromAPlace = glm::distance(at, places[touch.places - 1]);
                if (touch.places >= 2)
                    fromAPlace = std::min(fromAPlace, double(glm::distance(at, places[touch.places - 2])));
                farthestFromAPlace = std::max(farthestFromAPlace, fromAPlace);
            }
        }
        SCOPED_TRACE("n " + std::to_string(n) + " radius " + std::to_string(radius) + " lifetime " +
                     std::to_string(lifetime));
        EXPECT_LE(farthest, reach);
        EXPECT_GT(farthest, 0.3 * reach) << "the bound is not loose by far";
        EXPECT_LE(farthestFromAPlace, touch);
        EXPECT_GT(farthestFromAPlace, 0.3 * touch) << "the bound is not loose by far";
    }
}

} // namespace
