// The exported vertex colours follow the planet shader's rules: water by depth, sand up to the shore
// height, grass on flat land, the mountain colour on steep slopes and above the flat limit.
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "io/Palette.h"

namespace {

struct Ground {
    const char* what;
    float height;
    float slopeDegrees; // angle between the normal and the radial direction
    glm::vec3 PlanetSettings::*expected;
};

class Palette : public testing::TestWithParam<Ground> {};

TEST_P(Palette, PicksTheColourOfTheGround) {
    const Ground& g = GetParam();
    PlanetSettings s; // defaults: shore 1.015 +- 0.0125, flat limit 1.1 +- 0.015, steep from 0.2 +- 0.075
    const glm::vec3 up = glm::normalize(glm::vec3(0.3f, -0.5f, 0.8f));
    const glm::vec3 side = glm::normalize(glm::cross(up, glm::vec3(0.0f, 0.0f, 1.0f)));
    const float slope = g.slopeDegrees * 0.017453292f;
    const glm::vec3 normal = std::cos(slope) * up + std::sin(slope) * side;
    const glm::vec3 colour =
        surfaceColour(s, up * g.height, normal * 3.0f); // normals need not be unit length
    const glm::vec3 expected = s.*g.expected;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(colour[i], expected[i], 2e-3f) << g.what << ", component " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Palette,
    testing::Values(
        Ground{"deep water, 0.08 below sea level or more", 0.9f, 0.0f, &PlanetSettings::deepOceanCol},
        Ground{"water just below sea level", 1.0f - 1e-7f, 0.0f, &PlanetSettings::shallowOceanCol},
        Ground{"a steep sea floor is still water", 0.9f, 60.0f, &PlanetSettings::deepOceanCol},
        Ground{"sand just above sea level", 1.001f, 0.0f, &PlanetSettings::shoreCol},
        Ground{"grass above the shore band", 1.05f, 5.0f, &PlanetSettings::grassCol},
        Ground{"steep slope at grass height", 1.05f, 60.0f, &PlanetSettings::steepCol},
        Ground{"steep beach", 1.001f, 60.0f, &PlanetSettings::steepCol},
        Ground{"flat ground above the flat limit", 1.2f, 0.0f, &PlanetSettings::steepCol}),
    [](const testing::TestParamInfo<Ground>& info) { return "Case" + std::to_string(info.index); });

TEST(PaletteBlends, MixesAcrossTheShoreAndShowsSteepnessInTheTestMode) {
    PlanetSettings s;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Halfway through the shore band: the smoothstep's midpoint, half sand and half grass.
    const glm::vec3 middle = surfaceColour(s, up * s.shoreHeight, up);
    const glm::vec3 half = (s.shoreCol + s.grassCol) * 0.5f;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(middle[i], half[i], 1e-6f);

    s.erosionTest = 1;
    const glm::vec3 tilted = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f)); // 45 degrees
    const glm::vec3 grey = surfaceColour(s, up * 1.05f, tilted);
    EXPECT_NEAR(grey.r, 1.0f - std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
}

} // namespace
