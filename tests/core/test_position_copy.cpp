// The fast droplets on the copy of the positions (PositionCopy.h) against the droplets on the vertices,
// bit for bit, and the copy kept in step with the vertices by the planet.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planet/ComputePath.h"
#include "planet/Normals.h"
#include "planet/PlanetModel.h"
#include "planet/WorkerCount.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/Normals.h"
#include "planet/fast/PositionCopy.h"
#include "support/SameBytes.h"
#include "support/TestTerrain.h"

namespace {

// Batches on the copy, the marked positions written back only after every second one, against the same
// batches on the vertices: the same vertices, draws and maps, and the copy equal to the vertices again.
TEST(PositionCopy, DropletsOnTheCopyGiveTheVerticesOfDropletsOnTheVertices) {
    for (float radius : {3.0f, 1.5f, 5.0f})
        for (int32_t n : {5, 12, 40})
            for (bool plateau : {false, true}) {
                PlanetSettings settings;
                settings.erosionRadius = radius;
                std::vector<Vertex> direct = terrain(n, plateau), copied = direct;
                fast::PositionCopy copy;
                fast::copyPositions(copied, copy);
                const fast::CompactBrush brush = fast::buildErosionBrush(n, radius);
                fast::MovedVertices movedDirect, movedCopied;
                fast::resetMovedVertices(movedDirect, direct.size());
                fast::resetMovedVertices(movedCopied, copied.size());
                ErosionMaps mapsDirect{std::vector<float>(direct.size()), std::vector<float>(direct.size())};
                ErosionMaps mapsCopied = mapsDirect;

                Random15 randomDirect(11), randomCopied(11);
                for (int batch = 0; batch < 6; ++batch) {
                    fast::simulateDroplets(direct, n, brush, settings, randomDirect, 300, movedDirect,
                                           &mapsDirect);
                    fast::simulateDroplets(copied, copy, n, brush, settings, randomCopied, 300, movedCopied,
                                           &mapsCopied);
                    if (batch % 2 == 1) fast::writeBackMarked(copy, copied);
                }
                const std::string where = "radius " + std::to_string(radius) + " n " + std::to_string(n);
                EXPECT_TRUE(sameBytes(direct, copied)) << where;
                EXPECT_TRUE(fast::positionsInStep(copied, copy)) << where;
                EXPECT_TRUE(sameBytes(mapsDirect.flow, mapsCopied.flow)) << where;
                EXPECT_TRUE(sameBytes(mapsDirect.deposit, mapsCopied.deposit)) << where;
                EXPECT_EQ(randomDirect.next(), randomCopied.next()) << where;
            }
}

// On one thread the planet's droplets run on its copy: batches, runs of batches, a restart, and batches on
// two threads between them give the reference path's terrain, and leave the copy equal to the vertices.
TEST(PositionCopy, PlanetOnOneThreadKeepsItsCopyInStep) {
    const unsigned threadsBefore = workerCount();
    PlanetModel reference(ComputePath::Reference), fast(ComputePath::Fast);
    for (PlanetModel* planet : {&reference, &fast}) {
        planet->settings.meshDetail = 40;
        planet->settings.dropletsPerBatch = 700;
        planet->generate();
    }
    auto bothErode = [&](unsigned threads, int batches, bool asOneRun) {
        setWorkerCount(threads);
        for (int b = 0; b < batches; ++b) ASSERT_TRUE(reference.simulateBatch());
        if (asOneRun) {
            // Cut to the reference's count by the budget: a run of batches stops where it is spent.
            fast.settings.maxErosionDroplets = reference.dropletsSimulated;
            ASSERT_TRUE(fast.simulateBatchesFor(1e9));
            fast.settings.maxErosionDroplets = reference.settings.maxErosionDroplets;
        } else
            for (int b = 0; b < batches; ++b) ASSERT_TRUE(fast.simulateBatch());
        ASSERT_EQ(fast.dropletsSimulated, reference.dropletsSimulated);
        EXPECT_TRUE(sameBytes(reference.vertices, fast.vertices)) << "after " << fast.dropletsSimulated;
    };
    bothErode(1, 3, false);
    EXPECT_TRUE(fast.positionCopyInStep);
    EXPECT_TRUE(fast::positionsInStep(fast.vertices, fast.positionCopy));
    bothErode(1, 4, true);
    EXPECT_TRUE(fast::positionsInStep(fast.vertices, fast.positionCopy));
    bothErode(2, 2, false);
    bothErode(1, 2, false);
    EXPECT_TRUE(fast::positionsInStep(fast.vertices, fast.positionCopy));

    ASSERT_TRUE(reference.restartErosion());
    ASSERT_TRUE(fast.restartErosion());
    bothErode(1, 3, true);
    EXPECT_TRUE(fast::positionsInStep(fast.vertices, fast.positionCopy));
    setWorkerCount(threadsBefore);
}

bool allClear(const fast::PositionCopy& copy) {
    return std::all_of(copy.marked.begin(), copy.marked.end(), [](uint64_t word) { return word == 0; });
}

// The normals of what droplets on the copy moved, read from the copy while the vertices lag behind it,
// against writing the moves back first and reading the vertices: the same positions and normals, every
// mark cleared. Brushes on face borders and cube corners (small N, a wide radius) and a plateau, where
// droplets draw fresh directions, included.
TEST(PositionCopy, NormalsFromTheCopyGiveTheNormalsOfTheWrittenBackVertices) {
    struct Case {
        int32_t n;
        float radius;
        bool plateau;
        int32_t droplets;
    };
    const Case cases[] = {
        {5, 3.0f, false, 200}, {12, 5.0f, true, 400}, {40, 3.0f, false, 1500}, {40, 1.5f, true, 300}};
    for (const Case& c : cases) {
        const std::string where = "n " + std::to_string(c.n) + " radius " + std::to_string(c.radius);
        PlanetSettings settings;
        settings.erosionRadius = c.radius;
        std::vector<Vertex> lagging = terrain(c.n, c.plateau);
        fast::computeNormals(lagging, c.n);
        fast::PositionCopy copy;
        fast::copyPositions(lagging, copy);
        const fast::CompactBrush brush = fast::buildErosionBrush(c.n, c.radius);
        fast::MovedVertices moved;
        fast::resetMovedVertices(moved, lagging.size());
        Random15 random(5);
        ASSERT_FALSE(fast::simulateDroplets(lagging, copy, c.n, brush, settings, random, c.droplets, moved));
        ASSERT_FALSE(fast::positionsInStep(lagging, copy)) << where << ": the droplets moved nothing";
        const std::vector<VertexRange> ranges = fast::takeAffectedRanges(moved, c.n, 4);

        std::vector<Vertex> writtenBack = lagging;
        fast::PositionCopy sameCopy = copy;
        fast::writeBackMarked(sameCopy, writtenBack);
        fast::recomputeNormals(writtenBack, c.n, ranges);

        fast::recomputeNormalsFromCopy(lagging, copy, c.n, ranges);
        EXPECT_TRUE(sameBytes(writtenBack, lagging)) << where;
        EXPECT_TRUE(fast::positionsInStep(lagging, copy)) << where;
        EXPECT_TRUE(allClear(copy)) << where;
    }
}

// The window's frames on one thread (droplets on the copy, the normals from it) against the reference
// path's: the same vertices, normals included, after every frame, and every vertex whose bytes a frame
// changed inside the runs it hands to the upload.
TEST(PositionCopy, FramesOnOneThreadGiveTheReferencePlanetAndItsChangedRuns) {
    struct Case {
        int32_t detail;
        float radius;
        int32_t dropletsPerBatch;
        double seconds; // erodeArraysFor's: 0 is one batch a frame
    };
    const Case cases[] = {{24, 3.0f, 500, 0.0}, {40, 5.0f, 2000, 0.0}, {33, 2.0f, 300, 1e-3}};
    const unsigned threadsBefore = workerCount();
    setWorkerCount(1);
    for (const Case& c : cases) {
        PlanetModel reference(ComputePath::Reference), fast(ComputePath::Fast);
        for (PlanetModel* planet : {&reference, &fast}) {
            planet->settings.meshDetail = c.detail;
            planet->settings.erosionRadius = c.radius;
            planet->settings.dropletsPerBatch = c.dropletsPerBatch;
            planet->generate();
        }
        std::vector<VertexRange> changed, ignored;
        for (int frame = 0; frame < 4; ++frame) {
            const std::string where =
                "detail " + std::to_string(c.detail) + " frame " + std::to_string(frame);
            const std::vector<Vertex> before = fast.vertices;
            ASSERT_TRUE(fast.erodeArraysFor(c.seconds, changed)) << where;
            // As many droplets on the reference: its batches stop where the budget is spent.
            reference.settings.maxErosionDroplets = fast.dropletsSimulated;
            while (reference.erodeArrays(ignored)) {
            }
            ASSERT_EQ(reference.dropletsSimulated, fast.dropletsSimulated) << where;
            EXPECT_TRUE(sameBytes(reference.vertices, fast.vertices)) << where;
            EXPECT_TRUE(fast::positionsInStep(fast.vertices, fast.positionCopy)) << where;
            auto uploaded = [&](size_t v) {
                return std::any_of(changed.begin(), changed.end(), [&](const VertexRange& r) {
                    return int32_t(v) >= r.first && int32_t(v) < r.end;
                });
            };
            size_t missed = 0;
            for (size_t v = 0; v < before.size(); ++v)
                if (std::memcmp(&before[v], &fast.vertices[v], sizeof(Vertex)) != 0 && !uploaded(v)) ++missed;
            EXPECT_EQ(missed, 0u) << where << ": changed vertices outside the runs uploaded";
        }
    }
    setWorkerCount(threadsBefore);
}

} // namespace
