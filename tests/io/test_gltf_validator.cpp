// The GLB export judged by the Khronos glTF validator (tests/reference/validate_gltf.js, on node): no
// error, warning, info or hint, welded or not, eroded or not, at the planet's units or a print size, on
// the smallest grid and a larger one. No triangle repeats a vertex, seam triangles included, so there is
// no ACCESSOR_INDEX_TRIANGLE_DEGENERATE.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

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
    float printSize = 0.0f; // the layout's (MeshPlacement.h); 0: the planet's own units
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

class GltfValidator : public testing::TestWithParam<GlbCase> {
protected:
    ScratchDir dir;
};

TEST_P(GltfValidator, FindsNothingToReport) {
    const GlbCase& c = GetParam();
    const std::unique_ptr<PlanetModel> planet = planetAt(c.detail, c.droplets);
    const std::string path = dir / "planet.glb";
    const FileResult written =
        writeMesh(exportSourceOf(*planet), path, MeshFormat::Glb, c.weld, MeshLayout{c.printSize, UpAxis::Y});
    ASSERT_TRUE(written.ok) << written.message;

    const CommandRun validation = validate(path);
    ASSERT_NE(validation.output.find("errors "), std::string::npos) << validation.output << kInstallHint;
    EXPECT_EQ(validation.status, 0) << validation.output;
    EXPECT_NE(validation.output.find("errors 0 warnings 0 infos 0 hints 0\n"), std::string::npos)
        << validation.output;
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
                    GlbCase{"Detail20ErodedPrintSize", 20, 20000, false, 1000.0f}),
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
