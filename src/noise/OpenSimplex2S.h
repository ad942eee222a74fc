#pragma once
// 3-D OpenSimplex2S gradient noise. It returns, value for value, what FastNoise Lite returns for
// NoiseType_OpenSimplex2S with RotationType3D_None and no fractal (DomainWarpProgressive acts as none in
// GetNoise), including the library's default 3-D coordinate rotation and its frequency multiply.
// Float is the scalar type, as the library's float/double switch: the program uses float.
//
// Integer hashing is done in uint32_t, where the library relies on 32-bit wrap-around, and lattice cells
// are found with a true floor, as the library's JavaScript port does.
#include <cmath>
#include <cstdint>
#include <limits>

enum class NoiseType { OpenSimplex2S };
enum class RotationType3D { None };
// Numbered as in the library.
enum class FractalType { None = 0, DomainWarpProgressive = 4 };

template <typename Float> class OpenSimplex2S {
public:
    void SetSeed(int32_t seed) { mSeed = seed; }
    void SetFrequency(Float frequency) { mFrequency = frequency; }
    void SetNoiseType(NoiseType type) { mNoiseType = type; }
    void SetRotationType3D(RotationType3D type) { mRotationType = type; }
    // The fractal settings are kept but, with the only fractal type on offer, never used: GetNoise is one
    // octave.
    void SetFractalType(FractalType type) { mFractalType = type; }
    void SetFractalOctaves(int32_t octaves) { mOctaves = octaves; }
    void SetFractalLacunarity(Float lacunarity) { mLacunarity = lacunarity; }
    void SetFractalGain(Float gain) { mGain = gain; }
    void SetFractalWeightedStrength(Float strength) { mWeightedStrength = strength; }
    void SetFractalPingPongStrength(Float strength) { mPingPongStrength = strength; }

    int32_t GetSeed() const { return mSeed; }
    Float GetFrequency() const { return mFrequency; }

    // Noise at (x, y, z), about -1 ... 1; NaN when a coordinate is not finite.
    Float GetNoise(Float x, Float y, Float z) const {
        x *= mFrequency;
        y *= mFrequency;
        z *= mFrequency;
        // The library's default 3-D transform for OpenSimplex2S: a half-turn about the main diagonal, a
        // rotation rather than a skew.
        const Float r = (x + y + z) * Float(2.0 / 3.0);
        return singleOpenSimplex2S(static_cast<uint32_t>(mSeed), r - x, r - y, r - z);
    }

    // Public so that the batched version (fast/OpenSimplex2S.h) reads the very same tables.
    static constexpr uint32_t kPrimes[3] = {501125321u, 1136930381u, 1720413743u};
    static constexpr uint32_t kHashMultiplier = 0x27d4eb2du;
    static constexpr uint32_t kSecondLatticeSeedOffset = 1293373u;
    static constexpr Float kNormalisation = Float(9.046026385208288);

    // 64 gradients (x, y, z, unused): the 12 cube edges repeated, then 4 of them again to fill the power of
    // two.
    // clang-format off
    static constexpr Float kGradients[256] = {
        0, 1, 1, 0,  0,-1, 1, 0,  0, 1,-1, 0,  0,-1,-1, 0,  1, 0, 1, 0, -1, 0, 1, 0,  1, 0,-1, 0, -1, 0,-1, 0,
        1, 1, 0, 0, -1, 1, 0, 0,  1,-1, 0, 0, -1,-1, 0, 0,  0, 1, 1, 0,  0,-1, 1, 0,  0, 1,-1, 0,  0,-1,-1, 0,
        1, 0, 1, 0, -1, 0, 1, 0,  1, 0,-1, 0, -1, 0,-1, 0,  1, 1, 0, 0, -1, 1, 0, 0,  1,-1, 0, 0, -1,-1, 0, 0,
        0, 1, 1, 0,  0,-1, 1, 0,  0, 1,-1, 0,  0,-1,-1, 0,  1, 0, 1, 0, -1, 0, 1, 0,  1, 0,-1, 0, -1, 0,-1, 0,
        1, 1, 0, 0, -1, 1, 0, 0,  1,-1, 0, 0, -1,-1, 0, 0,  0, 1, 1, 0,  0,-1, 1, 0,  0, 1,-1, 0,  0,-1,-1, 0,
        1, 0, 1, 0, -1, 0, 1, 0,  1, 0,-1, 0, -1, 0,-1, 0,  1, 1, 0, 0, -1, 1, 0, 0,  1,-1, 0, 0, -1,-1, 0, 0,
        0, 1, 1, 0,  0,-1, 1, 0,  0, 1,-1, 0,  0,-1,-1, 0,  1, 0, 1, 0, -1, 0, 1, 0,  1, 0,-1, 0, -1, 0,-1, 0,
        1, 1, 0, 0, -1, 1, 0, 0,  1,-1, 0, 0, -1,-1, 0, 0,  1, 1, 0, 0,  0,-1, 1, 0, -1, 1, 0, 0,  0,-1,-1, 0,
    };
    // clang-format on

private:
    // One axis of the sample point, seen from the two interleaved cubic lattices: A (integer corners, seed)
    // and B (cell centres, seed + 1293373).
    struct Axis {
        uint32_t nearA, farA;  // primed index of the nearer and the farther corner of lattice A
        uint32_t nearB, farB;  // primed index of the cell's centre and of the neighbouring centre
        Float toNearA, toFarA; // offset from those points to the sample
        Float toNearB, toFarB;
        Float flipA, flipB; // added to a corner's falloff to get the falloff of its neighbour on this axis
    };

    // The integer part wraps modulo 2^32, as ToInt32 does in the library; past int64 it is reduced first.
    static uint32_t wrappedIndex(Float floored) {
        const Float int64Limit = Float(9223372036854775808.0);
        if (std::fabs(floored) < int64Limit) return static_cast<uint32_t>(static_cast<int64_t>(floored));
        return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(floored, Float(4294967296.0))));
    }

    static Axis makeAxis(Float coordinate, uint32_t prime) {
        const Float floored = std::floor(coordinate);
        const Float inCell = coordinate - floored;
        const uint32_t primed = wrappedIndex(floored) * prime;
        // 0 in the cell's lower half, -1 in its upper half (all bits set, to mask primes with).
        const int32_t upper = static_cast<int32_t>(Float(-0.5) - inCell);
        const uint32_t upperMask = static_cast<uint32_t>(upper);
        const int32_t side = upper | 1; // +1 or -1: the direction from the nearer A corner to the farther one

        Axis axis;
        axis.nearA = primed + (upperMask & prime);
        axis.farA = primed + (~upperMask & prime);
        axis.nearB = primed + prime;
        axis.farB = primed + (upperMask & (prime << 1));
        axis.toNearA = inCell + Float(upper);
        axis.toFarA = axis.toNearA - Float(side);
        axis.toNearB = inCell - Float(0.5);
        axis.toFarB = Float(side) + axis.toNearB;
        axis.flipA = Float(side * 2) * axis.toNearB;
        axis.flipB = Float(-2 - upper * 4) * axis.toNearB - Float(1);
        return axis;
    }

    static Float gradientDot(uint32_t seed, const uint32_t (&primed)[3], const Float (&offset)[3]) {
        uint32_t hash = (seed ^ primed[0] ^ primed[1] ^ primed[2]) * kHashMultiplier;
        hash ^= hash >> 15; // the library shifts a signed int: same bits once masked
        const uint32_t index = hash & (63u << 2);
        return offset[0] * kGradients[index] + offset[1] * kGradients[index | 1] +
               offset[2] * kGradients[index | 2];
    }

    // A lattice point's share: falloff^4 times its gradient's dot product with the offset to the sample.
    static Float contribution(Float falloff, uint32_t seed, const uint32_t (&primed)[3],
                              const Float (&offset)[3]) {
        return falloff * falloff * (falloff * falloff) * gradientDot(seed, primed, offset);
    }

    // Sums the points of both lattices that lie within reach: the nearest corner of each, then, per axis, the
    // neighbours across that axis or across the other two. The order of the additions is the library's.
    static Float singleOpenSimplex2S(uint32_t seed, Float x, Float y, Float z) {
        if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)))
            return std::numeric_limits<Float>::quiet_NaN();
        const Axis axes[3] = {makeAxis(x, kPrimes[0]), makeAxis(y, kPrimes[1]), makeAxis(z, kPrimes[2])};
        const uint32_t seedB = seed + kSecondLatticeSeedOffset;
        const Axis &ax = axes[0], &ay = axes[1], &az = axes[2];

        const Float falloffA =
            Float(0.75) - ax.toNearA * ax.toNearA - ay.toNearA * ay.toNearA - az.toNearA * az.toNearA;
        const Float falloffB =
            Float(0.75) - ax.toNearB * ax.toNearB - ay.toNearB * ay.toNearB - az.toNearB * az.toNearB;
        Float value = contribution(falloffA, seed, {ax.nearA, ay.nearA, az.nearA},
                                   {ax.toNearA, ay.toNearA, az.toNearA});
        value += contribution(falloffB, seedB, {ax.nearB, ay.nearB, az.nearB},
                              {ax.toNearB, ay.toNearB, az.toNearB});

        // Per axis: the A neighbour across it; failing that, the A neighbour across the other two axes and
        // the B neighbour across this one, which rules out the B neighbour across the other two in the second
        // pass. Where these choices switch, the noise steps by up to about 0.002, in the library as here.
        bool skipBAcrossOthers[3] = {false, false, false};
        for (int axis = 0; axis < 3; axis++) {
            const int first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
            uint32_t primedA[3] = {ax.nearA, ay.nearA, az.nearA};
            Float offsetA[3] = {ax.toNearA, ay.toNearA, az.toNearA};

            const Float acrossThis = axes[axis].flipA + falloffA;
            if (acrossThis > 0) {
                primedA[axis] = axes[axis].farA;
                offsetA[axis] = axes[axis].toFarA;
                value += contribution(acrossThis, seed, primedA, offsetA);
                continue;
            }
            const Float acrossOthers = axes[first].flipA + axes[second].flipA + falloffA;
            if (acrossOthers > 0) {
                primedA[first] = axes[first].farA;
                primedA[second] = axes[second].farA;
                offsetA[first] = axes[first].toFarA;
                offsetA[second] = axes[second].toFarA;
                value += contribution(acrossOthers, seed, primedA, offsetA);
            }
            const Float acrossThisB = axes[axis].flipB + falloffB;
            if (acrossThisB > 0) {
                uint32_t primedB[3] = {ax.nearB, ay.nearB, az.nearB};
                Float offsetB[3] = {ax.toNearB, ay.toNearB, az.toNearB};
                primedB[axis] = axes[axis].farB;
                offsetB[axis] = axes[axis].toFarB;
                value += contribution(acrossThisB, seedB, primedB, offsetB);
                skipBAcrossOthers[axis] = true;
            }
        }
        for (int axis = 0; axis < 3; axis++) {
            if (skipBAcrossOthers[axis]) continue;
            const int first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
            const Float acrossOthersB = axes[first].flipB + axes[second].flipB + falloffB;
            if (acrossOthersB > 0) {
                uint32_t primedB[3] = {ax.nearB, ay.nearB, az.nearB};
                Float offsetB[3] = {ax.toNearB, ay.toNearB, az.toNearB};
                primedB[first] = axes[first].farB;
                primedB[second] = axes[second].farB;
                offsetB[first] = axes[first].toFarB;
                offsetB[second] = axes[second].toFarB;
                value += contribution(acrossOthersB, seedB, primedB, offsetB);
            }
        }
        return value * kNormalisation;
    }

    int32_t mSeed = 1337;
    Float mFrequency = Float(0.01);
    NoiseType mNoiseType = NoiseType::OpenSimplex2S;
    RotationType3D mRotationType = RotationType3D::None;
    FractalType mFractalType = FractalType::None;
    int32_t mOctaves = 3;
    Float mLacunarity = Float(2), mGain = Float(0.5), mWeightedStrength = Float(0),
          mPingPongStrength = Float(2);
};
