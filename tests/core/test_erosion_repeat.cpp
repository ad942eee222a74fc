// A planet is a function of its settings alone: the droplets start from the seed at every generation and
// every restart, whatever ran before; where the batches end changes nothing; a restart puts the uneroded
// terrain back; on both compute paths.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planet/ComputePath.h"
#include "planet/PlanetModel.h"
#include "support/OutputCapture.h"
#include "support/SameBytes.h"

namespace {

// Quiet while it lives, and back on the fast path when it goes.
class ErosionRepeat : public testing::TestWithParam<ComputePath> {
protected:
    void SetUp() override { setComputePath(GetParam()); }
    void TearDown() override { setComputePath(ComputePath::Fast); }

    static void configure(PlanetModel& planet) {
        planet.meshDetail = 24;
        planet.dropletsPerBatch = 500;
        planet.maxErosionDroplets = 3000;
    }

    // A planet of these settings made in a fresh program: generated, then eroded to its budget.
    static std::vector<Vertex> freshlyEroded(void (*change)(PlanetModel&)) {
        PlanetModel planet;
        configure(planet);
        change(planet);
        planet.generate();
        while (planet.simulateBatch()) {
        }
        planet.computeNormals();
        return planet.vertices;
    }

    static void erodeToBudget(PlanetModel& planet) {
        std::vector<VertexRange> changed;
        while (planet.erodeArrays(changed)) {
        }
    }

private:
    OutputCapture mOutput;
};

TEST_P(ErosionRepeat, TheSameSettingsGiveTheSameBytesWhateverRanBefore) {
    PlanetModel planet;
    configure(planet);
    planet.noiseOffset = {40.0f, -7.0f, 3.0f}; // another planet first, eroded part of the way
    planet.generate();
    std::vector<VertexRange> changed;
    for (int b = 0; b < 3; ++b) ASSERT_TRUE(planet.erodeArrays(changed));

    planet.noiseOffset = {0.0f, 0.0f, 0.0f}; // then back to the defaults, as Load Preset would
    planet.generate();
    erodeToBudget(planet);
    EXPECT_TRUE(sameBytes(planet.vertices, freshlyEroded([](PlanetModel&) {})));
}

TEST_P(ErosionRepeat, RestartingPutsTheUnerodedTerrainBackAndRainsTheSameDroplets) {
    PlanetModel planet;
    configure(planet);
    planet.generate();
    const std::vector<Vertex> uneroded = planet.vertices;
    erodeToBudget(planet);
    const std::vector<Vertex> eroded = planet.vertices;
    ASSERT_FALSE(sameBytes(eroded, uneroded));

    planet.restartErosion();
    EXPECT_EQ(planet.dropletsSimulated, 0);
    EXPECT_TRUE(sameBytes(planet.vertices, uneroded)) << "positions and normals as generated";
    erodeToBudget(planet);
    EXPECT_TRUE(sameBytes(planet.vertices, eroded));
}

TEST_P(ErosionRepeat, ARestartWithOtherErosionSettingsErodesAsAFreshPlanetOfThem) {
    struct Case {
        const char* name;
        void (*change)(PlanetModel&);
    };
    const Case cases[] = {
        {"seed", [](PlanetModel& p) { p.seed = 987654; }},
        {"brush radius (the brush is rebuilt)", [](PlanetModel& p) { p.erosionRadius = 5.5f; }},
        {"every rule at once",
         [](PlanetModel& p) {
             p.maxDropletLifetime = 60;
             p.inertia = 0.5f;
             p.sedimentCapacityFactor = 12.0f;
             p.minSedimentCapacity = 0.05f;
             p.erodeSpeed = 0.4f;
             p.depositSpeed = 0.3f;
             p.evaporateSpeed = 0.05f;
             p.gravity = 10.0f;
             p.initialSpeed = 2.0f;
             p.initialWater = 3.0f;
         }},
    };
    const std::vector<Vertex> defaults = freshlyEroded([](PlanetModel&) {});
    for (const Case& c : cases) {
        PlanetModel planet;
        configure(planet);
        planet.generate();
        erodeToBudget(planet);
        c.change(planet);
        planet.restartErosion();
        erodeToBudget(planet);
        const std::vector<Vertex> expected = freshlyEroded(c.change);
        EXPECT_TRUE(sameBytes(planet.vertices, expected)) << c.name;
        EXPECT_FALSE(sameBytes(planet.vertices, defaults)) << c.name << " changed nothing";
    }
}

TEST_P(ErosionRepeat, WhereTheBatchesEndChangesNothing) {
    const std::vector<Vertex> expected = freshlyEroded([](PlanetModel&) {}); // six batches of 500
    struct Case {
        const char* name;
        int32_t perBatch;
        double seconds; // erodeArraysFor's
    };
    const Case cases[] = {
        {"batches of 7, the last cut to the budget", 7, 0.0},
        {"one batch of the whole budget", 3000, 0.0},
        {"a batch bigger than the budget", 1000000, 0.0},
        {"finishing: batches of 500 for as long as it takes", 500, 1e9},
    };
    for (const Case& c : cases) {
        PlanetModel planet;
        configure(planet);
        planet.dropletsPerBatch = c.perBatch;
        planet.generate();
        std::vector<VertexRange> changed;
        while (planet.erodeArraysFor(c.seconds, changed)) {
        }
        EXPECT_EQ(planet.dropletsSimulated, planet.maxErosionDroplets) << c.name;
        EXPECT_TRUE(sameBytes(planet.vertices, expected)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ErosionRepeat, testing::Values(ComputePath::Reference, ComputePath::Fast),
                         [](const testing::TestParamInfo<ComputePath>& info) {
                             return std::string(info.param == ComputePath::Fast ? "Fast" : "Reference");
                         });

} // namespace
