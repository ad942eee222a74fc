// A planet kept as positions alone (batch mode's) against the planet of vertex records that the window
// keeps: the same positions after the build, after the droplets on one and on several threads, the same
// erosion maps, and the same vertex records once made from the positions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planet/ComputePath.h"
#include "planet/PlanetModel.h"
#include "planet/WorkerCount.h"
#include "support/SameBytes.h"

namespace {

std::vector<glm::vec3> positionsOf(const PlanetModel& planet) {
    const PointPositions positions = planet.pointPositions();
    std::vector<glm::vec3> out(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) out[i] = positions[i];
    return out;
}

struct Case {
    const char* name;
    int32_t detail;
    unsigned threads;
    int32_t droplets;
    bool recordMaps;
    float inertia; // 1: every droplet draws a fresh direction, so the threads run them one after another
};

TEST(PositionsAlone, GiveThePlanetOfVertexRecordsBitForBit) {
    const unsigned threadsBefore = workerCount();
    const Case cases[] = {
        {"smallest grid", 2, 1, 50, false, 0.05f},
        {"one thread", 40, 1, 6000, true, 0.05f},
        {"one thread, no maps", 33, 1, 6000, false, 0.05f},
        {"three threads", 60, 3, 9000, true, 0.05f},
        {"three threads, no maps", 60, 3, 9000, false, 0.3f},
        {"threads one after another", 40, 3, 3000, true, 1.0f},
    };
    for (const Case& c : cases) {
        setWorkerCount(c.threads);
        PlanetModel vertices(ComputePath::Fast), alone(ComputePath::Fast);
        alone.positionsOnly = true;
        for (PlanetModel* planet : {&vertices, &alone}) {
            planet->settings.meshDetail = c.detail;
            planet->settings.maxErosionDroplets = c.droplets;
            planet->settings.dropletsPerBatch = 1300;
            planet->settings.inertia = c.inertia;
            planet->recordErosionMaps = c.recordMaps;
            planet->generate();
        }
        ASSERT_TRUE(alone.vertices.empty() && alone.indices.empty()) << c.name;
        EXPECT_TRUE(sameBytes(positionsOf(vertices), positionsOf(alone))) << c.name << ": built";

        while (vertices.simulateBatch()) {
        }
        while (alone.simulateBatch()) {
        }
        EXPECT_EQ(alone.dropletsSimulated, c.droplets) << c.name;
        EXPECT_TRUE(sameBytes(positionsOf(vertices), positionsOf(alone))) << c.name << ": eroded";
        EXPECT_EQ(vertices.erosionRandom.next(), alone.erosionRandom.next()) << c.name;
        EXPECT_TRUE(sameBytes(vertices.erosionMaps.flow, alone.erosionMaps.flow)) << c.name;
        EXPECT_TRUE(sameBytes(vertices.erosionMaps.deposit, alone.erosionMaps.deposit)) << c.name;
        EXPECT_EQ(alone.erosionMapsComplete(), c.recordMaps) << c.name;
        // Batch mode never restarts: without the maps the uneroded positions are not kept.
        EXPECT_EQ(alone.unerodedPositions.size(), c.recordMaps ? alone.pointCount() : 0u) << c.name;
        if (c.recordMaps) {
            EXPECT_TRUE(sameBytes(vertices.unerodedPositions, alone.unerodedPositions)) << c.name;
        }

        vertices.computeNormals();
        alone.makeVertices();
        EXPECT_FALSE(alone.positionsOnly) << c.name;
        EXPECT_TRUE(alone.positions.empty()) << c.name;
        EXPECT_TRUE(sameBytes(vertices.vertices, alone.vertices)) << c.name << ": vertex records";
    }
    setWorkerCount(threadsBefore);
}

} // namespace
