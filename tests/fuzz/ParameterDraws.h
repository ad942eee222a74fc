#pragma once
// Parameter sets as a user can make them with the "Planet Controls" window: every field the window
// edits, dragged anywhere in its slider's range or typed (bounded fields are then pulled back into their
// range, as the window does each frame; the others keep what was typed). Set i of seed s is always the
// same set, so one finding can be replayed alone.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "planet/PlanetSettings.h"

// SplitMix64: small, fast and good enough to spread draws over the ranges.
class Draws {
public:
    explicit Draws(uint64_t seed) : mState(seed) {}

    uint64_t next() {
        uint64_t z = (mState += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
    bool chance(double p) { return unit() < p; }
    float between(double lo, double hi) { return float(lo + (hi - lo) * unit()); }
    int32_t integer(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint64_t(hi - lo + 1)); }
    // Magnitudes spread evenly over the decades from 10^lo to 10^hi, either sign.
    float decades(double lo, double hi) {
        const double magnitude = std::pow(10.0, lo + (hi - lo) * unit());
        return float(chance(0.5) ? magnitude : -magnitude);
    }

private:
    uint64_t mState;
};

struct DrawOptions {
    int32_t minDetail = 2;
    int32_t maxDetail = 40;
    double typedOffsetLimit = 1e6;
    // Typing "1e39" into an unbounded slider reads as infinity, which the window refuses (finiteOr);
    // off unless asked for.
    bool typedOverflow = false;
    // The droplets a batch runs: where batches end changes nothing, but their number is the run's time.
    int32_t maxDropletsPerBatch = 2000;
};

// The settings of set `index` under `seed`, clamped as one frame of the controls window clamps them.
PlanetSettings drawSettings(uint64_t seed, int64_t index, const DrawOptions& options);

// Every field the controls edit, one "name = value" per line, with enough digits to type it back.
std::string describeSettings(const PlanetSettings& settings);
