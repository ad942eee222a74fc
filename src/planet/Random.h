#pragma once
// The erosion's pseudo-random integers: uniform in 0 ... 32767, the same sequence in every run.
#include <cstdint>

class Random15 {
public:
    static constexpr int32_t kMax = 32767;
    explicit Random15(uint64_t seed = 0) : mState(seed) {}
    int32_t next(); // 0 ... kMax
private:
    uint64_t mState;
};

extern Random15 randomGenerator; // process-wide, never reseeded
