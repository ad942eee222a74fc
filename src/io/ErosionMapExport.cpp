#include "io/ErosionMapExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "io/AtomicFile.h"
#include "io/CubeSampling.h"
#include "io/Equirectangular.h"
#include "io/ExportCommon.h"
#include "io/FileGroup.h"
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

std::string scaleText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

uint16_t greyOf(float value, float scale) {
    if (!(scale > 0.0f)) return 0;
    return sample16(double(value) / double(scale));
}

float largest(const std::vector<float>& values) {
    float most = 0.0f;
    for (float v : values) most = std::max(most, v);
    return most;
}

} // namespace

std::string erosionMapPath(const std::string& prefix, int map) {
    return prefix + kMaps[map].suffix + ".png";
}

FileResult exportErosionMaps(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                             int32_t width, const PngProgress& progress) {
    const std::string first = erosionMapPath(prefix, 0);
    if (const std::string problem = planetMeshProblem(mesh); !problem.empty())
        return {false, "Could not write " + first + ": " + problem};
    if (const std::string problem = equirectangularWidthProblem(width, "erosion maps"); !problem.empty())
        return {false, "Could not write " + first + ": " + problem};

    const float radius = exportRadius(mesh);
    const std::vector<float>* values[kErosionMapCount] = {&maps.flow, &maps.wear, &maps.deposit};
    const float unit[kErosionMapCount] = {1.0f, radius, radius}; // heights are written at Planet Radius
    const EquirectangularGrid grid = equirectangularGrid(width);
    std::vector<std::string> paths;
    for (int map = 0; map < kErosionMapCount; ++map) paths.push_back(erosionMapPath(prefix, map));
    float scale[kErosionMapCount];
    std::string scales;
    std::vector<std::vector<PngText>> texts;
    for (int map = 0; map < kErosionMapCount; ++map) {
        scale[map] = largest(*values[map]);
        const std::string written = scaleText(scale[map] * unit[map]);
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
