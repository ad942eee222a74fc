// The costs of the generation cycle and of one erosion frame, step by step.
//   bench_generation --benchmark_filter=Generate/300
// Peak memory of one regeneration: /usr/bin/time -v build/bench/bench_generation --benchmark_filter=Generate/1000
// The Upload benchmark needs a display (run it under Xvfb); it is skipped without one.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <memory>

#include "planet/Erosion.h"
#include "planet/Planet.h"
#include "planet/Random.h"

namespace {

// A planet generated once per detail and shared by the benchmarks of one process.
Planet& generatedPlanet(int32_t detail) {
    static std::unique_ptr<Planet> planet;
    if (!planet || planet->meshDetail != detail) {
        planet = std::make_unique<Planet>();
        planet->meshDetail = detail;
        planet->generate();
    }
    return *planet;
}

void Generate(benchmark::State& state) {
    Planet planet;
    planet.meshDetail = int32_t(state.range(0));
    for (auto _ : state) {
        planet.generate();
        benchmark::DoNotOptimize(planet.vertices.data());
    }
    state.counters["vertices"] = double(planet.vertices.size());
}
BENCHMARK(Generate)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void ErosionDroplets(benchmark::State& state) {
    Planet& planet = generatedPlanet(int32_t(state.range(0)));
    Random15 random;
    for (auto _ : state)
        simulateDroplets(planet.vertices, planet.meshDetail, planet.brushIndices, planet.brushWeights, planet, random,
                         planet.dropletsPerBatch);
    state.SetItemsProcessed(state.iterations() * planet.dropletsPerBatch);
}
BENCHMARK(ErosionDroplets)->Arg(300)->Unit(benchmark::kMillisecond);

void ErosionNormals(benchmark::State& state) {
    Planet& planet = generatedPlanet(int32_t(state.range(0)));
    for (auto _ : state) planet.computeNormals();
}
BENCHMARK(ErosionNormals)->Arg(300)->Unit(benchmark::kMillisecond);

void ErosionUpload(benchmark::State& state) {
    if (!glfwInit()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    glewInit();
    {
        Planet& planet = generatedPlanet(int32_t(state.range(0)));
        planet.upload(planet.vertices.data(), uint32_t(planet.vertices.size()), planet.indices.data(),
                      uint32_t(planet.indices.size()));
        for (auto _ : state) {
            planet.updateVertexBuffer(planet.vertices.data());
            glFinish();
        }
        state.SetBytesProcessed(state.iterations() * int64_t(planet.vertices.size() * sizeof(Vertex)));
        planet.deleteBuffers();
        planet.vao = planet.vbo = planet.ebo = 0;
    }
    glfwDestroyWindow(window);
    glfwTerminate();
}
BENCHMARK(ErosionUpload)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
