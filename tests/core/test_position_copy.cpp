// The fast droplets on the copy of the positions (PositionCopy.h) against the droplets on the vertices,
// bit for bit, and the copy kept in step with the vertices by the planet.
#include <vector>

#include <gtest/gtest.h>

#include "planet/ComputePath.h"
#include "planet/PlanetModel.h"
#include "planet/WorkerCount.h"
#include "planet/fast/Erosion.h"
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

} // namespace
