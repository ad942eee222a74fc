/*
 * Builds planets without a window and checks the cycle of generating and eroding. generate() fills
 * the vertices, indices and brushes from the parameters, and simulateBatch() then moves droplets
 * over them until the budget is spent. The order matters: before generate() there is nothing to
 * erode. The compute path is set outside the Planet objects, so the test that switches it puts the
 * fast one back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"
#include "planet/Planet.h"
#include "support/OutputCapture.h"

namespace {

class PlanetCycle : public testing::Test {
protected:
    OutputCapture mOutput;
};

TEST_F(PlanetCycle, GenerateFillsEveryArrayForTheDetail) {
    for (const ComputePath path : {ComputePath::Reference, ComputePath::Fast}) {
        setComputePath(path);
        for (int32_t n : {2, 7, 24}) {
            Planet planet;
            planet.meshDetail = n;
            planet.generate();
            // Six faces of n by n vertices; vertices on shared edges are repeated, so n = 7 gives
            // 294.
            EXPECT_EQ(planet.vertices.size(), size_t(6 * n * n));
            EXPECT_EQ(int64_t(planet.indices.size()), totalIndexCount(n));
            // The reference keeps a list per vertex; the fast path computes most brushes from one template.
            const size_t lists = path == ComputePath::Reference ? planet.vertices.size() : 0;
            EXPECT_EQ(planet.brushIndices.size(), lists);
            EXPECT_EQ(planet.brushWeights.size(), lists);
            for (int32_t i = 0; i < int32_t(planet.vertices.size()); ++i) {
                const Vertex& v = planet.vertices[size_t(i)];
                ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.normal.x));
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
                // Holds on both paths, so brushOf() must also answer where the lists are empty.
                ASSERT_FALSE(planet.brushOf(i).empty()) << "vertex " << i;
            }
            if (n >= 5) {
                // Index 2n + 2 is row 2, column 2 of the first face. At n = 5 that is the centre,
                // with a full 5 by 5 neighbourhood around it.
                EXPECT_EQ(planet.brushOf(2 * n + 2).size(), 25u) << "a vertex two steps from the edges";
            }
        }
    }
    setComputePath(ComputePath::Fast);
    EXPECT_EQ(mOutput.text(), "") << "generate prints nothing; update times it";
}

TEST_F(PlanetCycle, RegeneratingTheSameParametersGivesTheSamePlanetBitForBit) {
    Planet planet;
    planet.meshDetail = 16;
    planet.mountainHeight = 20.0f;
    planet.mountainRoughness = 1.5f;
    planet.generate();
    const std::vector<Vertex> first = planet.vertices;
    planet.generate();
    ASSERT_EQ(planet.vertices.size(), first.size());
    // Comparing bytes is stricter than comparing floats, where 0 and -0 are equal.
    EXPECT_EQ(std::memcmp(planet.vertices.data(), first.data(), first.size() * sizeof(Vertex)), 0);
}

TEST_F(PlanetCycle, BatchesCountDropletsAndStopAtTheBudget) {
    Planet planet;
    planet.meshDetail = 20;
    planet.dropletsPerBatch = 300;
    planet.maxErosionDroplets = 700; // three batches run: the last one only the 100 the budget leaves
    planet.generate();
    const std::vector<Vertex> fresh = planet.vertices;
    int batches = 0;
    while (planet.simulateBatch()) ++batches;
    // 300 + 300 + 100 droplets; the fourth call returns false.
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(planet.dropletsSimulated, 700);
    EXPECT_NE(std::memcmp(planet.vertices.data(), fresh.data(), fresh.size() * sizeof(Vertex)), 0)
        << "droplets changed the terrain";

    const std::vector<Vertex> spent = planet.vertices;
    EXPECT_FALSE(planet.simulateBatch());
    planet.erodeBatch(); // after the budget: no simulation, no normals, no upload (no GL here to upload to)
    EXPECT_EQ(planet.dropletsSimulated, 700);
    EXPECT_EQ(std::memcmp(planet.vertices.data(), spent.data(), spent.size() * sizeof(Vertex)), 0);
}

TEST_F(PlanetCycle, NoPlanetYetMeansNothingToErode) {
    Planet planet;
    // Without generate() there are no vertices, so the call must refuse and leave the count at 0.
    EXPECT_FALSE(planet.simulateBatch());
    EXPECT_EQ(planet.dropletsSimulated, 0);
}

} // namespace
