// The batched noise against the scalar generator, bit for bit, on every instruction set this CPU can
// run (each test runs once per target, forced through Highway's target mock).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include "noise/fast/OpenSimplex2S.h"

namespace {

struct Points {
    std::vector<float> x, y, z;
    void add(float a, float b, float c) {
        x.push_back(a);
        y.push_back(b);
        z.push_back(c);
    }
    size_t size() const { return x.size(); }
};

OpenSimplex2S<float> makeNoise(int32_t seed, float frequency) {
    OpenSimplex2S<float> noise;
    noise.SetSeed(seed);
    noise.SetFrequency(frequency);
    return noise;
}

// Compares whole words, so NaN payloads and the sign of zero count too. Reports the first difference.
void expectBatchEqualsScalar(const OpenSimplex2S<float>& noise, const Points& p) {
    std::vector<float> batch(p.size());
    fast::getNoise(noise, p.x.data(), p.y.data(), p.z.data(), batch.data(), p.size());
    for (size_t i = 0; i < p.size(); i++) {
        const float scalar = noise.GetNoise(p.x[i], p.y[i], p.z[i]);
        if (std::memcmp(&scalar, &batch[i], sizeof(float)) != 0) {
            ADD_FAILURE() << "point " << i << " of " << p.size() << " (" << p.x[i] << ", " << p.y[i] << ", "
                          << p.z[i] << "), seed " << noise.GetSeed() << ", frequency " << noise.GetFrequency()
                          << ": scalar " << scalar << " (0x" << std::hex << std::bit_cast<uint32_t>(scalar)
                          << "), batch " << std::dec << batch[i] << " (0x" << std::hex
                          << std::bit_cast<uint32_t>(batch[i]) << ")";
            return;
        }
    }
}

// Inputs (a, b, -(a + b)) sum to exactly 0, so the generator's rotation sends them to exactly
// (-a, -b, a + b): this is how a test puts the rotated point where it wants it.
void addRotatedTo(Points& p, float a, float b) {
    const float sum = a + b;
    p.add(-a, -b, -sum);
}

class NoiseBatch : public ::testing::TestWithParam<int64_t> {
protected:
    void SetUp() override { hwy::SetSupportedTargetsForTest(GetParam()); }
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

TEST_P(NoiseBatch, RunsOnTheTargetUnderTest) {
    EXPECT_STREQ(fast::noiseTarget(), hwy::TargetName(GetParam()));
}

TEST_P(NoiseBatch, RandomPointsOfEveryMagnitude) {
    struct Case {
        int32_t seed;
        float frequency;
        float maxMagnitude; // of the input coordinates
    };
    const Case cases[] = {
        {1337, 0.01f, 1e7f}, // up to 1e5 after the frequency, beyond what a planet samples
        {0, 0.01f, 1e7f},         {-1, 1.0f, 1e3f}, {std::numeric_limits<int32_t>::min(), 0.37f, 1e5f},
        {123456789, 1.0f, 1e38f}, // past 2^31, 2^55 and 2^63, where the lattice index wraps
        {1337, 0.0f, 1e5f},
    };
    std::mt19937 random(42);
    for (const Case& c : cases) {
        std::uniform_real_distribution<float> exponent(-3.0f, std::log10(c.maxMagnitude));
        std::uniform_int_distribution<int> sign(0, 1);
        auto coordinate = [&] { return (sign(random) ? -1.0f : 1.0f) * std::pow(10.0f, exponent(random)); };
        Points p;
        for (int i = 0; i < 20000; i++) p.add(coordinate(), coordinate(), coordinate());
        expectBatchEqualsScalar(makeNoise(c.seed, c.frequency), p);
    }
}

TEST_P(NoiseBatch, LatticeCellBoundaries) {
    Points p;
    // Whole and half cells, exactly and one step either side.
    std::vector<float> near;
    for (int k = -3; k <= 3; k++)
        for (float v : {float(k), float(k) + 0.5f}) {
            near.push_back(std::nextafter(v, -INFINITY));
            near.push_back(v);
            near.push_back(std::nextafter(v, INFINITY));
        }
    for (float a : near)
        for (float b : near) addRotatedTo(p, a, b);
    // A grid in eighths, in the raw coordinates.
    for (int i = -16; i <= 16; i++)
        for (int j = -16; j <= 16; j++)
            for (int k = -16; k <= 16; k++) p.add(i * 0.125f, j * 0.125f, k * 0.125f);
    for (int32_t seed : {1337, 7, -99})
        for (float frequency : {1.0f, 0.5f}) expectBatchEqualsScalar(makeNoise(seed, frequency), p);
}

TEST_P(NoiseBatch, HugeCoordinatesWrapTheLatticeIndex) {
    const float two31 = 2147483648.0f;
    std::vector<float> huge = {two31 - 128.0f, two31,         two31 + 256.0f,
                               3.0f * two31,   4294967296.0f, 4294967296.0f + 512.0f,
                               0x1.fffffep54f, 0x1p55f,       0x1.000002p55f,
                               0x1p63f,        0x1p64f,       1e30f,
                               1.5f,           0.0f,          std::numeric_limits<float>::max() / 4};
    Points p;
    for (float a : huge)
        for (float b : huge)
            for (float sa : {1.0f, -1.0f})
                for (float sb : {1.0f, -1.0f}) addRotatedTo(p, sa * a, sb * b);
    expectBatchEqualsScalar(makeNoise(1337, 1.0f), p);
}

TEST_P(NoiseBatch, NonFiniteGivesNaNAsTheScalar) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    Points p;
    for (float bad : {nan, inf, -inf}) {
        p.add(bad, 0.3f, 0.7f);
        p.add(0.3f, bad, 0.7f);
        p.add(0.3f, 0.7f, bad);
        p.add(bad, bad, bad);
    }
    p.add(big, big, big); // finite, but the rotation's sum overflows
    p.add(big, -big, 1.0f);
    p.add(1.0f, 2.0f, 3.0f);
    expectBatchEqualsScalar(makeNoise(1337, 0.01f), p);
    expectBatchEqualsScalar(makeNoise(1337, 4.0f), p); // the frequency multiply overflows
}

// Every length writes exactly its own outputs, also from unaligned addresses.
TEST_P(NoiseBatch, AnyLengthAndAlignment) {
    const OpenSimplex2S<float> noise = makeNoise(1337, 0.01f);
    const float sentinel = -12345.0f;
    for (size_t count : {0, 1, 3, 7, 8, 15, 16, 17, 31, 33, 100}) {
        for (size_t start : {0, 1}) {
            std::vector<float> x, y, z;
            for (size_t i = 0; i < start + count; i++) {
                x.push_back(37.0f * float(i));
                y.push_back(-11.0f * float(i) + 0.5f);
                z.push_back(5.0f + float(i));
            }
            std::vector<float> out(start + count + 20, sentinel);
            fast::getNoise(noise, x.data() + start, y.data() + start, z.data() + start, out.data() + start,
                           count);
            for (size_t i = 0; i < out.size(); i++) {
                const bool written = i >= start && i < start + count;
                const float expected = written ? noise.GetNoise(x[i], y[i], z[i]) : sentinel;
                ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected))
                    << "count " << count << ", start " << start << ", index " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, NoiseBatch, ::testing::ValuesIn(hwy::SupportedAndGeneratedTargets()),
                         [](const ::testing::TestParamInfo<int64_t>& info) {
                             return std::string(hwy::TargetName(info.param));
                         });

} // namespace
