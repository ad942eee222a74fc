// OpenSimplex2S against FastNoise Lite itself: node runs the library's JavaScript port on a fixed set of
// points (tests/reference/noise_reference.js) and the C++ generator must give the same values.
#include "noise/OpenSimplex2S.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Precision { Double = 0, Float = 1 };
const char* const kKindNames[] = {"random", "lattice", "extreme"};

struct ReferencePoint {
    Precision precision;
    int kind;
    int32_t seed;
    double frequency, x, y, z, value;
};

const char* const kGeneratorCommand = "node tests/reference/noise_reference.js";
const char* const kInstallHint =
    "node and the fastnoise-lite package are needed: run `npm ci --prefix tests/reference` "
    "from the repository root (scripts/deps does)";

// Runs the node generator into a file beside this test's executable (one per process, so ctest may run the
// tests of this file in parallel) and reads it back.
void loadReference(std::vector<ReferencePoint>& points) {
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                       ("noise_reference." + std::to_string(getpid()) + ".bin");
    const std::string command = std::string(kGeneratorCommand) + " '" + file.string() + "'";
    const int status = std::system(boundedCommand(command, std::chrono::minutes(5)).c_str());
    ASSERT_TRUE(status == 0) << "`" << command << "` failed (run from the repository root). " << kInstallHint;

    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "the generator wrote no " << file;
    std::vector<double> fields;
    for (double field; in.read(reinterpret_cast<char*>(&field), sizeof field);) fields.push_back(field);
    in.close();
    std::filesystem::remove(file);

    constexpr size_t kFields = 8;
    ASSERT_EQ(fields.size() % kFields, 0u) << "truncated reference file";
    for (size_t i = 0; i < fields.size(); i += kFields) {
        const double* f = &fields[i];
        points.push_back({static_cast<Precision>(f[0]), static_cast<int>(f[1]), static_cast<int32_t>(f[2]),
                          f[3], f[4], f[5], f[6], f[7]});
    }
}

template <typename Float> OpenSimplex2S<Float> programGenerator(int32_t seed, Float frequency) {
    OpenSimplex2S<Float> noise;
    noise.SetSeed(seed);
    noise.SetFrequency(frequency);
    noise.SetNoiseType(NoiseType::OpenSimplex2S);
    noise.SetRotationType3D(RotationType3D::None);
    noise.SetFractalType(FractalType::DomainWarpProgressive);
    return noise;
}

// Counts disagreements and keeps the first few for the failure message.
struct Disagreements {
    size_t checked = 0, failed = 0;
    double worstRatio = 0; // largest |difference| / tolerance seen
    std::ostringstream firstFew;

    void check(const ReferencePoint& p, double actual, double tolerance) {
        checked++;
        const double difference = std::fabs(actual - p.value);
        const bool bothNaN = std::isnan(actual) && std::isnan(p.value);
        if (!bothNaN && !std::isnan(difference)) worstRatio = std::max(worstRatio, difference / tolerance);
        if (bothNaN || difference <= tolerance) return;
        if (failed++ < 10)
            firstFew << "\n  " << kKindNames[p.kind] << " seed " << p.seed << " frequency " << p.frequency
                     << " at (" << p.x << ", " << p.y << ", " << p.z << "): got " << actual << ", reference "
                     << p.value << ", tolerance " << tolerance;
    }
};

double scaledMagnitude(const ReferencePoint& p) {
    return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) * p.frequency;
}

TEST(NoiseReference, DoubleGeneratorMatchesTheLibrary) {
    std::vector<ReferencePoint> points;
    ASSERT_NO_FATAL_FAILURE(loadReference(points));

    Disagreements d;
    size_t lattice = 0, planetRange = 0;
    for (const ReferencePoint& p : points) {
        if (p.precision != Precision::Double) continue;
        const OpenSimplex2S<double> noise = programGenerator<double>(p.seed, p.frequency);
        d.check(p, noise.GetNoise(p.x, p.y, p.z), 1e-9);
        lattice += p.kind == 1;
        planetRange += scaledMagnitude(p) <= 1e5;
    }
    EXPECT_EQ(d.failed, 0u) << d.failed << " of " << d.checked << " points differ:" << d.firstFew.str();
    EXPECT_GE(planetRange, 100000u) << "the reference generator produced too few points";
    EXPECT_GT(lattice, 0u);
    std::printf("double: %zu points, largest difference %.3g\n", d.checked, d.worstRatio * 1e-9);
}

