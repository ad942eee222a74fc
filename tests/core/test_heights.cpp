/*
 * Checks the height formulas with scripted noise in place of a real generator, so that each
 * expected number can be worked out by hand. A test fills in PlanetSettings, gives ScriptedNoise
 * the values to return, and calls continentElevation or mountainElevation directly, or
 * applyHeights on whole vertices. The script is handed out in call order, so the tests rely on the
 * order of sampling for a vertex: the continent layers, then the mask, then the mountain octaves.
 * The recorded sample points let other tests check where, and how often, the noise was read.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "planet/Heights.h"

namespace {

// Hands out the given values in call order (repeating the last one) and records where it was sampled.
struct ScriptedNoise {
    explicit ScriptedNoise(std::vector<float> values = {}) : values(std::move(values)) {}

    std::vector<float> values;
    // The cursor and the record are mutable because GetNoise is const and the height functions may
    // take the noise as a const reference. One object therefore carries its position in the script
    // across calls, and a test that needs the script from its start makes a new one.
    mutable size_t next = 0;
    mutable std::vector<glm::vec3> samples;

    float GetNoise(float x, float y, float z) const {
        samples.push_back({x, y, z});
        // This has to come before the lookup, because size() - 1 wraps round on an empty vector.
        // The sample is already recorded, so an empty script still serves to check coordinates.
        if (values.empty()) return 0.0f;
        // With {0.5, -2} the calls return 0.5, -2, -2 and so on.
        const float value = values[std::min(next, values.size() - 1)];
        ++next;
        return value;
    }
};

Vertex vertexAt(glm::vec3 position) {
    Vertex v;
    v.position = position;
    return v;
}

// Runs applyHeights on one vertex at +x and returns its new distance from the centre, 1 + h.
float radiusAtPlusX(const PlanetSettings& s, const ScriptedNoise& noise) {
    Vertex v = vertexAt({1, 0, 0});
    applyHeights(std::span<Vertex>(&v, 1), s, noise);
    EXPECT_EQ(v.position.y, 0.0f);
    EXPECT_EQ(v.position.z, 0.0f);
    return v.position.x;
}

PlanetSettings mountainSettings() {
    PlanetSettings s;
    s.mountainHeight = 10.0f; // with the factor 0.1 the result is the ridge sum itself
    s.mountainBaseHeight = 0.0f;
    return s;
}

} // namespace

TEST(Heights, SingleContinentLayerWorkedNumbers) {
    struct Case {
        float noise, h;
    };
    // The layer's noise is scaled by 0.07, and a negative sum is tripled first: 0.5 x 0.07 =
    // 0.035, while -0.5 x 3 x 0.07 = -0.105.
    for (const Case c : {Case{0.5f, 0.035f}, Case{-0.5f, -0.105f}}) {
        PlanetSettings s;
        s.noiseLayers = 1;
        EXPECT_FLOAT_EQ(continentElevation(s, ScriptedNoise{{c.noise}}, glm::vec3(0.3f, 0.4f, 0.5f)), c.h);
        EXPECT_FLOAT_EQ(radiusAtPlusX(s, ScriptedNoise{{c.noise}}), 1.0f + c.h) << "noise " << c.noise;

        // Any direction: the vertex keeps it and moves to 1 + h.
        const glm::vec3 direction = glm::normalize(glm::vec3(1, -2, 2));
        Vertex v = vertexAt(direction);
        applyHeights(std::span<Vertex>(&v, 1), s, ScriptedNoise{{c.noise}});
        EXPECT_NEAR(glm::length(v.position), 1.0f + c.h, 1e-6f);
        EXPECT_NEAR(glm::dot(glm::normalize(v.position), direction), 1.0f, 1e-6f);
    }
}

TEST(Heights, ContinentLayers) {
    struct Case {
        const char* what;
        int32_t layers;
        std::vector<float> noise;
        float expected;
    };
    // Each layer has half the amplitude of the one before, so three samples of 0.5 add up to 0.5 +
    // 0.25 + 0.125 = 0.875. Tripling each negative layer separately would turn the last case into
    // 0.5 - 3 = -2.5 instead of -1.5.
    const Case cases[] = {
        {"no layers", 0, {0.5f}, 0.0f},
        {"negative layer count", -3, {0.5f}, 0.0f},
        {"amplitudes halve", 3, {0.5f, 0.5f, 0.5f}, 0.875f * 0.07f},
        // Tripled once, after summing: 0.5 - 1 = -0.5, then x3.
        {"negative sum tripled", 2, {0.5f, -2.0f}, -1.5f * 0.07f},
    };
    for (const Case& c : cases) {
        PlanetSettings s;
        s.noiseLayers = c.layers;
        const ScriptedNoise noise{c.noise};
        EXPECT_FLOAT_EQ(continentElevation(s, noise, glm::vec3(0, 1, 0)), c.expected) << c.what;
        // A count of zero or below must take no samples at all, not merely return 0.
        EXPECT_EQ(noise.samples.size(), size_t(std::max(c.layers, 0))) << c.what;
    }
}

TEST(Heights, MountainRidges) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int32_t octaves;
        float power, gain, persistence;
        std::vector<float> noise;
        float expected;
    };
    // A ridge is |1 - |noise||, raised to the power, then multiplied by the octave's weight and
    // amplitude. The next weight is this ridge times the gain, clamped to 0..1. For noise 0.5 then
    // 0 with gain 1, the first ridge is 0.5 and so is the next weight; the second ridge is 1 x
    // 0.5, and the amplitude 0.5 makes it 0.25, giving 0.75. In the NaN case the square of about
    // 1e30 overflows a float to infinity, and the sum has to stay infinite.
    const Case cases[] = {
        {"no octaves", 0, 2.2f, 0.8f, 0.5f, {0.5f}, 0.0f},
        {"negative octave count", -1, 2.2f, 0.8f, 0.5f, {0.5f}, 0.0f},
        {"ridge of 0.5", 1, 1.0f, 0.8f, 0.5f, {0.5f}, 0.5f},
        {"ridge of -0.5", 1, 1.0f, 0.8f, 0.5f, {-0.5f}, 0.5f},
        {"ridge of 1.5 folds back", 1, 1.0f, 0.8f, 0.5f, {1.5f}, 0.5f},
        {"power sharpens", 1, 2.0f, 0.8f, 0.5f, {0.5f}, 0.25f},
        {"weight carries the last ridge", 2, 1.0f, 1.0f, 0.5f, {0.5f, 0.0f}, 0.5f + 0.5f * 0.5f},
        {"persistence scales the next octave", 2, 1.0f, 1.0f, 0.25f, {0.0f, 0.0f}, 1.25f},
        {"weight clamped to 1", 2, 1.0f, 4.0f, 0.5f, {0.0f, 0.0f}, 1.5f},
        {"negative weight clamped to 0", 2, 1.0f, -1.0f, 0.5f, {0.0f, 0.0f}, 1.0f},
        {"zero gain: later octaves add nothing", 8, 2.0f, 0.0f, 0.5f, {0.5f, 0.0f, -0.3f, 0.9f}, 0.25f},
        // inf x 0 is NaN; it must become weight 0, or every later octave turns the sum into NaN.
        {"NaN weight becomes 0", 2, 2.0f, 0.0f, 0.5f, {1e30f, 0.0f}, inf},
    };
    for (const Case& c : cases) {
        PlanetSettings s = mountainSettings();
        s.detailLevel = c.octaves;
        s.mountainPower = c.power;
        s.mountainGain = c.gain;
        s.detailPersistence = c.persistence;
        EXPECT_FLOAT_EQ(mountainElevation(s, ScriptedNoise{c.noise}, glm::vec3(0, 0, 1)), c.expected)
            << c.what;
    }
}

// Noise 0 gives a ridge of exactly 1 whatever the power, so the sum is exact and any rounding
// comes from the last step: 1 x 5.5 x 0.1 + 0.1 = 0.65.
TEST(Heights, MountainLastStepIsDoublePrecision) {
    // (sum x height) rounded to float, then x 0.1 + base in double: each case tells apart one of the
    // all-float and all-double variants.
    struct Case {
        int32_t octaves;
        float height, base;
        uint32_t expectedBits;
    };
    const Case cases[] = {
        {1, 5.5f, 0.1f, 0x3f266666u}, // all float would round up to ...67
        {2, 2.9f, 0.2f, 0x3f228f5du}, // sum 1.5; all double would give ...5c
    };
    for (const Case& c : cases) {
        PlanetSettings s;
        s.detailLevel = c.octaves;
        s.mountainGain = 1.0f;
        s.mountainHeight = c.height;
        s.mountainBaseHeight = c.base;
        const float h = mountainElevation(s, ScriptedNoise{{0.0f}}, glm::vec3(0, 0, 1));
        // The bits are compared because EXPECT_FLOAT_EQ accepts a few units in the last place and
        // would not notice an error of one.
        EXPECT_EQ(std::bit_cast<uint32_t>(h), c.expectedBits) << "height " << c.height << " base " << c.base;
    }
}

TEST(Heights, NoMountainOctavesGiveExactlyTheBaseHeight) {
    PlanetSettings s;
    s.detailLevel = 0;
    s.mountainHeight = 3.0f;
    s.mountainBaseHeight = 0.37f;
    const ScriptedNoise noise{{0.9f}};
    // Exact equality holds because the ridge sum is 0, so the base goes to double and back
    // unchanged.
    EXPECT_EQ(mountainElevation(s, noise, glm::vec3(1, 0, 0)), 0.37f);
    EXPECT_TRUE(noise.samples.empty());
}

TEST(Heights, MountainsRiseOnlyThroughTheMask) {
    struct Case {
        const char* what;
        float base, maskNoise, h;
    };
    // The mask is its noise x 0.07, clamped to 0..0.05, and multiplies the mountain: 0.5 gives
    // 0.035, while 1.0 would give 0.07 and is capped.
    const Case cases[] = {
        {"base lifted by the mask", 0.4f, 0.5f, 0.4f * 0.035f},
        {"negative mountain adds nothing", -0.5f, 0.5f, 0.0f},
        {"negative mask clamped to 0", 0.4f, -0.5f, 0.0f},
        {"mask capped at 0.05", 0.4f, 1.0f, 0.4f * 0.05f},
    };
    for (const Case& c : cases) {
        PlanetSettings s;
        // With no continent layers and no octaves, the one scripted value goes to the mask, and
        // the mountain elevation is just its base height.
        s.noiseLayers = 0;
        s.detailLevel = 0;
        s.mountainBaseHeight = c.base;
        EXPECT_FLOAT_EQ(radiusAtPlusX(s, ScriptedNoise{{c.maskNoise}}), 1.0f + c.h) << c.what;
    }
}

TEST(Heights, ShowMountainMaskShowsTheClampedMaskAlone) {
    struct Case {
        float maskNoise, h;
    };
    // The continent noise of 0.9 and the mountain height would both show in the radius if either
    // leaked into it, so the expected h is the mask alone.
    for (const Case c : {Case{0.5f, 0.035f}, Case{-0.5f, 0.0f}, Case{1.0f, 0.05f}, Case{0.0f, 0.0f}}) {
        PlanetSettings s;
        s.showMountainMask = true;
        s.noiseLayers = 2;
        s.detailLevel = 3;
        s.mountainHeight = 5.0f;
        // Continent samples 0.9, 0.9, then the mask, then mountain samples 0.
        const ScriptedNoise noise{{0.9f, 0.9f, c.maskNoise, 0.0f}};
        EXPECT_FLOAT_EQ(radiusAtPlusX(s, noise), 1.0f + c.h) << "mask noise " << c.maskNoise;
        EXPECT_EQ(noise.samples.size(), 2u + 1u + 3u) << "all three samples are still taken";
    }
}

TEST(Heights, SampleCoordinates) {
    PlanetSettings s;
    s.noiseLayers = 2;
    s.noiseRoughnessBase = 100.0f;
    s.noiseRoughnessScalar = 2.0f;
    s.noiseOffset = {1.0f, 2.0f, 3.0f};
    s.mountainRoughness = 0.25f;
    s.detailLevel = 2;
    s.mountainFrequency = 1.5f;
    s.detailLacunarity = 4.0f;
    s.mountainOffset = {-1.0f, -2.0f, -3.0f};
    // Deliberately not unit length: the noise is sampled where the vertex is.
    Vertex v = vertexAt({0.5f, -0.25f, 0.125f});
    const ScriptedNoise noise{};
    applyHeights(std::span<Vertex>(&v, 1), s, noise);

    // This is the default mask offset, which the settings above leave alone; the other offsets are
    // set so that each axis can be told apart.
    const float m = 65.4541f;
    struct Expected {
        const char* what;
        glm::vec3 at;
    };
    // Continent scales are the base times the scalar per layer: 100, then 200, so x is 0.5 x 100 +
    // 1 = 51. Mountain scales are 1.5 x 70 = 105, then x 4 = 420, so x is 16.01 x 105 - 1 =
    // 1680.05.
    const Expected expected[] = {
        {"continent, scale 100", {51.0f, -23.0f, 15.5f}},
        {"continent, scale 200", {101.0f, -48.0f, 28.0f}},
        {"mask, x 0.25 x 50", {6.25f + m, -3.125f + m, 1.5625f + m}},
        // (p + 15.51) x 1.5 x 70 + offset
        {"mountain, scale 105", {1680.05f, 1600.3f, 1638.675f}},
        {"mountain, scale 420", {6723.2f, 6407.2f, 6563.7f}},
    };
    // The count must hold before the loop below indexes the samples by the expected list.
    ASSERT_EQ(noise.samples.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(noise.samples[i][axis], expected[i].at[axis], 2e-3f)
                << expected[i].what << " axis " << axis;
}

TEST(Heights, DefaultMaskIsOnePointForThePlanet) {
    const PlanetSettings s; // mountainRoughness 0
    std::vector<Vertex> vertices = {vertexAt({1, 0, 0}), vertexAt({0, -1, 0}), vertexAt({0.6f, 0, 0.8f})};
    const ScriptedNoise noise{};
    applyHeights(std::span<Vertex>(vertices), s, noise);
    // Each vertex takes its continent samples, one mask sample and its mountain samples, so the
    // mask sample of a vertex sits noiseLayers places into its block.
    const size_t perVertex = size_t(s.noiseLayers + 1 + s.detailLevel);
    ASSERT_EQ(noise.samples.size(), 3 * perVertex);
    for (size_t vertex = 0; vertex < 3; ++vertex)
        EXPECT_EQ(noise.samples[vertex * perVertex + size_t(s.noiseLayers)], s.maskOffset);
}

TEST(Heights, OnlyPositionAndNormalChange) {
    PlanetSettings s;
    s.noiseLayers = 1;
    // The other fields get distinct values, so that one overwritten, or swapped with another,
    // would show.
    Vertex before = vertexAt({0, 0, -1});
    before.colour = {0.1f, 0.2f, 0.3f};
    before.texCoord = {0.4f, 0.5f};
    before.normal = {7.0f, 8.0f, 9.0f};
    before.index = 11;
    before.column = 12;
    before.row = 13;
    before.face = 4;
    Vertex after = before;
    applyHeights(std::span<Vertex>(&after, 1), s, ScriptedNoise{{0.5f}});
    // One layer of 0.5 gives h = 0.035, and the vertex moves outward along its own direction, here
    // -z.
    EXPECT_FLOAT_EQ(after.position.z, -1.035f);
    // The old normal is cleared to zero rather than kept, so normals have to be computed after the
    // heights.
    EXPECT_EQ(after.normal, glm::vec3(0.0f));
    EXPECT_EQ(after.colour, before.colour);
    EXPECT_EQ(after.texCoord, before.texCoord);
    EXPECT_EQ(after.index, before.index);
    EXPECT_EQ(after.column, before.column);
    EXPECT_EQ(after.row, before.row);
    EXPECT_EQ(after.face, before.face);
}
