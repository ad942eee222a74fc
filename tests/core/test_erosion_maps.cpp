// Erosion maps recorded while the droplets run: the terrain is the same with and without them, every
// path and thread count records the same maps bit for bit, and the wear they give is what the brushes
// took.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planet/Erosion.h"
#include "planet/ErosionMaps.h"
#include "planet/WorkerCount.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/FastTerrain.h"
#include "planet/fast/ParallelDroplets.h"
#include "support/SameBytes.h"
#include "support/TestTerrain.h"

namespace {

ErosionMaps emptyMaps(size_t vertexCount) {
    return {std::vector<float>(vertexCount, 0.0f), std::vector<float>(vertexCount, 0.0f)};
}

struct Eroded {
    std::vector<Vertex> vertices;
    ErosionMaps maps;
};

constexpr int kBatches = 3;

// `threads` 0: the reference path; 1: the fast path one droplet after another; more: in parallel, the
// droplets past a fresh direction run and undone whatever the timing.
Eroded erode(int32_t n, bool plateau, const PlanetSettings& settings, int32_t batch, unsigned threads,
             bool record) {
    Eroded run{terrain(n, plateau), {}};
    if (record) run.maps = emptyMaps(run.vertices.size());
    ErosionMaps* maps = record ? &run.maps : nullptr;
    Random15 random(17);
    if (threads == 0) {
        BrushIndices indices;
        BrushWeights weights;
        buildErosionBrush(run.vertices, n, settings.erosionRadius, indices, weights);
        for (int b = 0; b < kBatches; ++b)
            simulateDroplets(run.vertices, n, indices, weights, settings, random, batch, maps);
        return run;
    }
    const fast::CompactBrush brush = fast::buildErosionBrush(n, settings.erosionRadius);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, run.vertices.size());
    fast::ParallelDroplets scratch;
    if (threads > 1) {
        EXPECT_TRUE(fast::prepareParallelDroplets(scratch, threads, fast::PastAShift::RunAndUndo));
    }
    for (int b = 0; b < kBatches; ++b) {
        if (threads == 1)
            fast::simulateDroplets(run.vertices, n, brush, settings, random, batch, moved, maps);
        else
            fast::simulateDropletsInParallel(run.vertices, n, brush, settings, random, batch, moved, scratch,
                                             maps);
    }
    if (threads > 1 && usableCores() > 1) {
        EXPECT_GT(fast::parallelCounts(scratch).droplets, 0) << "some droplets ran in parallel";
    }
    return run;
}

struct Case {
    const char* name;
    int32_t n;
    bool plateau;
    int32_t batch;
};

// Planets large enough for droplets to run side by side; the plateau makes droplets draw fresh
// directions, so that stretches are cut short and droplets undone.
const Case kCases[] = {
    {"hills, detail 150", 150, false, 2000},
    {"plateau, detail 120", 120, true, 900},
    {"small batches, detail 100", 100, true, 37},
};

TEST(ErosionMaps, RecordingChangesNoHeightAndEveryPathRecordsTheSame) {
    PlanetSettings settings;
    settings.maxDropletLifetime = 20; // droplets that run side by side at these details
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Eroded unrecorded = erode(c.n, c.plateau, settings, c.batch, 1, false);
        const Eroded reference = erode(c.n, c.plateau, settings, c.batch, 0, true);
        EXPECT_TRUE(sameBytes(reference.vertices, unrecorded.vertices));
        EXPECT_EQ(reference.maps.droplets, 0) << "the planet counts the droplets, not the paths";
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            const Eroded fast = erode(c.n, c.plateau, settings, c.batch, threads, true);
            EXPECT_TRUE(sameBytes(fast.vertices, unrecorded.vertices));
            EXPECT_TRUE(sameBytes(fast.maps.flow, reference.maps.flow));
            EXPECT_TRUE(sameBytes(fast.maps.deposit, reference.maps.deposit));
        }
    }
}

// The vertex array; the heights a brush wears are noted before and measured after, as the wear each
// vertex took.
struct WearMeasured {
    std::span<Vertex> vertices;
    std::vector<float>& wear;
    mutable std::vector<std::pair<int32_t, float>> worn; // the brush being worn: vertex, height before

