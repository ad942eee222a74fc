#include "io/ErosionMapExport.h"

#include <algorithm>
#include <cmath>

#include "io/AtomicFile.h"
#include "io/CubeSampling.h"
#include "io/Equirectangular.h"
#include "io/ExportCommon.h"
#include "io/FileGroup.h"
#include "io/GeoTiff.h"
#include "io/NumberText.h"
#include "io/Png16.h"

namespace {

struct MapKind {
    const char* suffix;
    const char* what;
};

const MapKind kMaps[kErosionMapCount] = {
    {"_flow", "Water that flowed past each point: a droplet adds its water (1 as it starts, less as it "
              "evaporates) at each step it flows on to the grid point nearest the place it leaves."},
    {"_wear", "Material worn away at each point by the droplets, in the units of the heights."},
    {"_deposit", "Material laid down at each point by the droplets, in the units of the heights."},
};

uint16_t greyOf(float value, float scale) {
    if (!(scale > 0.0f)) return 0;
    return sample16(double(value) / double(scale));
}

float largest(const std::vector<float>& values) {
    float most = 0.0f;
    for (float v : values) most = std::max(most, v);
    return most;
}

// The maps' point values, each in the unit it is written in: the flow as it is, the wear and the deposit
// in the units of the heights, which are written at Planet Radius.
struct ErosionValues {
    const std::vector<float>* values[kErosionMapCount];
    float unit[kErosionMapCount];

    ErosionValues(const PointMaps& maps, float radius)
        : values{&maps.flow, &maps.wear, &maps.deposit}, unit{1.0f, radius, radius} {}
};

// "" or why the maps of `mesh` at `width` cannot be made.
std::string erosionMapsProblem(const PlanetMesh& mesh, int32_t width) {
    if (std::string problem = planetGridProblem(mesh); !problem.empty()) return problem;
    return equirectangularWidthProblem(width, "erosion maps");
}

} // namespace

std::string erosionMapPath(const std::string& prefix, int map) {
    return prefix + kMaps[map].suffix + ".png";
}

FileResult exportErosionMaps(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                             int32_t width, const PngProgress& progress) {
    if (const std::string problem = erosionMapsProblem(mesh, width); !problem.empty())
        return {false, "Could not write " + erosionMapPath(prefix, 0) + ": " + problem};

    const ErosionValues erosion(maps, exportRadius(mesh));
    const auto& values = erosion.values;
    const auto& unit = erosion.unit;
    const EquirectangularGrid grid = equirectangularGrid(width);
    std::vector<std::string> paths;
    for (int map = 0; map < kErosionMapCount; ++map) paths.push_back(erosionMapPath(prefix, map));
    float scale[kErosionMapCount];
    std::string scales;
    std::vector<std::vector<PngText>> texts;
    for (int map = 0; map < kErosionMapCount; ++map) {
        scale[map] = largest(*values[map]);
        const std::string written = exactFloatText(scale[map] * unit[map]);
        scales += std::string(map == 0 ? "" : ", ") + (kMaps[map].suffix + 1) + " " + written;
        texts.push_back(
            {{"Software", "Geodrome"},
             {"Scale", written},
             {"Description", std::string(kMaps[map].what) + " Grey 0 is none and 65535 is Scale, linearly. " +
                                 kEquirectangularLayout}});
    }
    // The three are written side by side, so that each pixel's grid cell is found once for all three.
    const auto writeMaps = [&](std::span<AtomicFile* const> files) {
        return writeGreyPng16Set(
            files, grid.width, grid.height, GreyContent::Sparse, texts,
            [&](int32_t y, uint16_t* const* rows) {
                forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
                    const GridCell cell = gridCellOf(direction, mesh.meshDetail);
                    for (int map = 0; map < kErosionMapCount; ++map)
                        rows[map][x] =
                            greyOf(bilinear(cell, [&](size_t v) { return (*values[map])[v]; }), scale[map]);
                });
            },
            progress);
    };
    return writeFileGroup(paths, writeMaps,
                          "Wrote " + paths[0] + ", " + paths[1] + " and " + paths[2] + ": " +
                              std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                              " erosion maps, largest " + scales);
}

std::string erosionGeoTiffPath(const std::string& prefix, int map) {
    return prefix + kMaps[map].suffix + ".tif";
}

FileResult exportErosionGeoTiffs(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                                 int32_t width, const PngProgress& progress) {
    if (const std::string problem = erosionMapsProblem(mesh, width); !problem.empty())
        return {false, "Could not write " + erosionGeoTiffPath(prefix, 0) + ": " + problem};

    const float radius = exportRadius(mesh);
    const ErosionValues erosion(maps, radius);
    const EquirectangularGrid grid = equirectangularGrid(width);
    std::vector<std::string> paths;
    for (int map = 0; map < kErosionMapCount; ++map) paths.push_back(erosionGeoTiffPath(prefix, map));
    const auto writeMaps = [&](std::span<AtomicFile* const> files) {
        for (int map = 0; map < kErosionMapCount; ++map) {
            const std::vector<float>& values = *erosion.values[map];
            const float unit = erosion.unit[map];
            const GeoTiffImage image{grid.width,
                                     grid.height,
                                     radius,
                                     kMaps[map].what,
                                     {{"GEODROME_LARGEST", exactFloatText(largest(values) * unit)},
                                      {"GEODROME_PLANET_RADIUS", shortestText(radius)},
                                      {"GEODROME_LAYOUT", kEquirectangularLayout}}};
            const std::string problem = writeFloatGeoTiff(
                *files[size_t(map)], image,
                [&](int32_t y, float* row) {
                    forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
                        const GridCell cell = gridCellOf(direction, mesh.meshDetail);
                        row[x] = bilinear(cell, [&](size_t v) { return values[v]; }) * unit;
                    });
                },
                [&](int32_t rows, int32_t height) {
                    if (progress) progress(map * height + rows, kErosionMapCount * height);
                });
            if (!problem.empty()) return problem;
        }
        return std::string();
    };
    return writeFileGroup(paths, writeMaps,
                          "Wrote " + paths[0] + ", " + paths[1] + " and " + paths[2] + ": " +
                              std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                              " Float32 GeoTIFF erosion maps on a sphere of radius " + shortestText(radius));
}
