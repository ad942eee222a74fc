// The erosion core alone, the reference and the fast path side by side: building the brush, and a frame's
// batch of droplets on rolling hills (items per second = droplets per second).
//   build/bench/bench_erosion
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"
#include "planet/Erosion.h"
#include "planet/ErosionBrush.h"
#include "planet/PlanetModel.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/ParallelDroplets.h"

namespace {

// The unit-sphere grid with rolling hills, mostly above the sea (1.01) with some low ground.
std::vector<Vertex> hillyTerrain(int32_t n) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildVertices(vertices, indices, n);
    for (Vertex& v : vertices) {
        const glm::vec3 p = v.position;
        const float h = 1.02f + 0.02f * std::sin(7.0f * p.x + 1.0f) * std::cos(5.0f * p.y) +
                        0.01f * std::sin(11.0f * p.z + 3.0f * p.x);
        setVertexHeight(vertices, v.index, h);
    }
    return vertices;
}

void BuildErosionBrush(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const std::vector<Vertex> vertices = hillyTerrain(n);
    BrushIndices brushIndices;
    BrushWeights brushWeights;
    for (auto _ : state) {
        buildErosionBrush(vertices, n, 3.0f, brushIndices, brushWeights);
        benchmark::DoNotOptimize(brushIndices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(vertices.size()));
}
BENCHMARK(BuildErosionBrush)->Arg(300)->Unit(benchmark::kMillisecond);

void BuildCompactBrush(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) {
        const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
        benchmark::DoNotOptimize(brush.edgeVertices.data());
    }
    state.SetItemsProcessed(state.iterations() * 6 * int64_t(n) * n);
}
BENCHMARK(BuildCompactBrush)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void SimulateDroplets(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<Vertex> vertices = hillyTerrain(n);
    BrushIndices brushIndices;
    BrushWeights brushWeights;
    buildErosionBrush(vertices, n, 3.0f, brushIndices, brushWeights);
    const PlanetSettings settings;
    Random15 random;
    // Each iteration is the next frame's batch on the terrain the previous ones left, as in the program.
    for (auto _ : state)
        simulateDroplets(vertices, n, brushIndices, brushWeights, settings, random,
                         settings.dropletsPerBatch);
    state.SetItemsProcessed(state.iterations() * settings.dropletsPerBatch);
}
BENCHMARK(SimulateDroplets)->Arg(300)->Unit(benchmark::kMillisecond);

void SimulateDropletsFast(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<Vertex> vertices = hillyTerrain(n);
    const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, vertices.size());
    const PlanetSettings settings;
    Random15 random;
    for (auto _ : state) {
        fast::simulateDroplets(vertices, n, brush, settings, random, settings.dropletsPerBatch, moved);
        // As a frame does: the moved vertices are taken for the normals before the next batch.
        state.PauseTiming();
        moved.vertices.clear();
        moved.squareCentres.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * settings.dropletsPerBatch);
}
BENCHMARK(SimulateDropletsFast)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// SimulateDropletsFast as the planet runs it on one thread: on the copy of the positions, what moved
// written back to the vertices after each batch (the same terrain, bit for bit).
void SimulateDropletsOnCopy(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<Vertex> vertices = hillyTerrain(n);
    const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, vertices.size());
    fast::PositionCopy copy;
    fast::copyPositions(vertices, copy);
    const PlanetSettings settings;
    Random15 random;
    for (auto _ : state) {
        fast::simulateDroplets(vertices, copy, n, brush, settings, random, settings.dropletsPerBatch, moved);
        fast::writeBackMarked(copy, vertices);
        state.PauseTiming();
        moved.vertices.clear();
        moved.squareCentres.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * settings.dropletsPerBatch);
}
BENCHMARK(SimulateDropletsOnCopy)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// The fast droplets in parallel on {detail, threads}: the same terrain as SimulateDropletsFast, bit for
// bit. Counters: the share of droplets that waited for an earlier one near them (putOff%: that would
// have, and ran after a later one instead; waited%: that waited all the same), and the microseconds a
// droplet costs on the threads (parallelUs) and on one thread around them (serialUs).
void SimulateDropletsParallel(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const unsigned threads = unsigned(state.range(1));
    std::vector<Vertex> vertices = hillyTerrain(n);
    const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, vertices.size());
    fast::ParallelDroplets scratch;
    if (!fast::prepareParallelDroplets(scratch, threads))
        return state.SkipWithError("no memory for the scratch");
    const PlanetSettings settings;
    Random15 random;
    for (auto _ : state) {
        fast::simulateDropletsInParallel(vertices, n, brush, settings, random, settings.dropletsPerBatch,
                                         moved, scratch);
        state.PauseTiming();
        moved.vertices.clear();
        moved.squareCentres.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * settings.dropletsPerBatch);
    const fast::ParallelCounts counts = fast::parallelCounts(scratch);
    const double droplets = double(std::max<int64_t>(1, counts.droplets));
    state.counters["waited%"] = 100.0 * double(counts.waited) / droplets;
    state.counters["putOff%"] = 100.0 * double(counts.putOff) / droplets;
    state.counters["parallelUs"] = 1e6 * counts.parallelSeconds / droplets;
    state.counters["serialUs"] = 1e6 * counts.serialSeconds / droplets;
}
BENCHMARK(SimulateDropletsParallel)->ArgsProduct({{300, 1000}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond);

// The droplets at detail 300 on {threads, recording the erosion maps or not}: what the maps cost.
void DropletsRecordingMaps(benchmark::State& state) {
    const int32_t n = 300;
    const unsigned threads = unsigned(state.range(0));
    const bool record = state.range(1) != 0;
    std::vector<Vertex> vertices = hillyTerrain(n);
    const fast::CompactBrush brush = fast::buildErosionBrush(n, 3.0f);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, vertices.size());
    fast::ParallelDroplets scratch;
    if (threads > 1 && !fast::prepareParallelDroplets(scratch, threads))
        return state.SkipWithError("no memory for the scratch");
    ErosionMaps maps{std::vector<float>(vertices.size()), std::vector<float>(vertices.size())};
    ErosionMaps* into = record ? &maps : nullptr;
    const PlanetSettings settings;
    Random15 random;
    for (auto _ : state) {
        if (threads > 1)
            fast::simulateDropletsInParallel(vertices, n, brush, settings, random, settings.dropletsPerBatch,
                                             moved, scratch, into);
        else
            fast::simulateDroplets(vertices, n, brush, settings, random, settings.dropletsPerBatch, moved,
                                   into);
        state.PauseTiming();
        moved.vertices.clear();
        moved.squareCentres.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * settings.dropletsPerBatch);
}
BENCHMARK(DropletsRecordingMaps)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// A frame's erosion without the upload, on the fast path: a batch of droplets on a generated planet, then
// the normals it made stale (items per second = droplets per second).
void ErosionFrameArraysFast(benchmark::State& state) {
    PlanetModel planet(ComputePath::Fast);
    planet.settings.meshDetail = int32_t(state.range(0));
    planet.generate();
    std::vector<VertexRange> changed;
    for (auto _ : state)
        if (!planet.erodeArrays(changed)) return state.SkipWithError("the droplet budget ran out");
    state.SetItemsProcessed(state.iterations() * planet.settings.dropletsPerBatch);
}
BENCHMARK(ErosionFrameArraysFast)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