    glm::vec3* at(int32_t v) const {
        settle();
        return &vertices[size_t(v)].position;
    }
    glm::vec3* forWrite(int32_t v) const { return at(v); }
    void forWriteMany(const int32_t* vs, size_t count, glm::vec3** out) const {
        settle();
        for (size_t k = 0; k < count; ++k) {
            out[k] = &vertices[size_t(vs[k])].position;
            worn.emplace_back(vs[k], glm::length(*out[k]));
        }
    }
    void settle() const {
        for (const auto& [v, before] : worn)
            wear[size_t(v)] += before - glm::length(vertices[size_t(v)].position);
        worn.clear();
    }
    void noteMoved(int32_t) const {}
    void noteSquare(int32_t) const {}
    [[noreturn]] void fail(DropletFault fault) const { throwFault(fault); }
};

TEST(ErosionMaps, WearIsWhatTheBrushesTook) {
    for (const auto& [n, radius] : {std::pair{40, 3.0f}, std::pair{90, 5.0f}}) {
        SCOPED_TRACE("n " + std::to_string(n));
        PlanetSettings settings;
        settings.erosionRadius = radius;
        std::vector<Vertex> vertices = terrain(n, true);
        std::vector<glm::vec3> uneroded;
        for (const Vertex& v : vertices) uneroded.push_back(v.position);
        ErosionMaps maps = emptyMaps(vertices.size());
        std::vector<float> measured(vertices.size(), 0.0f);
        WearMeasured positions{vertices, measured, {}};
        const fast::CompactBrush brush = fast::buildErosionBrush(n, radius);
        const fast::FastTerrain<WearMeasured> t{n, brush, positions};
        Random15 random(4);
        for (int droplet = 0; droplet < 20000; ++droplet)
            simulateDroplet(t, settings, random, RecordInMaps{maps});
        positions.settle();

        // The brush wears one copy of a border point; the maps carry the point's sum on every copy.
        ErosionMaps measuredMaps{measured, measured};
        const PointMaps point = pointMaps(maps, uneroded, vertices, n);
        const std::vector<float> exact = pointMaps(measuredMaps, uneroded, vertices, n).flow;
        float most = 0.0f, farthest = 0.0f;
        for (size_t v = 0; v < vertices.size(); ++v) {
            most = std::max(most, exact[v]);
            farthest = std::max(farthest, std::fabs(point.wear[v] - exact[v]));
        }
        EXPECT_GT(most, 1e-3f) << "the droplets wore the ground";
        // Heights near 1 carry about 1e-7; a vertex worn and raised a few hundred times drifts by 1e-6.
        EXPECT_LT(farthest, 1e-3f * most) << "no more than rounding apart";
    }
}

TEST(ErosionMaps, EveryCopyOfAPointCarriesItsSums) {
    const int32_t n = 30;
    PlanetSettings settings;
    std::vector<Vertex> vertices = terrain(n, false);
    std::vector<glm::vec3> uneroded;
    for (const Vertex& v : vertices) uneroded.push_back(v.position);
    ErosionMaps maps = emptyMaps(vertices.size());
    const fast::CompactBrush brush = fast::buildErosionBrush(n, settings.erosionRadius);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, vertices.size());
    Random15 random(9);
    fast::simulateDroplets(vertices, n, brush, settings, random, 30000, moved, &maps);
    const PointMaps point = pointMaps(maps, uneroded, vertices, n);
    int borderPointsReached = 0;
    forEachBorderVertex(n, [&](int32_t v) {
        const PointCopies copies = copiesOfPoint(v, n);
        float flow = 0.0f;
        for (int32_t k = 0; k < copies.count; ++k) flow += maps.flow[size_t(copies.vertices[k])];
        EXPECT_EQ(point.flow[size_t(v)], flow) << "vertex " << v;
        borderPointsReached += flow > 0.0f;
        for (int32_t k = 0; k < copies.count; ++k) {
            const size_t copy = size_t(copies.vertices[k]);
            EXPECT_EQ(point.deposit[copy], point.deposit[size_t(v)]);
            EXPECT_EQ(point.wear[copy], point.wear[size_t(v)]);
        }
    });
    EXPECT_GT(borderPointsReached, 0);
}

} // namespace
