// Batch mode's check of the meshes asked for against their formats' limits, at the detail the planet
// will have: made before any work, so a planet is never built for a file that could not hold it.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/CommandLine.h"
#include "batch/OutputChecks.h"

namespace {

// Runs the arguments through the real command-line parser, so a case fails here if its flags no
// longer parse. The vector is taken by value because the program name has to be put in front,
// where argv[0] stands.
HeadlessOptions optionsOf(std::vector<const char*> args) {
    args.insert(args.begin(), "geodrome-batch");
    std::ostringstream out, err;
    int exitCode = -1;
    const std::optional<HeadlessOptions> options =
        parseCommandLine(int(args.size()), args.data(), out, err, exitCode, BatchEntry::GeodromeBatch);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function with
    // a result cannot do. After a failed parse the test goes on with default options.
    EXPECT_TRUE(options) << err.str();
    return options.value_or(HeadlessOptions{});
}

struct Case {
    const char* name;
    std::vector<const char*> args;
    // Handed to meshLimitProblem beside the options, since no case sets a detail in its arguments.
    int32_t detail;
    // The whole message, compared exactly; empty when every mesh asked for fits.
    std::string problem;
};

// 8192 gives 6 * 8192 * 8192 = 402,653,184 vertices, so 22.5 GiB comes to 60 bytes for each,
// triangles included.
const std::string kGlbAt8192 =
    "Could not write big.glb: a GLB cannot exceed 4 GiB, and this planet's would be "
    "22.5 GiB; write it as OBJ or PLY, or at a lower Mesh Detail.";

TEST(MeshLimitChecks, TheFirstMeshPastItsFormatsLimitIsNamedWithItsSize) {
    // The second case passes --obj before --glb yet expects the GLB in the message, so the order
    // of the checks is not the order of the arguments.
    const Case cases[] = {
        {"a GLB at 8192", {"--glb", "big.glb"}, 8192, kGlbAt8192},
        {"the GLB named first, before the textured OBJ",
         {"--textured", "--obj", "big.obj", "--glb", "big.glb"},
         8192,
         "Could not write big.glb: a GLB cannot exceed 4 GiB, and this planet's would be at least 27.0 GiB; "
         "write it as OBJ or PLY, or at a lower Mesh Detail."},
        {"a textured PLY at 8192",
         {"--textured", "--ply", "big.ply"},
         8192,
         "Could not write big.ply: texturing this planet takes a copy of it of 45.0 GiB in memory, and a "
         "textured mesh may take 8.0 GiB; write it untextured, or at a lower Mesh Detail."},
        {"OBJ, PLY and STL at 8192, streamed",
         {"--obj", "a.obj", "--ply", "a.ply", "--stl", "a.stl"},
         8192,
         ""},
        {"welded OBJ, PLY and STL at 8192, streamed too",
         {"--weld", "--obj", "a.obj", "--ply", "a.ply", "--stl", "a.stl"},
         8192,
         ""},
        {"every mesh welded and textured at the window's largest",
         {"--weld", "--textured", "--glb", "a.glb", "--obj", "a.obj", "--ply", "a.ply", "--stl", "a.stl"},
         1000,
         ""},
        {"no mesh at all", {"--heightmap", "h.png"}, 8192, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(meshLimitProblem(optionsOf(c.args), c.detail), c.problem) << c.name;
}

} // namespace
