// Terrain heights at detail 300, the reference applyHeights and the fast path side by side: the fast
// path on all cores and on the calling thread alone (for the gain per core). Each runs with the
// default settings and with mountains raised (mountainHeight 20, mountainRoughness 1.5), which adds
// the eight mountain octaves the default settings let the fast path skip.
#include <vector>

#include <benchmark/benchmark.h>

#include "noise/fast/OpenSimplex2S.h"
#include "planet/CubeSphere.h"
#include "planet/Heights.h"
#include "planet/ParallelFor.h"
#include "planet/fast/Heights.h"

namespace {

constexpr int32_t kDetail = 300;

enum class Terrain { Defaults, Mountains };
enum class Path { Reference, Fast, FastOneThread };

PlanetSettings settingsFor(Terrain terrain) {
    PlanetSettings s;
    if (terrain == Terrain::Mountains) {
        s.mountainHeight = 20.0f;
        s.mountainRoughness = 1.5f;
    }
    return s;
}

void BM_ApplyHeights(benchmark::State& state, Path path, Terrain terrain) {
    NoiseGenerator noise;
    configureNoiseGenerator(noise);
    const PlanetSettings settings = settingsFor(terrain);
    std::vector<Vertex> sphere;
    std::vector<uint32_t> indices;
    buildVertices(sphere, indices, kDetail);
    std::vector<Vertex> vertices;
    for (auto _ : state) {
        // Heights are sampled where each vertex is, so every run starts from the undisplaced sphere.
        state.PauseTiming();
        vertices = sphere;
        state.ResumeTiming();
        const std::span<Vertex> span(vertices);
        switch (path) {
        case Path::Reference:
            applyHeights(span, settings, noise);
            break;
        case Path::Fast:
            fast::applyHeights(span, settings, noise);
            break;
        case Path::FastOneThread:
            fast::applyHeightsBatched(span, settings, noise);
            break;
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sphere.size()));
    state.SetLabel(path == Path::Reference ? "" : fast::noiseTarget());
    state.counters["threads"] = path == Path::Fast ? workerCount() : 1;
}

BENCHMARK_CAPTURE(BM_ApplyHeights, ReferenceDefaults, Path::Reference, Terrain::Defaults)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ApplyHeights, FastDefaults, Path::Fast, Terrain::Defaults)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ApplyHeights, FastOneThreadDefaults, Path::FastOneThread, Terrain::Defaults)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ApplyHeights, ReferenceMountains, Path::Reference, Terrain::Mountains)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ApplyHeights, FastMountains, Path::Fast, Terrain::Mountains)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ApplyHeights, FastOneThreadMountains, Path::FastOneThread, Terrain::Mountains)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
