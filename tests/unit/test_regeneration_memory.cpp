#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "support/AddressSpace.h"
#include "ui/PlanetView.h"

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
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

int regenerateAtDetailThousandThenCheckTheSmallPlanetSurvives() {
    std::ostringstream output;
    std::cout.rdbuf(output.rdbuf());
    PlanetView planet(ComputePath::Fast);
    planet.model.settings.meshDetail = 12;
    if (!planet.model.generateKeepingPreviousOnFailure()) return 1;
    const std::vector<Vertex> before = planet.model.vertices;
    const size_t indexCount = planet.model.indices.size();
    auto brushes = [&planet] {
        return std::vector{planet.model.brushOf(0), planet.model.brushOf(2 * 12 + 2)};
    };
    const auto brushesBefore = brushes();

    planet.model.settings.meshDetail = 1000; // 360 MB of vertices alone: more than the limit allows
    planet.rebuildAndUpload();               // fails before anything would reach the GPU, so no GL is needed
    if (planet.model.unbuildableDetail != 1000) return 2;
    if (planet.model.settings.meshDetail != 12) return 3;
    if (planet.model.vertices.size() != before.size() || planet.model.indices.size() != indexCount) return 4;
    const auto brushesAfter = brushes();
    for (size_t b = 0; b < brushesBefore.size(); ++b) {
        if (brushesAfter[b].size() != brushesBefore[b].size()) return 4;
        for (size_t k = 0; k < brushesBefore[b].size(); ++k)
            if (brushesAfter[b][k].vertex != brushesBefore[b][k].vertex ||
                brushesAfter[b][k].weight != brushesBefore[b][k].weight)
                return 4;
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (planet.model.vertices[i].position != before[i].position ||
            planet.model.vertices[i].normal != before[i].normal)
            return 5;
    if (output.str() !=
        "Not enough memory to build the planet at Mesh Detail 1000; keeping the previous planet.\n")
        return 6;
    // The kept planet still erodes: the grid and the detail agree.
    planet.model.settings.meshDetail = 12;
    if (!planet.model.generateKeepingPreviousOnFailure()) return 7;
    return 0;
}

TEST(RegenerationMemory, RunningOutKeepsThePreviousPlanetAndSaysSoOnce) {
    if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    EXPECT_EQ(runWithAddressSpaceLimit(200u << 20, regenerateAtDetailThousandThenCheckTheSmallPlanetSurvives),
              0);
}

} // namespace
