// The whole-planet images at 4096 x 2048 of an uneroded detail-300 planet: the colour map, the normal map
// and the 16-bit heightmap, each alone (sampling, filtering, compression, writing) and all three in turn,
// the figure that matters to someone exporting a planet's textures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "io/PlanetFiles.h"
#include "planet/PlanetModel.h"

namespace {

constexpr int32_t kWidth = 4096;

const PlanetModel& planet() {
    static PlanetModel* model = [] {
        auto* p = new PlanetModel();
        p->meshDetail = 300;
        p->generate();
        return p;
    }();
    return *model;
}

enum class Image { Colour, Normal, Height };

const char* nameOf(Image image) {
    switch (image) {
    case Image::Colour:
        return "colour";
    case Image::Normal:
        return "normal";
    case Image::Height:
        break;
    }
    return "height";
}

FileResult write(const ExportSource& source, Image image) {
    const std::string path = std::string("/tmp/geodrome-bench-map-") + nameOf(image) + ".png";
    switch (image) {
    case Image::Colour:
        return writeSurfaceMap(source, path, SurfaceMap::Colour, kWidth);
    case Image::Normal:
        return writeSurfaceMap(source, path, SurfaceMap::Normal, kWidth);
    case Image::Height:
        break;
    }
    return writeHeightmap(source, path, kWidth);
}

void removeFiles() {
    for (Image image : {Image::Colour, Image::Normal, Image::Height})
        std::remove((std::string("/tmp/geodrome-bench-map-") + nameOf(image) + ".png").c_str());
}

void ExportMap(benchmark::State& state) {
    const Image image = Image(state.range(0));
    const ExportSource source = exportSourceOf(planet());
    state.SetLabel(nameOf(image));
    for (auto _ : state) {
        const FileResult result = write(source, image);
        if (!result.ok) state.SkipWithError(result.message.c_str());
    }
    removeFiles();
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * (kWidth / 2));
}
BENCHMARK(ExportMap)
    ->Arg(int(Image::Colour))
    ->Arg(int(Image::Normal))
    ->Arg(int(Image::Height))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ExportAllMaps(benchmark::State& state) {
    const ExportSource source = exportSourceOf(planet());
    for (auto _ : state)
        for (Image image : {Image::Colour, Image::Normal, Image::Height}) {
            const FileResult result = write(source, image);
            if (!result.ok) state.SkipWithError(result.message.c_str());
        }
    removeFiles();
}
BENCHMARK(ExportAllMaps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
