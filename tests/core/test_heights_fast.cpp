// fast::applyHeights against the reference applyHeights: every byte of every vertex, over a table of
// settings and several grid sizes.
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/Heights.h"
#include "planet/fast/Heights.h"

namespace {

// A case starts from default PlanetSettings and change edits them in place. The name ends up in
// the GoogleTest test name, so it may hold only letters, digits and underscores, and no two cases
// may share one.
struct SettingsCase {
    const char* name;
    std::function<void(PlanetSettings&)> change;
};

// Tests refer to entries by index and the suite takes its range from std::size, so a new entry is
// picked up with no other edit.
const SettingsCase kSettingsCases[] = {
    {"Defaults", [](PlanetSettings&) {}},
    {"Mountains",
     [](PlanetSettings& s) {
         s.mountainHeight = 20.0f;
         s.mountainRoughness = 1.5f;
     }},
    {"MountainsWithBaseAndOddShape",
     [](PlanetSettings& s) {
         s.mountainHeight = 3.0f;
         s.mountainRoughness = 0.7f;
         s.mountainBaseHeight = -0.01f;
         s.mountainPower = 0.5f;
         s.mountainGain = 1.7f;
         s.detailLacunarity = 2.5f;
     }},
    {"ShowMountainMask",
     [](PlanetSettings& s) {
         s.mountainHeight = 20.0f;
         s.mountainRoughness = 1.5f;
         s.showMountainMask = true;
     }},
    {"OneContinentLayer", [](PlanetSettings& s) { s.noiseLayers = 1; }},
    {"TenContinentLayers", [](PlanetSettings& s) { s.noiseLayers = 10; }},
    {"NoOctavesAtAll",
     [](PlanetSettings& s) {
         // A zero layer count and a negative detail level: both versions must agree on counts
         // below one, while the mountain base and roughness still have values to act on.
         s.noiseLayers = 0;
         s.detailLevel = -3;
         s.mountainBaseHeight = 0.2f;
         s.mountainRoughness = 1.0f;
     }},
    {"OneMountainOctave",
     [](PlanetSettings& s) {
         s.detailLevel = 1;
         s.mountainHeight = 20.0f;
         s.mountainRoughness = 1.5f;
     }},
    {"BigOffsets",
     [](PlanetSettings& s) {
         s.mountainHeight = 20.0f;
         s.mountainRoughness = 1.5f;
         // Near 1e4 neighbouring floats are about 0.001 apart, and near 3e4 about 0.002, so adding
         // such an offset rounds away low bits of a coordinate. A version that adds or scales in
         // another order would give different bytes here.
         s.noiseOffset = {1e4f, -1e4f, 3e4f};
         s.mountainOffset = {-2e4f, 1e4f, 3e4f};
         s.maskOffset = {1e4f, 2e4f, -1e4f};
     }},
    // A flat mountain height with a positive base: the mountain octaves still decide (through NaN)
    // whether the base counts, so they must be sampled.
    {"FlatMountainsPositiveBase", [](PlanetSettings& s) { s.mountainBaseHeight = 0.3f; }},
    {"FlatMountainsNegativeBase", [](PlanetSettings& s) { s.mountainBaseHeight = -0.3f; }},
    {"OverflowingMountainScalesPositiveBase",
     [](PlanetSettings& s) {
         s.mountainFrequency = 1e37f; // times 70 is infinite: every mountain sample is NaN
         s.mountainBaseHeight = 0.3f;
         s.mountainRoughness = 1.0f;
     }},
    {"OverflowingMountainScalesZeroBase",
     [](PlanetSettings& s) {
         // The same overflow as in the case above, but mountainBaseHeight keeps its default.
         s.mountainFrequency = 1e37f;
         s.mountainRoughness = 1.0f;
     }},
    {"OverflowingContinentScales", [](PlanetSettings& s) { s.noiseRoughnessBase = 1e37f; }},
    {"NaNMountainHeight",
     [](PlanetSettings& s) { s.mountainHeight = std::numeric_limits<float>::quiet_NaN(); }},
};

std::vector<Vertex> unitSphere(int32_t detail) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // buildVertices also wants an index vector. The heights need only the vertices, so it is
    // dropped on return.
    buildVertices(vertices, indices, detail);
    // Both paths must clear the normals, whatever they held.
    for (Vertex& v : vertices) v.normal = {1.0f, 2.0f, 3.0f};
    return vertices;
}

// One grid size and one entry of kSettingsCases a test, so each stays quick under the sanitizers.
class HeightsFast : public ::testing::TestWithParam<std::tuple<int32_t, size_t>> {
protected:
    // GoogleTest builds a new fixture for each test and calls this before the body, so both
    // versions read one generator with the same configuration.
    void SetUp() override { configureNoiseGenerator(noise); }
    NoiseGenerator noise;
};

TEST_P(HeightsFast, EveryVertexEqualsTheReference) {
    const auto [detail, settingsIndex] = GetParam();
    PlanetSettings s;
    kSettingsCases[settingsIndex].change(s);
    // Kept unchanged as the source of both copies. A field that neither version writes therefore
    // compares equal, and one that only a single version writes shows up as a difference.
    const std::vector<Vertex> sphere = unitSphere(detail);
    std::vector<Vertex> reference = sphere, fast = sphere;
    applyHeights(std::span<Vertex>(reference), s, noise);
    fast::applyHeights(std::span<Vertex>(fast), s, noise);
    for (size_t i = 0; i < sphere.size(); i++) {
        // Bytes rather than values: a NaN equals a NaN with the same bits, which the overflow
        // cases need, and -0 differs from +0, which == would miss.
        if (std::memcmp(&reference[i], &fast[i], sizeof(Vertex)) != 0) {
            const Vertex &r = reference[i], &f = fast[i];
            // FAIL returns from the test body, so only the first differing vertex is printed.
            FAIL() << "vertex " << i << " of " << sphere.size() << ": reference position (" << r.position.x
                   << ", " << r.position.y << ", " << r.position.z << ") normal (" << r.normal.x << ", "
                   << r.normal.y << ", " << r.normal.z << "), fast position (" << f.position.x << ", "
                   << f.position.y << ", " << f.position.z << ") normal (" << f.normal.x << ", " << f.normal.y
                   << ", " << f.normal.z << ")";
        }
    }
}

// Each of the four grid sizes runs with each settings entry. Size 2 has only 24 vertices, while
// size 64 has 6 * 64 * 64 = 24576.
INSTANTIATE_TEST_SUITE_P(Details, HeightsFast,
                         ::testing::Combine(::testing::Values(2, 3, 17, 64),
                                            ::testing::Range(size_t(0), std::size(kSettingsCases))),
                         [](const ::testing::TestParamInfo<std::tuple<int32_t, size_t>>& info) {
                             // Gives names such as Detail17_BigOffsets, which can be used in a
                             // test filter.
                             return "Detail" + std::to_string(std::get<0>(info.param)) + "_" +
                                    kSettingsCases[std::get<1>(info.param)].name;
                         });

} // namespace
