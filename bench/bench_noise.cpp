// Noise samples per second of the program's float generator on one thread, scalar and batched side by
// side, at the coordinates a planet with the default settings samples: unit-sphere points scaled by the
// continent octaves (100 * 2^k), the mountain octaves ((p + 15.51) * 105 * 4^k) and the mask's fixed point.
#include "noise/OpenSimplex2S.h"
#include "noise/fast/OpenSimplex2S.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <hwy/targets.h>

namespace {

struct Point {
    float x, y, z;
};

std::vector<Point> planetSamplePoints() {
    std::vector<Point> points;
    const int kSpherePoints = 2048;
    for (int i = 0; i < kSpherePoints; i++) {
        // A spiral over the sphere: deterministic and evenly spread.
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / float(kSpherePoints);
        const float ring = std::sqrt(1.0f - z * z), angle = 2.399963f * float(i);
        const Point p = {ring * std::cos(angle), ring * std::sin(angle), z};
        for (int octave = 0; octave < 8; octave++) {
            const float continent = 100.0f * float(1 << octave);
            points.push_back({p.x * continent, p.y * continent, p.z * continent});
            const float mountain = 105.0f * std::pow(4.0f, float(octave));
            points.push_back(
                {(p.x + 15.51f) * mountain, (p.y + 15.51f) * mountain, (p.z + 15.51f) * mountain});
        }
        points.push_back({65.4541f, 65.4541f, 65.4541f});
    }
    return points;
}

OpenSimplex2S<float> planetNoise() {
    OpenSimplex2S<float> noise;
    noise.SetSeed(1337);
    noise.SetFrequency(0.01f);
    noise.SetFractalType(FractalType::DomainWarpProgressive);
    return noise;
}

void BM_NoiseFloat(benchmark::State& state) {
    const OpenSimplex2S<float> noise = planetNoise();
    const std::vector<Point> points = planetSamplePoints();
    for (auto _ : state) {
        float sum = 0;
        for (const Point& p : points) sum += noise.GetNoise(p.x, p.y, p.z);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}
BENCHMARK(BM_NoiseFloat)->Unit(benchmark::kMillisecond);

// On the instruction set `target`; 0 leaves the choice to the dispatch (the CPU's best).
void BM_NoiseFloatBatch(benchmark::State& state, int64_t target) {
    hwy::SetSupportedTargetsForTest(target);
    const OpenSimplex2S<float> noise = planetNoise();
    std::vector<float> x, y, z;
    for (const Point& p : planetSamplePoints()) {
        x.push_back(p.x);
        y.push_back(p.y);
        z.push_back(p.z);
    }
    std::vector<float> out(x.size());
    for (auto _ : state) {
        fast::getNoise(noise, x.data(), y.data(), z.data(), out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.SetLabel(fast::noiseTarget());
    hwy::SetSupportedTargetsForTest(0);
}
BENCHMARK_CAPTURE(BM_NoiseFloatBatch, Best, 0)->Unit(benchmark::kMillisecond);

// The slower instruction sets, for comparison.
const bool kOtherTargetsRegistered = [] {
    const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    for (size_t i = 1; i < targets.size(); i++) {
        std::string name = "BM_NoiseFloatBatch/";
        name += hwy::TargetName(targets[i]);
        benchmark::RegisterBenchmark(name.c_str(), BM_NoiseFloatBatch, targets[i])
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
