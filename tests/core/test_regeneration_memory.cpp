#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "planet/PlanetModel.h"
#include "support/AddressSpace.h"
#include "support/ChildProcess.h"
#include "support/OutputCapture.h"

namespace {

// Runs `body` in a child process whose address space is limited to what it uses now plus `headroom`;
// returns the child's exit status (the body's checks map to non-zero statuses).
int runWithAddressSpaceLimit(size_t headroom, int (*body)()) {
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        limitAddressSpace(headroom);
        _exit(body());
    }
    const std::optional<int> ended = waitForChild(child, std::chrono::seconds(300));
    if (!ended) return 99; // still running after five minutes: stopped
    const int status = *ended;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

int regenerateAtDetailThousandThenCheckTheSmallPlanetSurvives() {
    const OutputCapture output;
    PlanetModel planet(ComputePath::Fast);
    planet.settings.meshDetail = 12;
    if (!planet.generateKeepingPreviousOnFailure()) return 1;
    const std::vector<Vertex> before = planet.vertices;
    const size_t indexCount = planet.indices.size();
    auto brushes = [&planet] { return std::vector{planet.brushOf(0), planet.brushOf(2 * 12 + 2)}; };
    const auto brushesBefore = brushes();

    planet.settings.meshDetail = 1000; // 360 MB of vertices alone: more than the limit allows
    if (planet.generateKeepingPreviousOnFailure() || planet.unbuildableDetail != 1000) return 2;
    if (planet.settings.meshDetail != 12) return 3;
    if (planet.vertices.size() != before.size() || planet.indices.size() != indexCount) return 4;
    const auto brushesAfter = brushes();
    for (size_t b = 0; b < brushesBefore.size(); ++b) {
        if (brushesAfter[b].size() != brushesBefore[b].size()) return 4;
        for (size_t k = 0; k < brushesBefore[b].size(); ++k)
            if (brushesAfter[b][k].vertex != brushesBefore[b][k].vertex ||
                brushesAfter[b][k].weight != brushesBefore[b][k].weight)
                return 4;
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (planet.vertices[i].position != before[i].position ||
            planet.vertices[i].normal != before[i].normal)
            return 5;
    if (!output.text().empty()) return 6; // the window says it, not the model
    // The kept planet still erodes: the grid and the detail agree.
    planet.settings.meshDetail = 12;
    if (!planet.generateKeepingPreviousOnFailure()) return 7;
    return 0;
}

TEST(RegenerationMemory, RunningOutKeepsThePreviousPlanetAndNamesTheDetail) {
    if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    EXPECT_EQ(runWithAddressSpaceLimit(200u << 20, regenerateAtDetailThousandThenCheckTheSmallPlanetSurvives),
              0);
}

} // namespace
