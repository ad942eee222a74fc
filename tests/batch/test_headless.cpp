// Batch mode's command line and run, in process: options, their errors, the progress line, and a small
// planet built, eroded and written with no GL context.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "batch/Headless.h"

namespace {

struct Parsed {
    std::optional<HeadlessOptions> options;
    int exitCode = -1;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "geodrome");
    std::ostringstream out, err;
    Parsed parsed;
    parsed.options = parseCommandLine(int(args.size()), args.data(), out, err, parsed.exitCode);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

TEST(HeadlessCommandLine, TakesEveryOption) {
    const Parsed p = parse({"--headless", "--preset",     "p.json", "--detail",
                            "20",         "--droplets",   "20000",  "--glb",
                            "a.glb",      "--obj",        "a.obj",  "--ply",
                            "a.ply",      "--heightmap",  "h.png",  "--heightmap-width",
                            "300",        "--cube-faces", "faces",  "--quiet"});
    ASSERT_TRUE(p.options) << p.err;
    const HeadlessOptions& o = *p.options;
    EXPECT_EQ(o.preset, "p.json");
    EXPECT_EQ(o.detail, 20);
    EXPECT_EQ(o.droplets, 20000);
    EXPECT_EQ(o.glb, "a.glb");
    EXPECT_EQ(o.obj, "a.obj");
    EXPECT_EQ(o.ply, "a.ply");
    EXPECT_EQ(o.heightmap, "h.png");
    EXPECT_EQ(o.heightmapWidth, 300);
    EXPECT_EQ(o.cubeFaces, "faces");
    EXPECT_TRUE(o.quiet);

    const Parsed defaults = parse({"--headless", "--glb", "a.glb"});
    ASSERT_TRUE(defaults.options);
    EXPECT_FALSE(defaults.options->detail);
    EXPECT_FALSE(defaults.options->droplets);
    EXPECT_EQ(defaults.options->heightmapWidth, 2048);
}

TEST(HeadlessCommandLine, HelpListsEveryOptionAndEndsWithStatusZero) {
    const Parsed p = parse({"--help"});
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitCode, 0);
    for (const char* option : {"--headless", "--preset", "--detail", "--droplets", "--glb", "--obj", "--ply",
                               "--heightmap ", "--heightmap-width", "--cube-faces", "--quiet", "Exit status"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option << " missing from\n" << p.out;
}

struct BadLine {
    std::vector<const char*> args;
    const char* said;
};

class HeadlessBadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(HeadlessBadCommandLine, IsExplainedAndEndsWithTheUsageStatus) {
    const Parsed p = parse(GetParam().args);
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitCode, kExitUsage);
    EXPECT_NE(p.err.find(GetParam().said), std::string::npos) << p.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessBadCommandLine,
    testing::Values(
        BadLine{{"--glb", "a.glb"}, "\"--glb\" needs --headless"},
        BadLine{{"--detail", "20"}, "\"--detail\" needs --headless"},
        BadLine{{"planet.json"}, "\"planet.json\" needs --headless"},
        BadLine{{"--headless"}, "Nothing to write"},
        BadLine{{"--headless", "--glb", "a.glb", "--bogus"}, "Unexpected argument \"--bogus\""},
        BadLine{{"--headless", "--glb", "a.glb", "--detail", "many"}, "many"},
        BadLine{{"--headless", "--glb", "a.glb", "--droplets", "-5"}, "--droplets"},
        BadLine{{"--headless", "--glb", "a.glb", "--droplets", "3000000000"}, "--droplets"},
        BadLine{{"--headless", "--glb", "a.glb", "--heightmap-width", "512"}, "needs --heightmap"},
        BadLine{{"--headless", "--heightmap", "h.png", "--heightmap-width", "1"}, "--heightmap-width"},
        BadLine{{"--headless", "--glb"}, "--glb"}));

TEST(HeadlessProgress, ShowsTheShareTheRateAndTheTimeLeft) {
    EXPECT_EQ(progressLine(1000000, 5000000, 2.0),
              "Eroding [####....................] 1,000,000 / 5,000,000  20.0%  500,000/s  0:08 left");
    EXPECT_EQ(progressLine(0, 5000000, 0.0),
              "Eroding [........................] 0 / 5,000,000  0.0%  --/s  --:-- left");
    EXPECT_EQ(progressLine(5000000, 5000000, 3725.0),
              "Eroding [########################] 5,000,000 / 5,000,000  100.0%  1,342/s  1:02:05 taken");
}

class HeadlessRun : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/geodrome-headless-XXXXXX";
        dir = ::mkdtemp(name);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    int run(const HeadlessOptions& options) {
        std::ostringstream o, e;
        const int status = runHeadless(options, o, e, false);
        out = o.str();
        err = e.str();
        return status;
    }
    std::filesystem::path dir;
    std::string out, err;
};

TEST_F(HeadlessRun, BuildsErodesAndWritesEachFileSayingWhere) {
    HeadlessOptions options;
    options.detail = 12;
    options.droplets = 3000; // one full batch and a short one
    options.glb = (dir / "p.glb").string();
    options.heightmap = (dir / "h.png").string();
    options.heightmapWidth = 64;
    options.cubeFaces = (dir / "p").string();
    EXPECT_EQ(run(options), kExitWritten) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("Mesh Detail 12"), std::string::npos) << out;
    EXPECT_NE(out.find("Eroded 3,000 droplets"), std::string::npos) << out;
    for (const char* file : {"p.glb", "h.png", "p_face0.png", "p_face5.png"}) {
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
        EXPECT_NE(out.find((dir / file).string()), std::string::npos) << file << " not named in\n" << out;
    }
}

TEST_F(HeadlessRun, ABadPresetOrAnUnwritableFileEndsWithAStatusAndTheProblem) {
    std::ofstream(dir / "bad.json") << "{\"meshDetail\": \"fine\"}";
    HeadlessOptions options;
    options.preset = (dir / "bad.json").string();
    options.glb = (dir / "p.glb").string();
    EXPECT_EQ(run(options), kExitUsage);
    EXPECT_NE(err.find("\"meshDetail\""), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "p.glb"));

    options.preset.clear();
    options.detail = 1; // below the range: the controls' lower bound, and a note
    options.droplets = 0;
    options.obj = (dir / "missing" / "p.obj").string();
    options.quiet = true;
    EXPECT_EQ(run(options), kExitFailed);
    EXPECT_NE(err.find("using 2"), std::string::npos) << err;
    EXPECT_NE(err.find("missing/p.obj"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(dir / "p.glb")) << "the other outputs are still written";
    EXPECT_EQ(out, "") << "quiet";
}

} // namespace
