// The whole-planet images at 4096 x 2048 of a detail-300 planet eroded by 200,000 droplets with its
// erosion maps recorded: the colour map, the normal map, the 16-bit heightmap and the three erosion maps,
// each alone (sampling, filtering, compression, writing), and the maps for texturing (colour, normal and
// the three erosion maps) in turn, the figure that matters to someone exporting a planet's textures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "io/PlanetFiles.h"
#include "planet/PlanetModel.h"

namespace {

constexpr int32_t kWidth = 4096;

const PlanetModel& planet() {
    static PlanetModel* model = [] {
        auto* p = new PlanetModel(ComputePath::Fast);
        p->settings.meshDetail = 300;
        p->settings.maxErosionDroplets = 200000;
        p->recordErosionMaps = true;
        p->generate();
        while (p->simulateBatch()) {
        }
        p->computeNormals();
        return p;
    }();
    return *model;
}

enum class Image { Colour, Normal, Height, Erosion };

const char* nameOf(Image image) {
    switch (image) {
    case Image::Colour:
        return "colour";
    case Image::Normal:
        return "normal";
    case Image::Erosion:
        return "erosion";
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
    case Image::Erosion:
        return writeErosionMaps(source, "/tmp/geodrome-bench-map", kWidth);
    case Image::Height:
        break;
    }
    return writeHeightmap(source, path, kWidth);
}

void removeFiles() {
    for (Image image : {Image::Colour, Image::Normal, Image::Height})
        std::remove((std::string("/tmp/geodrome-bench-map-") + nameOf(image) + ".png").c_str());
    for (const char* map : {"_flow", "_wear", "_deposit"})
        std::remove((std::string("/tmp/geodrome-bench-map") + map + ".png").c_str());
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
    ->Arg(int(Image::Erosion))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ExportAllMaps(benchmark::State& state) {
    const ExportSource source = exportSourceOf(planet());
    for (auto _ : state)
        for (Image image : {Image::Colour, Image::Normal, Image::Erosion}) {
            const FileResult result = write(source, image);
            if (!result.ok) state.SkipWithError(result.message.c_str());
        }
    removeFiles();
}
BENCHMARK(ExportAllMaps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
