// The terrain pipeline at the default detail, one stage at a time.
#include <vector>

#include <benchmark/benchmark.h>

#include "noise/NoiseGenerator.h"
#include "planet/CubeSphere.h"
#include "planet/Heights.h"
#include "planet/Normals.h"
#include "planet/PlanetSettings.h"

namespace {

// Times four stages, vertices, indices, heights and normals, each in its own benchmark. What a
// stage needs from the earlier ones is built before its timed loop, so the loop measures that
// stage alone. All of them work at this one detail, which must be the same in every call on a
// grid.
constexpr int32_t kDetail = 300;

struct Grid {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

Grid buildGrid() {
    Grid g;
    buildVertices(g.vertices, g.indices, kDetail);
    // Reads the vertices, so it has to come after buildVertices.
    buildIndices(g.vertices, kDetail, g.indices);
    return g;
}

void BM_BuildVertices(benchmark::State& state) {
    // Declared outside the loop, so later passes can reuse the arrays' memory.
    Grid g;
    for (auto _ : state) {
        buildVertices(g.vertices, g.indices, kDetail);
        benchmark::DoNotOptimize(g.vertices.data());
    }
}

void BM_BuildIndices(benchmark::State& state) {
    Grid g;
    buildVertices(g.vertices, g.indices, kDetail);
    for (auto _ : state) {
        // Each pass starts from an empty list; clear keeps the capacity, so later passes don't pay
        // for growing it again.
        g.indices.clear();
        buildIndices(g.vertices, kDetail, g.indices);
        benchmark::DoNotOptimize(g.indices.data());
    }
}

void BM_ApplyHeights(benchmark::State& state) {
    NoiseGenerator noise;
    configureNoiseGenerator(noise);
    const PlanetSettings settings;
    // Kept const as the master copy that each pass is reset from.
    const Grid sphere = buildGrid();
    std::vector<Vertex> vertices;
    for (auto _ : state) {
        // Heights are sampled where each vertex is, so every run starts from the undisplaced sphere.
        state.PauseTiming();
        vertices = sphere.vertices;
        state.ResumeTiming();
        applyHeights(std::span<Vertex>(vertices), settings, noise);
        benchmark::DoNotOptimize(vertices.data());
    }
}

void BM_ComputeNormals(benchmark::State& state) {
    NoiseGenerator noise;
    configureNoiseGenerator(noise);
    Grid g = buildGrid();
    // Displaced once, untimed, so the normals are computed on terrain with default settings rather
    // than on the bare sphere.
    applyHeights(std::span<Vertex>(g.vertices), PlanetSettings{}, noise);
    for (auto _ : state) {
        computeNormals(g.vertices, g.indices, kDetail);
        benchmark::DoNotOptimize(g.vertices.data());
    }
}

} // namespace

// No iteration count is fixed here, so the library picks one for each stage.
BENCHMARK(BM_BuildVertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyHeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeNormals)->Unit(benchmark::kMillisecond);
