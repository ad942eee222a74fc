#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "planet/Planet.h"
#include "support/OutputCapture.h"

namespace {

TEST(PlanetRecord, FreshPlanetHasEveryDefaultAndNoMesh) {
    OutputCapture capture;
    Planet p;
    EXPECT_TRUE(p.vertices.empty());
    EXPECT_TRUE(p.indices.empty());
    EXPECT_TRUE(p.brushIndices.empty());
    EXPECT_TRUE(p.brushWeights.empty());
    EXPECT_TRUE(p.regenerate);
    EXPECT_EQ(p.dropletsSimulated, 0);
    EXPECT_EQ(p.erosionTest, 0);
    EXPECT_EQ(p.vao, 0u);
    EXPECT_EQ(p.vbo, 0u);
    EXPECT_EQ(p.ebo, 0u);
    EXPECT_EQ(p.position, glm::vec3(0.0f));
    EXPECT_EQ(p.rotation, glm::vec3(0.0f));
    EXPECT_EQ(p.scale, glm::vec3(1.0f));

    EXPECT_EQ(p.planetRadius, 1.0f);
    EXPECT_EQ(p.meshDetail, 300);
    EXPECT_EQ(p.noiseLayers, 8);
    EXPECT_EQ(p.noiseScale, 0.07f);
    EXPECT_EQ(p.noiseRoughnessBase, 100.0f);
    EXPECT_EQ(p.noiseRoughnessScalar, 2.0f);
    EXPECT_EQ(p.noiseOffset, glm::vec3(0.0f));
    EXPECT_EQ(p.noisePersistence, 0.5f);
    EXPECT_EQ(p.mountainOffset, glm::vec3(0.0f));
    EXPECT_EQ(p.detailLevel, 8);
    EXPECT_EQ(p.detailPersistence, 0.5f);
    EXPECT_EQ(p.detailLacunarity, 4.0f);
    EXPECT_EQ(p.mountainFrequency, 1.5f);
    EXPECT_EQ(p.mountainHeight, 0.0f);
    EXPECT_EQ(p.mountainPower, 2.2f);
    EXPECT_EQ(p.mountainGain, 0.8f);
    EXPECT_EQ(p.mountainBaseHeight, 0.0f);
    EXPECT_EQ(p.maskOffset, glm::vec3(65.4541015625f));
    EXPECT_EQ(p.mountainRoughness, 0.0f);
    EXPECT_FALSE(p.showMountainMask);

    EXPECT_EQ(p.maxFlatHeight, 0.5f);
    EXPECT_EQ(p.shoreHeight, 1.015f);
    EXPECT_EQ(p.shoreBlend, 0.025f);
    EXPECT_EQ(p.steepThreshold, 0.2f);
    EXPECT_EQ(p.steepBlend, 0.15f);
    EXPECT_EQ(p.oceanBlend, 0.0f);
    EXPECT_EQ(p.shallowOceanCol, glm::vec3(5 / 255.0f, 98 / 255.0f, 237 / 255.0f));
    EXPECT_EQ(p.deepOceanCol, glm::vec3(0.0f, 20 / 255.0f, 50 / 255.0f));
    EXPECT_EQ(p.shoreCol, glm::vec3(250 / 255.0f, 1.0f, 170 / 255.0f));
    EXPECT_EQ(p.grassCol, glm::vec3(19 / 255.0f, 118 / 255.0f, 0.0f));
    EXPECT_EQ(p.steepCol, glm::vec3(38 / 255.0f, 17 / 255.0f, 0.0f));

    EXPECT_EQ(p.erosionRadius, 3.0f);
    EXPECT_EQ(p.maxErosionDroplets, 5000000);
    EXPECT_EQ(p.dropletsPerBatch, 2000);
    EXPECT_EQ(p.initialSpeed, 1.0f);
    EXPECT_EQ(p.initialWater, 1.0f);
    EXPECT_EQ(p.maxDropletLifetime, 30);
    EXPECT_EQ(p.inertia, 0.05f);
    EXPECT_EQ(p.sedimentCapacityFactor, 4.0f);
    EXPECT_EQ(p.minSedimentCapacity, 0.01f);
    EXPECT_EQ(p.evaporateSpeed, 0.3f);
    EXPECT_EQ(p.depositSpeed, 0.06f);
    EXPECT_EQ(p.erodeSpeed, 0.02f);
    EXPECT_EQ(p.gravity, 4.0f);
    EXPECT_TRUE(capture.text().empty()) << "construction prints nothing";
}

TEST(PlanetRecord, ConstructionSwitchesStandardOutputToThreeDecimals) {
    OutputCapture capture;
    Planet p;
    std::cout << 0.5 << " " << 2.0 << " " << 1.2341;
    EXPECT_EQ(capture.text(), "0.500 2.000 1.234");
}

} // namespace
