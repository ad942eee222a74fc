#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "planet/Random.h"

TEST(Random15, SameSequenceInEveryRun) {
    // Pinned: every planet's erosion depends on these draws.
    Random15 fresh;
    std::vector<int32_t> first;
    for (int i = 0; i < 6; ++i) first.push_back(fresh.next());
    EXPECT_EQ(first, (std::vector<int32_t>{29713, 15679, 17662, 22322, 26270, 12546}));

    Random15 again;
    for (int32_t value : first) EXPECT_EQ(again.next(), value);
}

TEST(Random15, SeedZeroIsTheDefaultSequence) {
    // The seed setting's default must give the droplets of every planet made before it existed.
    Random15 fresh, seeded(0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(seeded.next(), fresh.next());
}

TEST(Random15, SeedsGiveDifferentSequences) {
    Random15 a(1), b(2);
    int same = 0;
    for (int i = 0; i < 100; ++i) same += a.next() == b.next();
    // Unrelated 15-bit streams agree on about 100/32768 of a match in 100 draws, so a rare
    // coincidence passes.
    EXPECT_LT(same, 5);
}

TEST(Random15, UniformOverFifteenBits) {
    Random15 random(3);
    constexpr int kDraws = 1 << 20;
    std::array<int, 16> buckets{};
    int32_t lowest = Random15::kMax, highest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int32_t r = random.next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, Random15::kMax);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        // The top four of the fifteen bits choose the bucket: 32767 >> 11 is 15, the last index.
        ++buckets[size_t(r >> 11)];
    }
    // Each value is expected about 32 times in 2^20 draws, so both ends should turn up.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, Random15::kMax);
    // 65536 draws expected per bucket, give or take 3276, about 5%.
    for (int count : buckets) EXPECT_NEAR(count, kDraws / 16, kDraws / 16 / 20);
}

TEST(Random15, AdvanceIsThatManyDraws) {
    for (const uint64_t draws : {0u, 1u, 2u, 3u, 64u, 1535u, 3u * 1024u, 100000u}) {
        Random15 drawn(7), jumped(7);
        for (uint64_t i = 0; i < draws; ++i) drawn.next();
        jumped.advance(draws);
        EXPECT_TRUE(jumped == drawn) << draws << " draws";
    }
}