// The float generator rounds in float where the reference, given the same float inputs, computes in double.
// - Rotated coordinates: the frequency multiply, the two additions, the 2/3 factor (itself rounded) and the
//   subtraction each round by at most 2^-24 of what they act on (at most 3M, M the largest scaled
//   coordinate), less than 14 * 2^-24 * M per axis in all. The noise's gradient stays below kSteepestSlope
//   (5.45 measured over 10 million points), so the value moves by less than kSteepestSlope * sqrt(3) * 14 *
//   2^-24 * M.
// - Where the library's choice of lattice points switches, its noise steps by up to kLargestStep (1.94e-3
//   measured over 3,600 steps): a rounding of the coordinates can carry a point across one.
// - Inside the cell, float arithmetic on numbers below 2 costs less than kInCellError (7e-7 measured).
double floatTolerance(double scaledMagnitude) {
    constexpr double kSteepestSlope = 6, kLargestStep = 2.5e-3, kInCellError = 1e-5;
    constexpr double kCoordinateError = 14 * 0x1p-24;
    return kInCellError + kLargestStep + kSteepestSlope * std::sqrt(3.0) * kCoordinateError * scaledMagnitude;
}

TEST(NoiseReference, FloatGeneratorMatchesTheLibraryWithinFloatRounding) {
    std::vector<ReferencePoint> points;
    ASSERT_NO_FATAL_FAILURE(loadReference(points));

    Disagreements d;
    for (const ReferencePoint& p : points) {
        if (p.precision != Precision::Float) continue;
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
        ASSERT_TRUE(x == p.x && y == p.y && z == p.z) << "the reference must be taken at float coordinates";
        const OpenSimplex2S<float> noise = programGenerator<float>(p.seed, static_cast<float>(p.frequency));
        d.check(p, noise.GetNoise(x, y, z), floatTolerance(scaledMagnitude(p)));
    }
    EXPECT_EQ(d.failed, 0u) << d.failed << " of " << d.checked << " points differ:" << d.firstFew.str();
    EXPECT_GT(d.checked, 10000u);
    std::printf("float: %zu points, largest difference %.3g of the tolerance\n", d.checked, d.worstRatio);
}

// Settings the 3-D OpenSimplex2S noise has no use for must leave every value as it was.
template <typename Float> class NoiseIgnoredSettings : public ::testing::Test {};
using ScalarTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(NoiseIgnoredSettings, ScalarTypes);

TYPED_TEST(NoiseIgnoredSettings, LeaveTheNoiseUnchanged) {
    using Noise = OpenSimplex2S<TypeParam>;
    struct Setting {
        const char* name;
        void (*apply)(Noise&);
    };
    const Setting settings[] = {
        {"fractal type DomainWarpProgressive",
         [](Noise& n) { n.SetFractalType(FractalType::DomainWarpProgressive); }},
        {"fractal type None", [](Noise& n) { n.SetFractalType(FractalType::None); }},
        {"octaves 1", [](Noise& n) { n.SetFractalOctaves(1); }},
        {"octaves 9", [](Noise& n) { n.SetFractalOctaves(9); }},
        {"lacunarity 3.7", [](Noise& n) { n.SetFractalLacunarity(TypeParam(3.7)); }},
        {"gain 0.9", [](Noise& n) { n.SetFractalGain(TypeParam(0.9)); }},
        {"weighted strength 1", [](Noise& n) { n.SetFractalWeightedStrength(TypeParam(1)); }},
        {"ping-pong strength 5", [](Noise& n) { n.SetFractalPingPongStrength(TypeParam(5)); }},
        {"noise type and rotation",
         [](Noise& n) {
             n.SetNoiseType(NoiseType::OpenSimplex2S);
             n.SetRotationType3D(RotationType3D::None);
         }},
    };

    const Noise plain;
    for (const Setting& setting : settings) {
        Noise configured;
        setting.apply(configured);
        for (int i = 0; i < 2000; i++) {
            // Points on and around a planet sampled at the program's coordinate scales.
            const TypeParam t = TypeParam(i) * TypeParam(0.37);
            const TypeParam scale = TypeParam(100 << (i % 8));
            const TypeParam x = std::sin(t) * scale, y = std::cos(t * TypeParam(1.3)) * scale, z = t;
            ASSERT_EQ(configured.GetNoise(x, y, z), plain.GetNoise(x, y, z)) << setting.name << " at " << i;
        }
    }
}

} // namespace
