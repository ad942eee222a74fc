// The GLB export judged by the Khronos glTF validator (tests/reference/validate_gltf.js, on node): no
// error, warning, info or hint, welded or not, eroded or not, at the planet's units or a print size, on
// the smallest grid and a larger one. No triangle repeats a vertex, seam triangles included, so there is
// no ACCESSOR_INDEX_TRIANGLE_DEGENERATE.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "IoTestSupport.h"
#include "io/PlanetFiles.h"
#include "planet/PlanetModel.h"

using namespace iotest;

namespace {

const char* const kInstallHint =
    "node and the gltf-validator package are needed: run `npm ci --prefix tests/reference` from the "
    "repository root (scripts/deps does)";

// Runs from the repository root, where ctest starts the tests. Exit status 0 clean, 1 errors or
// warnings, 2 unreadable; the output is the report.
CommandRun validate(const std::string& path) {
    return runCommand("node tests/reference/validate_gltf.js '" + path + "'");
}

struct GlbCase {
    const char* name;
    int32_t detail;
    int32_t droplets; // 0: uneroded
    bool weld;
    float printSize = 0.0f;   // the layout's (MeshPlacement.h); 0: the planet's own units
    int32_t textureWidth = 0; // above 0: textured, with maps this wide
};

std::unique_ptr<PlanetModel> planetAt(int32_t detail, int32_t droplets) {
    auto planet = std::make_unique<PlanetModel>(ComputePath::Fast);
    planet->settings.meshDetail = detail;
    planet->settings.maxErosionDroplets = droplets;
    planet->generate();
    while (planet->simulateBatch()) {
    }
    planet->computeNormals();
    return planet;
}

// What the validator takes without a word and a textured planet needs all the same: texture coordinates
// and tangents, the two maps embedded as PNG files, and no vertex colours for the colour map to be
// multiplied by.
void expectTextured(const std::string& path) {
    const std::string bytes = readFile(path);
    const nlohmann::json gltf = nlohmann::json::parse(bytes.substr(20, u32At(bytes, 12)));
    const nlohmann::json& attributes = gltf["meshes"][0]["primitives"][0]["attributes"];
    for (const char* attribute : {"POSITION", "NORMAL", "TANGENT", "TEXCOORD_0"})
        EXPECT_TRUE(attributes.contains(attribute)) << attribute;
    EXPECT_FALSE(attributes.contains("COLOR_0"));
    const nlohmann::json& material = gltf["materials"][0];
    EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
    EXPECT_EQ(material["normalTexture"]["index"], 1);
    const size_t bin = 20 + u32At(bytes, 12) + 8;
    ASSERT_EQ(gltf["images"].size(), 2u);
    for (const nlohmann::json& image : gltf["images"]) {
        EXPECT_EQ(image["mimeType"], "image/png");
        const size_t offset = gltf["bufferViews"][image["bufferView"].get<size_t>()]["byteOffset"];
        EXPECT_EQ(bytes.substr(bin + offset, 8), "\x89PNG\r\n\x1a\n") << "embedded as a PNG file";
    }
}

class GltfValidator : public testing::TestWithParam<GlbCase> {
protected:
    ScratchDir dir;
};

TEST_P(GltfValidator, FindsNothingToReport) {
    const GlbCase& c = GetParam();
    const std::unique_ptr<PlanetModel> planet = planetAt(c.detail, c.droplets);
    const std::string path = dir / "planet.glb";
    const FileResult written = writeMesh(exportSourceOf(*planet), path, MeshFormat::Glb, c.weld,
                                         MeshLayout{c.printSize, UpAxis::Y}, c.textureWidth);
    ASSERT_TRUE(written.ok) << written.message;

    const CommandRun validation = validate(path);
    ASSERT_NE(validation.output.find("errors "), std::string::npos) << validation.output << kInstallHint;
    EXPECT_EQ(validation.status, 0) << validation.output;
    EXPECT_NE(validation.output.find("errors 0 warnings 0 infos 0 hints 0\n"), std::string::npos)
        << validation.output;
    if (c.textureWidth > 0) expectTextured(path);
}

INSTANTIATE_TEST_SUITE_P(
    Planets, GltfValidator,
    testing::Values(GlbCase{"Detail2", 2, 0, false}, GlbCase{"Detail2Welded", 2, 0, true},
                    GlbCase{"Detail2Eroded", 2, 500, false}, GlbCase{"Detail2ErodedWelded", 2, 500, true},
                    GlbCase{"Detail20", 20, 0, false}, GlbCase{"Detail20Welded", 20, 0, true},
                    GlbCase{"Detail20Eroded", 20, 20000, false},
                    GlbCase{"Detail20ErodedWelded", 20, 20000, true},
                    GlbCase{"Detail2PrintSize", 2, 0, false, 1.0f},
                    GlbCase{"Detail20ErodedWeldedPrintSize", 20, 20000, true, 50.0f},
                    GlbCase{"Detail20ErodedPrintSize", 20, 20000, false, 1000.0f},
                    GlbCase{"Detail3Textured", 3, 0, false, 0.0f, 16},
                    GlbCase{"Detail20Textured", 20, 0, false, 0.0f, 128},
                    GlbCase{"Detail21TexturedWelded", 21, 0, true, 0.0f, 128},
                    GlbCase{"Detail20ErodedTextured", 20, 20000, false, 0.0f, 512},
                    GlbCase{"Detail21ErodedTexturedWelded", 21, 20000, true, 0.0f, 256}),
    [](const testing::TestParamInfo<GlbCase>& info) { return info.param.name; });

// The check itself can fail: a triangle pointing past the vertices is an error the script must report.
TEST(GltfValidatorCheck, ReportsAnIndexOutOfRange) {
    const std::unique_ptr<PlanetModel> planet = planetAt(4, 0);
    ScratchDir dir;
    const std::string path = dir / "broken.glb";
    ASSERT_TRUE(writeMesh(exportSourceOf(*planet), path, MeshFormat::Glb).ok);
    std::string bytes = readFile(path);
    bytes.replace(bytes.size() - 4, 4, std::string("\xf0\xff\xff\x0f", 4)); // the last index
    std::ofstream(path, std::ios::binary) << bytes;

    const CommandRun validation = validate(path);
    EXPECT_EQ(validation.status, 1) << validation.output << kInstallHint;
    EXPECT_NE(validation.output.find("ACCESSOR_INDEX_OOB"), std::string::npos) << validation.output;
}

} // namespace
