// A planet is a function of its settings alone: the droplets start from the seed at every generation and
// every restart, whatever ran before; where the batches end changes nothing; a restart puts the uneroded
// terrain back; on both compute paths.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planet/ComputePath.h"
#include "planet/PlanetModel.h"
#include "support/SameBytes.h"

namespace {

// Each test runs once per compute path, and GetParam() gives that path to both planets of a
// comparison, so a used planet is held against a fresh one on the same path.
class ErosionRepeat : public testing::TestWithParam<ComputePath> {
protected:
    // The budget is 3000 / 500 = six batches, enough to stop part of the way or to cut the batches
    // differently.
    static void configure(PlanetModel& planet) {
        planet.settings.meshDetail = 24;
        planet.settings.dropletsPerBatch = 500;
        planet.settings.maxErosionDroplets = 3000;
    }

    // A planet of these settings made in a fresh program: generated, then eroded to its budget.
    std::vector<Vertex> freshlyEroded(void (*change)(PlanetModel&)) {
        PlanetModel planet(GetParam());
        configure(planet);
        change(planet);
        planet.generate();
        // The call does the work and returns false once the budget is spent, so the body stays
        // empty.
        while (planet.simulateBatch()) {
        }
        // The comparisons cover the normals too, so they have to match the final terrain before
        // the vertices are copied out.
        planet.computeNormals();
        return planet.vertices;
    }

    static void erodeToBudget(PlanetModel& planet) {
        std::vector<VertexRange> changed;
        while (planet.erodeArrays(changed)) {
        }
    }
};

TEST_P(ErosionRepeat, TheSameSettingsGiveTheSameBytesWhateverRanBefore) {
    PlanetModel planet(GetParam());
    configure(planet);
    planet.settings.noiseOffset = {40.0f, -7.0f, 3.0f}; // another planet first, eroded part of the way
    planet.generate();
    std::vector<VertexRange> changed;
    // Three batches are 1500 of the 3000 droplets, so the terrain and the random sequence are both
    // midway when the settings change; a generate() that kept either would fail the comparison
    // below.
    for (int b = 0; b < 3; ++b) ASSERT_TRUE(planet.erodeArrays(changed));

    planet.settings.noiseOffset = {0.0f, 0.0f, 0.0f}; // then back to the defaults, as Load Preset would
    planet.generate();
    erodeToBudget(planet);
    // This planet eroded through erodeArrays and the fresh one through simulateBatch, so the check
    // also holds those two routes to the same bytes.
    EXPECT_TRUE(sameBytes(planet.vertices, freshlyEroded([](PlanetModel&) {})));
}

TEST_P(ErosionRepeat, RestartingPutsTheUnerodedTerrainBackAndRainsTheSameDroplets) {
    PlanetModel planet(GetParam());
    configure(planet);
    planet.generate();
    // This has to be a copy, since erosion rewrites planet.vertices in place.
    const std::vector<Vertex> uneroded = planet.vertices;
    erodeToBudget(planet);
    const std::vector<Vertex> eroded = planet.vertices;
    // Without this check, erosion that did nothing would pass both comparisons after the restart.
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
    // Lambdas without captures convert to plain function pointers, so the same change can be
    // applied to the used planet and handed to freshlyEroded.
    const Case cases[] = {
        {"seed", [](PlanetModel& p) { p.settings.seed = 987654; }},
        {"brush radius (the brush is rebuilt)", [](PlanetModel& p) { p.settings.erosionRadius = 5.5f; }},
        {"every rule at once",
         [](PlanetModel& p) {
             p.settings.maxDropletLifetime = 60;
             p.settings.inertia = 0.5f;
             p.settings.sedimentCapacityFactor = 12.0f;
             p.settings.minSedimentCapacity = 0.05f;
             p.settings.erodeSpeed = 0.4f;
             p.settings.depositSpeed = 0.3f;
             p.settings.evaporateSpeed = 0.05f;
             p.settings.gravity = 10.0f;
             p.settings.initialSpeed = 2.0f;
             p.settings.initialWater = 3.0f;
         }},
    };
    const std::vector<Vertex> defaults = freshlyEroded([](PlanetModel&) {});
    for (const Case& c : cases) {
        PlanetModel planet(GetParam());
        configure(planet);
        planet.generate();
        erodeToBudget(planet);
        // The change comes after generate() and a full erosion, so restartErosion has to take it
        // up by itself, with no second generate().
        c.change(planet);
        planet.restartErosion();
        erodeToBudget(planet);
        const std::vector<Vertex> expected = freshlyEroded(c.change);
        EXPECT_TRUE(sameBytes(planet.vertices, expected)) << c.name;
        // A setting that erosion ignored would still match its fresh planet, so the result must
        // also differ from the defaults.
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
    // With batches of 7, 428 of them make 2996 droplets and the last may hold just 4.
    const Case cases[] = {
        {"batches of 7, the last cut to the budget", 7, 0.0},
        {"one batch of the whole budget", 3000, 0.0},
        {"a batch bigger than the budget", 1000000, 0.0},
        {"finishing: batches of 500 for as long as it takes", 500, 1e9},
    };
    for (const Case& c : cases) {
        PlanetModel planet(GetParam());
        configure(planet);
        planet.settings.dropletsPerBatch = c.perBatch;
        planet.generate();
        std::vector<VertexRange> changed;
        while (planet.erodeArraysFor(c.seconds, changed)) {
        }
        // The count must land exactly on the budget: an uncut last batch of 7 would end at 3003.
        EXPECT_EQ(planet.dropletsSimulated, planet.settings.maxErosionDroplets) << c.name;
        EXPECT_TRUE(sameBytes(planet.vertices, expected)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ErosionRepeat, testing::Values(ComputePath::Reference, ComputePath::Fast),
                         [](const testing::TestParamInfo<ComputePath>& info) {
                             // The suffix becomes part of the test's name, where GoogleTest
                             // accepts no spaces or punctuation.
                             return std::string(info.param == ComputePath::Fast ? "Fast" : "Reference");
                         });

} // namespace
