#pragma once
// The erosion's pseudo-random integers: uniform in 0 ... 32767, the same sequence in every run.
// PCG32 (XSH-RR) reduced to its 15 high bits, which are the best-mixed ones.
#include <cstdint>

class Random15 {
public:
    static constexpr int32_t kMax = 32767;

    // The usual PCG32 seeding: one step from zero, add the seed, one more step.
    explicit constexpr Random15(uint64_t seed = 0) {
        step();
        mState += seed;
        step();
    }

    // 0 ... kMax. Inline: a droplet draws several, and the fast path's prefetching draws ahead too.
    constexpr int32_t next() {
        const uint64_t old = mState;
        step();
        const uint32_t xorShifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        const uint32_t rotation = uint32_t(old >> 59u);
        const uint32_t bits = (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
        return int32_t(bits >> 17u);
    }

    // As `draws` calls of next(), in about 64 steps however many: PCG's jump ahead, which composes the
    // generator's step with itself by squaring.
    constexpr void advance(uint64_t draws) {
        uint64_t multiplier = kMultiplier, increment = kIncrement;
        uint64_t totalMultiplier = 1, totalIncrement = 0;
        for (; draws > 0; draws >>= 1) {
            if (draws & 1u) {
                totalMultiplier *= multiplier;
                totalIncrement = totalIncrement * multiplier + increment;
            }
            increment *= multiplier + 1;
            multiplier *= multiplier;
        }
        mState = mState * totalMultiplier + totalIncrement;
    }

    // The same state: the same numbers from here on.
    friend constexpr bool operator==(const Random15&, const Random15&) = default;

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr uint64_t kIncrement = 1442695040888963407ULL; // odd: full period

    constexpr void step() { mState = mState * kMultiplier + kIncrement; }

    uint64_t mState = 0;
};
