// The regions that share the parallel droplets out between threads: a droplet that starts in a block
// away from the border must lie at least two reaches from every droplet of another thread, however the
// blocks were cut, or two threads could wear the same vertex at once and the terrain would depend on
// the timing. And the cuts give each thread its share of the work.
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "planet/DropletPhysics.h"
#include "planet/Random.h"
#include "planet/fast/DropletReach.h"
#include "planet/fast/DropletRegions.h"

namespace {

struct Start {
    glm::vec3 centre;
    int32_t block;
};

std::vector<Start> starts(int32_t n, int32_t count) {
    std::vector<Start> result;
    Random15 random(3);
    for (int32_t k = 0; k < count; ++k) {
        const DropletPosition first = dropletFirstPlace(n, random);
        result.push_back({fast::dropletCentre(n, first), fast::regionBlock(n, first)});
    }
    return result;
}

// Uneven costs, so that the cuts fall inside faces and rows as well as between them.
void unevenCosts(fast::DropletRegions& regions, uint64_t seed) {
    Random15 random(seed);
    for (double& cost : regions.cost) cost = 1.0 + double(random.next() % 100) * double(random.next() % 100);
    fast::shareRegions(regions);
}

TEST(DropletRegions, DropletsAwayFromTheBorderLieFarFromEveryOtherThreadsDroplets) {
    struct Case {
        int32_t n;
        unsigned threads;
        uint64_t costs; // 0: even
    };
    const Case cases[] = {{300, 2, 0}, {300, 2, 7}, {1000, 2, 5}, {1000, 3, 0}, {600, 4, 9}, {2000, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("detail " + std::to_string(c.n) + ", threads " + std::to_string(c.threads));
        const double near = 2.0 * fast::dropletReach(c.n, 30, 3);
        fast::DropletRegions regions = fast::makeDropletRegions(c.n, near, c.threads);
        if (c.costs != 0) unevenCosts(regions, c.costs);
        const std::vector<Start> all = starts(c.n, 2500);
        int64_t interiorPairs = 0;
        for (const Start& a : all) {
            if (regions.border[size_t(a.block)]) continue;
            for (const Start& b : all) {
                if (regions.owner[size_t(b.block)] == regions.owner[size_t(a.block)]) continue;
                ++interiorPairs;
                ASSERT_GE(glm::distance(a.centre, b.centre), near)
                    << "blocks " << a.block << " and " << b.block;
            }
        }
        EXPECT_GT(interiorPairs, 0) << "some droplets start away from the border";
    }
}

TEST(DropletRegions, EachThreadGetsItsShareOfTheCost) {
    for (unsigned threads : {2u, 3u, 8u, 200u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        fast::DropletRegions regions = fast::makeDropletRegions(1000, 0.1, threads);
        unevenCosts(regions, threads);
        std::vector<double> share(threads, 0.0);
        double total = 0, largest = 0;
        for (int32_t b = 0; b < fast::kRegionBlocks; ++b) {
            ASSERT_LT(regions.owner[size_t(b)], threads);
            share[regions.owner[size_t(b)]] += regions.cost[size_t(b)];
            total += regions.cost[size_t(b)];
            largest = std::max(largest, regions.cost[size_t(b)]);
        }
        // A cut falls at a block's middle: a thread is off its share by a block at each end at most.
        for (double s : share) EXPECT_LE(std::abs(s - total / threads), largest);
    }
}

TEST(DropletRegions, CuttingAgainReportsAChangeOnlyWhenOneHappens) {
    fast::DropletRegions regions = fast::makeDropletRegions(300, 0.5, 2);
    EXPECT_FALSE(fast::shareRegions(regions)) << "the same costs cut the same way";
    regions.cost[0] = 1e6;
    EXPECT_TRUE(fast::shareRegions(regions));
}

} // namespace
