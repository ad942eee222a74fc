// The GLB export judged by the Khronos glTF validator (tests/reference/validate_gltf.js, on node): no
// error and no warning, welded or not, eroded or not, on the smallest grid and a larger one.
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/PlanetFiles.h"
#include "planet/PlanetModel.h"

using namespace iotest;

namespace {

const char* const kInstallHint =
    "node and the gltf-validator package are needed: run `npm ci --prefix tests/reference` from the "
    "repository root (scripts/deps does)";

struct Validation {
    int status = -1; // the script's exit status: 0 clean, 1 errors or warnings, 2 unreadable
    std::string report;
};

// Runs from the repository root, where ctest starts the tests.
Validation validate(const std::string& path) {
    Validation result;
    const std::string command = "node tests/reference/validate_gltf.js '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), int(buffer.size()), pipe) != nullptr) result.report += buffer.data();
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

struct GlbCase {
    const char* name;
    int32_t detail;
    int32_t droplets; // 0: uneroded
    bool weld;
};

std::unique_ptr<PlanetModel> planetAt(int32_t detail, int32_t droplets) {
    auto planet = std::make_unique<PlanetModel>();
    planet->meshDetail = detail;
    planet->maxErosionDroplets = droplets;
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

TEST_P(GltfValidator, FindsNoErrorAndNoWarning) {
    const GlbCase& c = GetParam();
    const std::unique_ptr<PlanetModel> planet = planetAt(c.detail, c.droplets);
    const std::string path = dir / "planet.glb";
    const FileResult written = writeMesh(exportSourceOf(*planet), path, MeshFormat::Glb, c.weld);
    ASSERT_TRUE(written.ok) << written.message;

    const Validation validation = validate(path);
    ASSERT_NE(validation.report.find("errors "), std::string::npos) << validation.report << kInstallHint;
    EXPECT_EQ(validation.status, 0) << validation.report;
    EXPECT_NE(validation.report.find("errors 0 warnings 0"), std::string::npos) << validation.report;
}

INSTANTIATE_TEST_SUITE_P(
    Planets, GltfValidator,
    testing::Values(GlbCase{"Detail2", 2, 0, false}, GlbCase{"Detail2Welded", 2, 0, true},
                    GlbCase{"Detail2Eroded", 2, 500, false}, GlbCase{"Detail2ErodedWelded", 2, 500, true},
                    GlbCase{"Detail20", 20, 0, false}, GlbCase{"Detail20Welded", 20, 0, true},
                    GlbCase{"Detail20Eroded", 20, 20000, false},
                    GlbCase{"Detail20ErodedWelded", 20, 20000, true}),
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

    const Validation validation = validate(path);
    EXPECT_EQ(validation.status, 1) << validation.report << kInstallHint;
    EXPECT_NE(validation.report.find("ACCESSOR_INDEX_OOB"), std::string::npos) << validation.report;
}

} // namespace
