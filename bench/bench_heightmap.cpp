// Heightmap export speed: pixels a second of the whole file (sampling, filtering, compression, writing)
// on an uneroded detail-300 planet, at widths from a window's to a print's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "io/PlanetFiles.h"
#include "planet/PlanetModel.h"

namespace {

const PlanetModel& planet() {
    static PlanetModel* model = [] {
        auto* p = new PlanetModel(ComputePath::Fast);
        p->generate();
        return p;
    }();
    return *model;
}

void ExportHeightmap(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0));
    const ExportSource source = exportSourceOf(planet());
    const std::string path = "/tmp/geodrome-bench-heightmap.png";
    for (auto _ : state) {
        const FileResult result = writeHeightmap(source, path, width);
        if (!result.ok) state.SkipWithError(result.message.c_str());
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(width) * (width / 2));
}
BENCHMARK(ExportHeightmap)->Arg(2048)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
