// The generation cycle and one erosion frame, the reference path and the fast path side by side, so their
// ratios come from one run. Uploads need a GL context: run under a display, e.g.
//   xvfb-run -a build/bench/bench_generation
// (without one, the benchmarks that upload are skipped). Peak memory of one regeneration at detail 1000:
//   /usr/bin/time -v build/bench/bench_generation --benchmark_filter=RegenerateFirst/Fast/1000/
#include <benchmark/benchmark.h>

#include <algorithm>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "planet/ComputePath.h"
#include "planet/Random.h"
#include "planet/WorkerCount.h"
#include "ui/PlanetView.h"

namespace {

// One hidden window and its context for the whole process, made on first use; false without a display.
bool glReady() {
    static const bool ready = [] {
        if (!glfwInit()) return false;
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
        if (!window) return false;
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;
        return glewInit() == GLEW_OK;
    }();
    return ready;
}

// "Time Taken: " lines go here rather than into the benchmark table.
struct QuietOutput {
    QuietOutput() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~QuietOutput() { std::cout.rdbuf(old); }
    std::ostringstream sink;
    std::streambuf* old;
};

// A planet per path and detail, generated and uploaded once and shared by the erosion benchmarks, which
// keep eroding it frame after frame as the program does. The reference path alone needs ~3 GB at 1000.
PlanetView& uploadedPlanet(ComputePath path, int32_t detail) {
    static std::map<std::pair<ComputePath, int32_t>, std::unique_ptr<PlanetView>> planets;
    std::unique_ptr<PlanetView>& planet = planets[{path, detail}];
    if (!planet) {
        QuietOutput quiet;
        planet = std::make_unique<PlanetView>(path);
        planet->model.settings.meshDetail = detail;
        planet->model.settings.maxErosionDroplets = 1 << 30;
        planet->rebuildAndUpload();
    }
    return *planet;
}

// What "Time Taken: " measures, as a slider drag repeats it: a new planet at an unchanged detail.
void Regenerate(benchmark::State& state, ComputePath path) {
    if (!glReady()) return state.SkipWithError("no display: run under Xvfb");
    QuietOutput quiet;
    PlanetView planet(path);
    planet.model.settings.meshDetail = int32_t(state.range(0));
    planet.rebuildAndUpload(); // the first build allocates; the ones timed reuse what they can
    for (auto _ : state) {
        planet.model.settings.noiseOffset.x += 0.5f;
        planet.rebuildAndUpload();
    }
    state.counters["vertices"] = double(planet.model.vertices.size());
}
BENCHMARK_CAPTURE(Regenerate, Reference, ComputePath::Reference)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Regenerate, Fast, ComputePath::Fast)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The first planet of a process (or one at a new detail): every array and buffer freshly allocated.
void RegenerateFirst(benchmark::State& state, ComputePath path) {
    if (!glReady()) return state.SkipWithError("no display: run under Xvfb");
    QuietOutput quiet;
    std::unique_ptr<PlanetView> planet; // its teardown is not part of it
    for (auto _ : state) {
        planet = std::make_unique<PlanetView>(path);
        planet->model.settings.meshDetail = int32_t(state.range(0));
        planet->rebuildAndUpload();
    }
}
BENCHMARK_CAPTURE(RegenerateFirst, Reference, ComputePath::Reference)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(RegenerateFirst, Fast, ComputePath::Fast)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The CPU side of a first regeneration alone (no GL), for its time and its peak memory:
//   /usr/bin/time -v build/bench/bench_generation --benchmark_filter=Generate/Fast/1000
void Generate(benchmark::State& state, ComputePath path) {
    QuietOutput quiet;
    std::unique_ptr<PlanetView> planet;
    for (auto _ : state) {
        planet = std::make_unique<PlanetView>(path);
        planet->model.settings.meshDetail = int32_t(state.range(0));
        if (!planet->model.generateKeepingPreviousOnFailure()) state.SkipWithError("out of memory");
    }
}
BENCHMARK_CAPTURE(Generate, Reference, ComputePath::Reference)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Generate, Fast, ComputePath::Fast)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The erosion benchmarks take {detail, threads}: threads 0 is every core (the program's default).
struct ThreadsFromArgument {
    explicit ThreadsFromArgument(const benchmark::State& state) { setWorkerCount(unsigned(state.range(1))); }
    ~ThreadsFromArgument() { setWorkerCount(0); }
};

// One frame's erosion as update runs it: 2000 droplets, the normals, the vertex-buffer upload.
void ErosionFrame(benchmark::State& state, ComputePath path) {
    if (!glReady()) return state.SkipWithError("no display: run under Xvfb");
    const ThreadsFromArgument threads(state);
    PlanetView& planet = uploadedPlanet(path, int32_t(state.range(0)));
    for (auto _ : state) {
        planet.erodeBatch();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * planet.model.settings.dropletsPerBatch);
}
BENCHMARK_CAPTURE(ErosionFrame, Reference, ComputePath::Reference)
    ->Args({300, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ErosionFrame, Fast, ComputePath::Fast)
    ->ArgsProduct({{300, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The frame's parts. Droplets alone (items per second = droplets per second):
void ErosionDroplets(benchmark::State& state, ComputePath path) {
    if (!glReady()) return state.SkipWithError("no display: run under Xvfb");
    const ThreadsFromArgument threads(state);
    PlanetView& planet = uploadedPlanet(path, int32_t(state.range(0)));
    const fast::ParallelCounts before = fast::parallelCounts(planet.model.parallelDroplets);
    for (auto _ : state) planet.model.simulateBatch();
    state.SetItemsProcessed(state.iterations() * planet.model.settings.dropletsPerBatch);
    // With more than one thread: the share of droplets that waited for an earlier one near them, and
    // the microseconds a droplet costs on the threads and around them (the model in the README).
    const fast::ParallelCounts after = fast::parallelCounts(planet.model.parallelDroplets);
    const double droplets = double(std::max<int64_t>(1, after.droplets - before.droplets));
    state.counters["waited%"] = 100.0 * double(after.waited - before.waited) / droplets;
    state.counters["parallelUs"] = 1e6 * (after.parallelSeconds - before.parallelSeconds) / droplets;
    state.counters["serialUs"] = 1e6 * (after.serialSeconds - before.serialSeconds) / droplets;
}
BENCHMARK_CAPTURE(ErosionDroplets, Reference, ComputePath::Reference)
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ErosionDroplets, Fast, ComputePath::Fast)
    ->ArgsProduct({{300, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// Droplets and normals, no upload.
void ErosionArrays(benchmark::State& state, ComputePath path) {
    if (!glReady()) return state.SkipWithError("no display: run under Xvfb");
    const ThreadsFromArgument threads(state);
    PlanetView& planet = uploadedPlanet(path, int32_t(state.range(0)));
    std::vector<VertexRange> changed;
    double ranges = 0, vertices = 0;
    for (auto _ : state) {
        planet.model.erodeArrays(changed);
        ranges += double(changed.size());
        for (const VertexRange& r : changed) vertices += double(r.end - r.first);
    }
    state.SetItemsProcessed(state.iterations() * planet.model.settings.dropletsPerBatch);
    // What the frame then uploads: its ranges, and their vertices in kB.
    state.counters["ranges"] = benchmark::Counter(ranges, benchmark::Counter::kAvgIterations);
    state.counters["uploadKB"] =
        benchmark::Counter(vertices * double(sizeof(Vertex)) / 1024.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(ErosionArrays, Reference, ComputePath::Reference)
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ErosionArrays, Fast, ComputePath::Fast)
    ->ArgsProduct({{300, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The full normal pass of a generation.
void Normals(benchmark::State& state, ComputePath path) {
    if (!glReady()) return state.SkipWithError("no display: run under Xvfb");
    PlanetView& planet = uploadedPlanet(path, int32_t(state.range(0)));
    for (auto _ : state) planet.model.computeNormals();
}
BENCHMARK_CAPTURE(Normals, Reference, ComputePath::Reference)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Normals, Fast, ComputePath::Fast)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
