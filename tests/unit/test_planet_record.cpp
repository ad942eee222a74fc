/*
 * Checks what a newly constructed PlanetView holds before anything is generated or drawn. The
 * model starts with default settings and empty arrays, the mesh with no GL objects, and the
 * regenerate flag is already set to ask for the first build. The second test makes sure that
 * construction does not change how std::cout formats numbers. Both capture standard output,
 * because construction must print nothing.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "support/OutputCapture.h"
#include "ui/PlanetView.h"

namespace {

TEST(PlanetRecord, FreshPlanetHasEveryDefaultAndNoMesh) {
    OutputCapture capture;
    PlanetView p(ComputePath::Fast);
    EXPECT_TRUE(p.model.vertices.empty());
    EXPECT_TRUE(p.model.indices.empty());
    // std::get throws if the variant holds another type, so this line also checks that the Fast
    // path selected the compact brush.
    EXPECT_TRUE(std::get<fast::CompactBrush>(p.model.brush).templateSteps.empty());
    EXPECT_TRUE(p.regenerate);
    EXPECT_EQ(p.model.dropletsSimulated, 0);
    EXPECT_EQ(p.model.settings.erosionTest, 0);
    // 0 is the name GL gives to no object, so construction can run without a GL context.
    EXPECT_EQ(p.mesh.vao, 0u);
    EXPECT_EQ(p.mesh.vbo, 0u);
    EXPECT_EQ(p.mesh.ebo, 0u);
    EXPECT_EQ(p.mesh.position, glm::vec3(0.0f));
    EXPECT_EQ(p.mesh.rotation, glm::vec3(0.0f));
    EXPECT_EQ(p.mesh.scale, glm::vec3(1.0f));

    EXPECT_EQ(p.model.settings.planetRadius, 1.0f);
    EXPECT_EQ(p.model.settings.meshDetail, 300);
    EXPECT_EQ(p.model.settings.noiseLayers, 8);
    EXPECT_EQ(p.model.settings.noiseScale, 0.07f);
    EXPECT_EQ(p.model.settings.noiseRoughnessBase, 100.0f);
    EXPECT_EQ(p.model.settings.noiseRoughnessScalar, 2.0f);
    EXPECT_EQ(p.model.settings.noiseOffset, glm::vec3(0.0f));
    EXPECT_EQ(p.model.settings.noisePersistence, 0.5f);
    EXPECT_EQ(p.model.settings.mountainOffset, glm::vec3(0.0f));
    EXPECT_EQ(p.model.settings.detailLevel, 8);
    EXPECT_EQ(p.model.settings.detailPersistence, 0.5f);
    EXPECT_EQ(p.model.settings.detailLacunarity, 4.0f);
    EXPECT_EQ(p.model.settings.mountainFrequency, 1.5f);
    EXPECT_EQ(p.model.settings.mountainHeight, 0.0f);
    EXPECT_EQ(p.model.settings.mountainPower, 2.2f);
    EXPECT_EQ(p.model.settings.mountainGain, 0.8f);
    EXPECT_EQ(p.model.settings.mountainBaseHeight, 0.0f);
    // This is 67025 / 1024, which a float holds exactly, so the exact comparison is sound.
    EXPECT_EQ(p.model.settings.maskOffset, glm::vec3(65.4541015625f));
    EXPECT_EQ(p.model.settings.mountainRoughness, 0.0f);
    EXPECT_FALSE(p.model.settings.showMountainMask);

    EXPECT_EQ(p.model.settings.maxFlatHeight, 0.5f);
    EXPECT_EQ(p.model.settings.shoreHeight, 1.015f);
    EXPECT_EQ(p.model.settings.shoreBlend, 0.025f);
    EXPECT_EQ(p.model.settings.steepThreshold, 0.2f);
    EXPECT_EQ(p.model.settings.steepBlend, 0.15f);
    EXPECT_EQ(p.model.settings.oceanBlend, 0.0f);
    // Written as the same divisions in float, so that the results match bit for bit; rounded
    // decimals might not.
    EXPECT_EQ(p.model.settings.shallowOceanCol, glm::vec3(5 / 255.0f, 98 / 255.0f, 237 / 255.0f));
    EXPECT_EQ(p.model.settings.deepOceanCol, glm::vec3(0.0f, 20 / 255.0f, 50 / 255.0f));
    EXPECT_EQ(p.model.settings.shoreCol, glm::vec3(250 / 255.0f, 1.0f, 170 / 255.0f));
    EXPECT_EQ(p.model.settings.grassCol, glm::vec3(19 / 255.0f, 118 / 255.0f, 0.0f));
    EXPECT_EQ(p.model.settings.steepCol, glm::vec3(38 / 255.0f, 17 / 255.0f, 0.0f));

    EXPECT_EQ(p.model.settings.erosionRadius, 3.0f);
    // With 2000 droplets a batch, the full budget takes 2500 batches.
    EXPECT_EQ(p.model.settings.maxErosionDroplets, 5000000);
    EXPECT_EQ(p.model.settings.dropletsPerBatch, 2000);
    EXPECT_EQ(p.model.settings.initialSpeed, 1.0f);
    EXPECT_EQ(p.model.settings.initialWater, 1.0f);
    EXPECT_EQ(p.model.settings.maxDropletLifetime, 30);
    EXPECT_EQ(p.model.settings.inertia, 0.05f);
    EXPECT_EQ(p.model.settings.sedimentCapacityFactor, 4.0f);
    EXPECT_EQ(p.model.settings.minSedimentCapacity, 0.01f);
    EXPECT_EQ(p.model.settings.evaporateSpeed, 0.3f);
    EXPECT_EQ(p.model.settings.depositSpeed, 0.06f);
    EXPECT_EQ(p.model.settings.erodeSpeed, 0.02f);
    EXPECT_EQ(p.model.settings.gravity, 4.0f);
    EXPECT_TRUE(capture.text().empty()) << "construction prints nothing";
}

TEST(PlanetRecord, ConstructionLeavesStandardOutputsFormatAlone) {
    OutputCapture capture;
    PlanetView p(ComputePath::Fast);
    // A precision or fixed format left on the stream would show here: with one fixed decimal the
    // text would be "0.5 2.0 1.2".
    std::cout << 0.5 << " " << 2.0 << " " << 1.2341;
    EXPECT_EQ(capture.text(), "0.5 2 1.2341") << "the window formats its own numbers";
}

} // namespace
