/*
 * Runs a whole planet through its life: generate, erode batch by batch, stop at the droplet budget
 * or at a fault, generate again. Erosion needs a generate first, and simulateBatch answers false
 * when it has nothing to run, so the tests read that answer together with the droplet count, the
 * fault and the vertex bytes. Terrain is compared by memcmp against copies taken between the
 * steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <variant>

#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"
#include "planet/PlanetModel.h"
#include "planet/WorkerCount.h"
#include "support/OutputCapture.h"

namespace {

// GoogleTest builds a new fixture for each test, so text read from the capture at the end of a
// test belongs to that test alone.
class PlanetCycle : public testing::Test {
protected:
    OutputCapture mOutput;
};

TEST_F(PlanetCycle, GenerateFillsEveryArrayForTheDetail) {
    for (const ComputePath path : {ComputePath::Reference, ComputePath::Fast}) {
        for (int32_t n : {2, 7, 24}) {
            PlanetModel planet(path);
            planet.settings.meshDetail = n;
            planet.generate();
            // Six faces of n by n vertices: n = 7 gives 294.
            EXPECT_EQ(planet.vertices.size(), size_t(6 * n * n));
            EXPECT_EQ(int64_t(planet.indices.size()), totalIndexCount(n));
            // The reference keeps a list per vertex; the fast path computes most brushes from one template.
            if (const ReferenceBrush* lists = std::get_if<ReferenceBrush>(&planet.brush)) {
                EXPECT_EQ(lists->indices.size(), planet.vertices.size());
                EXPECT_EQ(lists->weights.size(), planet.vertices.size());
            } else {
                EXPECT_EQ(path, ComputePath::Fast);
            }
            for (int32_t i = 0; i < int32_t(planet.vertices.size()); ++i) {
                const Vertex& v = planet.vertices[size_t(i)];
                ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.normal.x));
                // A NaN in any component makes the length NaN, which fails this check too, so y
                // and z of the normal are covered.
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
                ASSERT_FALSE(planet.brushOf(i).empty()) << "vertex " << i;
            }
            // Index 2n + 2 is row 2, column 2 of a face stored row by row: 16 for n = 7. Two free
            // steps on every side need n of at least 5, and the 5 by 5 block around the vertex
            // makes the 25.
            if (n >= 5) {
                EXPECT_EQ(planet.brushOf(2 * n + 2).size(), 25u) << "a vertex two steps from the edges";
            }
        }
    }
    EXPECT_EQ(mOutput.text(), "") << "generate prints nothing; the window times it";
}

TEST_F(PlanetCycle, RegeneratingTheSameParametersGivesTheSamePlanetBitForBit) {
    PlanetModel planet(ComputePath::Fast);
    planet.settings.meshDetail = 16;
    planet.settings.mountainHeight = 20.0f;
    planet.settings.mountainRoughness = 1.5f;
    planet.generate();
    const std::vector<Vertex> first = planet.vertices;
    planet.generate();
    // The sizes must agree before memcmp, which would otherwise read past the shorter array.
    ASSERT_EQ(planet.vertices.size(), first.size());
    EXPECT_EQ(std::memcmp(planet.vertices.data(), first.data(), first.size() * sizeof(Vertex)), 0);
}

TEST_F(PlanetCycle, BatchesCountDropletsAndStopAtTheBudget) {
    PlanetModel planet(ComputePath::Fast);
    planet.settings.meshDetail = 20;
    planet.settings.dropletsPerBatch = 300;
    planet.settings.maxErosionDroplets =
        700; // three batches run: the last one only the 100 the budget leaves
    planet.generate();
    const std::vector<Vertex> fresh = planet.vertices;
    // The shortened batch still answers true, 300 + 300 + 100, and the fourth call ends the loop.
    int batches = 0;
    while (planet.simulateBatch()) ++batches;
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(planet.dropletsSimulated, 700);
    EXPECT_NE(std::memcmp(planet.vertices.data(), fresh.data(), fresh.size() * sizeof(Vertex)), 0)
        << "droplets changed the terrain";

    const std::vector<Vertex> spent = planet.vertices;
    EXPECT_FALSE(planet.simulateBatch());
    std::vector<VertexRange> changed;
    EXPECT_FALSE(planet.erodeArrays(changed)) << "after the budget: no simulation, no normals";
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(planet.dropletsSimulated, 700);
    EXPECT_EQ(std::memcmp(planet.vertices.data(), spent.data(), spent.size() * sizeof(Vertex)), 0);
}

// Heights that are not numbers end the erosion with a fault the caller reports, on every path and on any
// number of threads, and the next generate starts afresh.
TEST_F(PlanetCycle, BrokenHeightsEndTheErosionWithAFault) {
    struct Case {
        ComputePath path;
        unsigned threads;
    };
    for (const Case c :
         {Case{ComputePath::Reference, 1}, Case{ComputePath::Fast, 1}, Case{ComputePath::Fast, 3}}) {
        // The worker count outlives the planet, so it is set for each case and put back to 0 after
        // the loop.
        setWorkerCount(c.threads);
        PlanetModel planet(c.path);
        planet.settings.meshDetail = 150; // large enough for droplets side by side on three threads
        planet.generate();
        // One coordinate is enough: any length taken from the position is then NaN.
        for (Vertex& v : planet.vertices) v.position.y = std::numeric_limits<float>::quiet_NaN();
        planet.simulateBatch();
        ASSERT_TRUE(planet.fault.has_value()) << c.threads << " threads";
        EXPECT_EQ(*planet.fault, DropletFault::BrokenHeights);
        // The fault stays set between calls, and generate is what clears it and makes the heights
        // usable again.
        EXPECT_FALSE(planet.simulateBatch()) << "no droplet runs on a terrain that cannot be trusted";
        planet.generate();
        EXPECT_FALSE(planet.fault.has_value());
        EXPECT_TRUE(planet.simulateBatch());
    }
    setWorkerCount(0);
    EXPECT_EQ(mOutput.text(), "") << "the model says nothing; its caller does";
}

TEST_F(PlanetCycle, NoPlanetYetMeansNothingToErode) {
    PlanetModel planet(ComputePath::Fast);
    EXPECT_FALSE(planet.simulateBatch());
    EXPECT_EQ(planet.dropletsSimulated, 0);
}

} // namespace
