// Batch mode's memory check: a run that cannot fit in what the machine and the process's limits leave is
// refused before any work, with what it needs and what there is; and the model it goes by is not below
// what a run really takes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "batch/Headless.h"
#include "batch/MemoryFit.h"
#include "io/IoTestSupport.h"
#include "support/AddressSpace.h"
#include "support/ChildProcess.h"
#include "support/SameBytes.h"

using namespace iotest;

namespace {

// The room a child keeps under its limit: more than detail 40 needs, far less than detail 4096's 2 GB.
constexpr rlim_t kRoom = rlim_t(700) << 20;

// The held amount, in bytes, of a "Name: 123 kB" line of /proc/self/status.
rlim_t heldNow(const char* name) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(std::string(name) + ":", 0) == 0)
            return rlim_t(std::stoull(line.substr(line.find(':') + 1))) << 10;
    return 0;
}

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs `options` in a child whose `resource` is limited to what it holds of it (`held`) plus kRoom.
Outcome runLimited(const HeadlessOptions& options, int resource, const char* held, const ScratchDir& dir) {
    const std::string errPath = dir / "err.txt";
    const pid_t child = forkChild([&] {
        const rlim_t limit = heldNow(held) + kRoom;
        const rlimit value{limit, limit};
        if (::setrlimit(resource, &value) != 0) return 99;
        std::ostringstream out, err;
        const int status = runHeadless(options, out, err, false);
        std::ofstream(errPath) << err.str();
        return status;
    });
    const std::optional<int> status = waitForChild(child, std::chrono::seconds(120));
    Outcome outcome;
    if (status && WIFEXITED(*status)) outcome.status = WEXITSTATUS(*status);
    outcome.err = readFile(errPath);
    return outcome;
}

TEST(MemoryFit, ARunThatCannotFitIsRefusedBeforeAnyWork) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    struct Case {
        const char* name;
        int resource;
        const char* held; // what the limit counts, in /proc/self/status
        int32_t detail;
        int expected;
    };
    const Case cases[] = {
        {"address space, detail 4096", RLIMIT_AS, "VmSize", 4096, kExitUsage},
        {"data, detail 4096", RLIMIT_DATA, "VmData", 4096, kExitUsage},
        {"address space, detail 40", RLIMIT_AS, "VmSize", 40, kExitWritten},
        {"data, detail 40", RLIMIT_DATA, "VmData", 40, kExitWritten},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        HeadlessOptions options;
        options.detail = c.detail;
        options.droplets = 100;
        options.threads = 2;
        options.heightmap = dir / "h.png";
        options.heightmapWidth = 64;
        options.quiet = true;
        const Outcome outcome = runLimited(options, c.resource, c.held, dir);
        EXPECT_EQ(outcome.status, c.expected) << c.name << ": " << outcome.err;
        EXPECT_EQ(std::filesystem::exists(dir / "h.png"), c.expected == kExitWritten) << c.name;
        if (c.expected == kExitUsage) {
            const std::string said =
                "Not enough memory for Mesh Detail 4096 and the files asked for: it needs about ";
            EXPECT_EQ(outcome.err.rfind(said, 0), 0u) << c.name << ": " << outcome.err;
            EXPECT_NE(outcome.err.find(" MB is available; nothing was built or written.\n"),
                      std::string::npos)
                << c.name << ": " << outcome.err;
        } else {
            EXPECT_EQ(outcome.err, "") << c.name;
        }
    }
}

TEST(MemoryFit, AFitOrNotSaysBothAmounts) {
    EXPECT_EQ(memoryFitProblem(100e6, 200e6, 300), "");
    EXPECT_EQ(memoryFitProblem(100e6, std::nullopt, 300), "") << "nothing known: the run goes ahead";
    EXPECT_EQ(
        memoryFitProblem(2500e6, 1200e6, 4096),
        "Not enough memory for Mesh Detail 4096 and the files asked for: it needs about 2500 MB, and 1200 MB "
        "is available; nothing was built or written.");
}

// The peak resident memory of real runs, each in a child of its own (wait4 gives that child's alone),
// against the model: never below it, and not so far above it that runs that would fit are refused.
TEST(MemoryFit, TheModelIsAtLeastTheMeasuredPeak) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's shadow memory is no part of the model";
    struct Case {
        const char* name;
        void (*ask)(HeadlessOptions&, const ScratchDir&);
    };
    const Case cases[] = {
        {"heightmap", [](HeadlessOptions& o, const ScratchDir& d) { o.heightmap = d / "h.png"; }},
        {"geotiff", [](HeadlessOptions& o, const ScratchDir& d) { o.geotiff = d / "g.tif"; }},
        {"erosion maps", [](HeadlessOptions& o, const ScratchDir& d) { o.erosionMaps = d / "e"; }},
        {"glb", [](HeadlessOptions& o, const ScratchDir& d) { o.glb = d / "a.glb"; }},
        {"welded ply",
         [](HeadlessOptions& o, const ScratchDir& d) {
             o.ply = d / "a.ply";
             o.weld = true;
         }},
        {"stl", [](HeadlessOptions& o, const ScratchDir& d) { o.stl = d / "a.stl"; }},
        {"textured welded obj",
         [](HeadlessOptions& o, const ScratchDir& d) {
             o.obj = d / "a.obj";
             o.textured = true;
             o.weld = true;
         }},
        {"colour map and erosion maps",
         [](HeadlessOptions& o, const ScratchDir& d) {
             o.colourMap = d / "c.png";
             o.erosionMaps = d / "e";
         }},
    };
    constexpr int32_t kDetail = 600;
    for (const Case& c : cases) {
        ScratchDir dir;
        HeadlessOptions options;
        options.detail = kDetail;
        options.droplets = 2000;
        options.threads = 2;
        options.heightmapWidth = 4 * kDetail;
        options.quiet = true;
        c.ask(options, dir);
        const pid_t child = forkChild([&] {
            std::ostringstream out, err;
            return runHeadless(options, out, err, false);
        });
        int status = 0;
        rusage usage{};
        ASSERT_EQ(::wait4(child, &status, 0, &usage), child) << c.name;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitWritten) << c.name;
        const double measured = double(usage.ru_maxrss) * 1024.0;
        const double expected = expectedPeakBytes(options, kDetail, ComputePath::Fast);
        EXPECT_GE(expected, measured) << c.name;
        EXPECT_LE(expected, 1.5 * measured + 64e6) << c.name;
    }
}

} // namespace
