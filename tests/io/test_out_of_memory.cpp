// An export that runs out of memory says so, wherever the memory ran out (a buffer, deflate's own state,
// the file's buffer), and leaves nothing behind.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/PlanetFiles.h"
#include "planet/WorkerCount.h"
#include "support/AddressSpace.h"
#include "support/ChildProcess.h"

using namespace iotest;

namespace {

TEST(OutOfMemory, EveryShortageOfMemoryIsReportedAsOne) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    const TestPlanet planet = terrainPlanet(24);
    ExportSource source;
    source.settings = planet.settings;
    source.vertices = planet.vertices;
    source.indices = planet.indices;
    ScratchDir dir, logs;
    // One thread, so that every allocation is made on the calling thread; the headroom grows from nothing
    // to more than a heightmap needs, 64 KiB at a time, so that each allocation on the way fails once.
    const pid_t child = forkChild([&] {
        setWorkerCount(1);
        std::ofstream log(logs / "results");
        rlimit unlimited{};
        ::getrlimit(RLIMIT_AS, &unlimited);
        for (rlim_t headroom = 0; headroom <= rlim_t(8 << 20); headroom += 64 << 10) {
            rlimit limited = unlimited;
            limited.rlim_cur = addressSpaceInUse() + headroom;
            ::setrlimit(RLIMIT_AS, &limited);
            const FileResult result = writeHeightmap(source, dir / "height.png", 1024);
            ::setrlimit(RLIMIT_AS, &unlimited);
            log << result.ok << '\t' << result.message << '\n';
        }
        return 0;
    });
    const std::optional<int> status = waitForChild(child, std::chrono::seconds(300));
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the writer did not end well";
    std::ifstream results(logs / "results");
    size_t failures = 0, successes = 0;
    for (std::string line; std::getline(results, line);) {
        if (line.starts_with("1")) {
            ++successes;
            continue;
        }
        ++failures;
        EXPECT_NE(line.find("not enough memory"), std::string::npos) << line;
    }
    EXPECT_GT(failures, 0u) << "the smallest headroom should not be enough";
    EXPECT_GT(successes, 0u) << "the largest headroom should be enough";
    for (const std::string& name : dir.entries())
        EXPECT_EQ(name, "height.png") << "a temporary stayed behind";
}

} // namespace
