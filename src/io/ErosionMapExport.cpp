/*
 * Writes the flow, wear and deposit maps of a planet as equirectangular images, either 16-bit grey
 * PNGs or Float32 GeoTIFFs, whole or in tiles. Each export first checks mesh, width and tiling,
 * then hands a writer to writeFileGroup or writeTiles, which calls it with the open files. The
 * writer turns each pixel into a direction, finds its grid cell and blends the four corner values.
 * PNG greys are relative to each map's largest value, which is recorded in the texts, while
 * GeoTIFFs hold the values themselves.
 */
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
#include "io/TileFiles.h"

namespace {

// One map's part of the file name and its description. The order of kMaps is the map number used
// throughout, so it must match the order of the pointers and units in ErosionValues.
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
    // A map with nothing in it has scale 0, and 0 / 0 would be NaN, so it comes out black. Written
    // as a negation, the test also catches a NaN scale. Otherwise the fraction goes on: a value of
    // 0.5 under a scale of 2 passes 0.25.
    if (!(scale > 0.0f)) return 0;
    return sample16(double(value) / double(scale));
}

float largest(const std::vector<float>& values) {
    // Starting at 0 makes an empty map's largest value 0, which greyOf handles. The order of the
    // arguments matters: std::max returns its first when the comparison fails, so a NaN value is
    // passed over instead of becoming the result.
    float most = 0.0f;
    for (float v : values) most = std::max(most, v);
    return most;
}

// The maps' point values, each in the unit it is written in: the flow as it is, the wear and the deposit
// in the units of the heights, which are written at Planet Radius.
struct ErosionValues {
    // Pointers into the caller's PointMaps, not copies: the maps must outlive this object and any
    // ErosionPngs that holds it.
    const std::vector<float>* values[kErosionMapCount];
    float unit[kErosionMapCount];

    ErosionValues(const PointMaps& maps, float radius)
        : values{&maps.flow, &maps.wear, &maps.deposit}, unit{1.0f, radius, radius} {}
};

// "" or why the maps of `mesh` at `width` cannot be made.
std::string erosionMapsProblem(const PlanetMesh& mesh, int32_t width) {
    // The mesh comes first, so a bad mesh is what the user hears of even when the width is wrong
    // too.
    if (std::string problem = planetGridProblem(mesh); !problem.empty()) return problem;
    return equirectangularWidthProblem(width, "erosion maps");
}

} // namespace

// `map` indexes kMaps unchecked and must be from 0 to kErosionMapCount - 1. Prefix "out/a" with
// map 1 gives "out/a_wear.png".
std::string erosionMapPath(const std::string& prefix, int map) {
    return prefix + kMaps[map].suffix + ".png";
}

namespace {

// The three PNG maps' scales and texts, and the writer of a window of them.
struct ErosionPngs {
    // Held by reference, like the maps behind `erosion`, so the mesh must stay alive and unchanged
    // until the last window is written.
    const PlanetMesh& mesh;
    ErosionValues erosion;
    // In the maps' own units, before `unit` is applied, since greyOf divides raw values by it.
    float scale[kErosionMapCount];
    std::string scales;
    std::vector<std::vector<PngText>> texts;

    ErosionPngs(const PlanetMesh& planet, const PointMaps& maps)
        : mesh(planet), erosion(maps, exportRadius(planet)) {
        for (int map = 0; map < kErosionMapCount; ++map) {
            // Taken over every point of the planet and not over the pixels of one window, so all
            // tiles share one scale. Blending stays between the corner values, so pixels do not go
            // above it beyond rounding.
            scale[map] = largest(*erosion.values[map]);
            // The unit cancels out of value / scale, so only the text needs it: a largest wear of
            // 0.25 on a planet of radius 8 is written as 2, while the greys are still worked out
            // against 0.25.
            const std::string written = exactFloatText(scale[map] * erosion.unit[map]);
            // The + 1 steps over the suffix's underscore, giving a list such as "flow 12, wear 2,
            // deposit 1.5" for the success message.
            scales += std::string(map == 0 ? "" : ", ") + (kMaps[map].suffix + 1) + " " + written;
            texts.push_back({{"Software", "Geodrome"},
                             {"Scale", written},
                             {"Description", std::string(kMaps[map].what) +
                                                 " Grey 0 is none and 65535 is Scale, linearly. " +
                                                 kEquirectangularLayout}});
        }
    }

    // The three are written side by side, so that each pixel's grid cell is found once for all three.
    std::string write(std::span<AtomicFile* const> files, const EquirectangularGrid& grid,
                      std::span<const std::vector<PngText>> textsOfMaps, const PngProgress& progress) const {
        const auto& values = erosion.values;
        // The image is the size of the window, while `grid` still knows the whole image's width
        // and height. Row y therefore counts from the window's top, as forEachDirectionOfRow
        // expects.
        return writeGreyPng16Set(
            files, grid.window.width, grid.window.height, GreyContent::Sparse, textsOfMaps,
            [&](int32_t y, uint16_t* const* rows) {
                forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
                    const GridCell cell = gridCellOf(direction, mesh.meshDetail);
                    for (int map = 0; map < kErosionMapCount; ++map)
                        rows[map][x] =
                            greyOf(bilinear(cell, [&](size_t v) { return (*values[map])[v]; }), scale[map]);
                });
            },
            progress);
    }
};

std::string layoutText(TileLayout layout) {
    return std::to_string(layout.columns) + " x " + std::to_string(layout.rows) + " tiles";
}

// The three files of `pathOf(prefix, map)` for one tile.
std::vector<std::string> tileFiles(const std::string& prefix, std::string (*pathOf)(const std::string&, int),
                                   TilePlace place) {
    // In map order, because the writers take files[map] as the file of that map. `pathOf` lets the
    // PNG and GeoTIFF tiles share this.
    std::vector<std::string> files;
    for (int map = 0; map < kErosionMapCount; ++map) files.push_back(tilePath(pathOf(prefix, map), place));
    return files;
}

} // namespace

FileResult exportErosionMaps(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                             int32_t width, const PngProgress& progress) {
    if (const std::string problem = erosionMapsProblem(mesh, width); !problem.empty())
        return {false, "Could not write " + erosionMapPath(prefix, 0) + ": " + problem};

    const ErosionPngs pngs(mesh, maps);
    const EquirectangularGrid grid = equirectangularGrid(width);
    std::vector<std::string> paths;
    for (int map = 0; map < kErosionMapCount; ++map) paths.push_back(erosionMapPath(prefix, map));
    // Captures by reference, which holds because writeFileGroup is given the writer while `pngs`,
    // `grid` and `progress` are all still in scope.
    const auto writeMaps = [&](std::span<AtomicFile* const> files) {
        return pngs.write(files, grid, pngs.texts, progress);
    };
    return writeFileGroup(paths, writeMaps,
                          "Wrote " + paths[0] + ", " + paths[1] + " and " + paths[2] + ": " +
                              std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                              " erosion maps, largest " + pngs.scales);
}

FileResult exportErosionMapTiles(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                                 int32_t width, const ImageTiling& tiling, const PngProgress& progress) {
    // Only names the file in a failure message. It is taken before the layout is checked, so
    // tilesToWrite has to return at least one place for any tiling passed in.
    const TilePlace first = tilesToWrite(tiling).front();
    std::string problem = erosionMapsProblem(mesh, width);
    // Asked only once the mesh and width have passed, so the first problem found is the one
    // reported.
    if (problem.empty()) problem = tileLayoutProblem(tiling.layout, width, width / 2);
    if (!problem.empty())
        return {false, "Could not write " + tilePath(erosionMapPath(prefix, 0), first) + ": " + problem};
    // Built once for all tiles: the search for the largest values runs over every point, and a
    // scale per tile would make equal greys mean different amounts on either side of a seam.
    const ErosionPngs pngs(mesh, maps);
    return writeTiles(
        tiling, width, width / 2, [&](TilePlace place) { return tileFiles(prefix, erosionMapPath, place); },
        [&](std::span<AtomicFile* const> files, PixelWindow window, TilePlace place,
            const PngProgress& tileProgress) {
            // A fresh copy for each tile, so that its "Tile" text does not join those of the tiles
            // before it.
            std::vector<std::vector<PngText>> texts = pngs.texts;
            for (std::vector<PngText>& mapTexts : texts)
                mapTexts.push_back({"Tile", tileDescription(place, tiling.layout, window, width, width / 2)});
            return pngs.write(files, equirectangularGrid(width, window), texts, tileProgress);
        },
        std::to_string(width) + " x " + std::to_string(width / 2) + " erosion maps in " +
            layoutText(tiling.layout) + ", largest " + pngs.scales,
        progress);
}

std::string erosionGeoTiffPath(const std::string& prefix, int map) {
    return prefix + kMaps[map].suffix + ".tif";
}

namespace {

// The three maps as GeoTIFFs of one window (the whole image or a tile), `tile` said in their metadata.
std::string writeErosionTiffs(std::span<AtomicFile* const> files, const PlanetMesh& mesh,
                              const ErosionValues& erosion, int32_t width, PixelWindow window,
                              const std::string& tile, const PngProgress& progress) {
    const float radius = exportRadius(mesh);
    const EquirectangularGrid grid = equirectangularGrid(width, window);
    // One file after another, unlike the PNGs, so each pixel's direction and cell are found again
    // for every map.
    for (int map = 0; map < kErosionMapCount; ++map) {
        const std::vector<float>& values = *erosion.values[map];
        const float unit = erosion.unit[map];
        // The largest value is the whole planet's even when the window is a single tile, so every
        // tile of a map carries the same number.
        std::vector<std::pair<std::string, std::string>> metadata{
            {"GEODROME_LARGEST", exactFloatText(largest(values) * unit)},
            {"GEODROME_PLANET_RADIUS", shortestText(radius)}};
        if (!tile.empty()) metadata.push_back({"GEODROME_TILE", tile});
        metadata.push_back({"GEODROME_LAYOUT", kEquirectangularLayout});
        const GeoTiffImage image{grid.width, grid.height, window, radius, kMaps[map].what, metadata};
        const std::string problem = writeFloatGeoTiff(
            *files[size_t(map)], image,
            [&](int32_t y, float* row) {
                forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
                    const GridCell cell = gridCellOf(direction, mesh.meshDetail);
                    // The blended value goes out in its final unit with no scaling to the largest:
                    // a wear of 0.25 at radius 8 is stored as 2.
                    row[x] = bilinear(cell, [&](size_t v) { return values[v]; }) * unit;
                });
            },
            [&](int32_t rows, int32_t height) {
                // Joins the three files into one count: with 512 rows a file, row 100 of the
                // second map reports 612 of 1536. The test allows for a caller that wants no
                // progress.
                if (progress) progress(map * height + rows, kErosionMapCount * height);
            });
        if (!problem.empty()) return problem;
    }
    return std::string();
}

} // namespace

FileResult exportErosionGeoTiffs(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                                 int32_t width, const PngProgress& progress) {
    if (const std::string problem = erosionMapsProblem(mesh, width); !problem.empty())
        return {false, "Could not write " + erosionGeoTiffPath(prefix, 0) + ": " + problem};

    const float radius = exportRadius(mesh);
    // Keeps only pointers to the maps, which the writer below reads through while the files are
    // being filled.
    const ErosionValues erosion(maps, radius);
    std::vector<std::string> paths;
    for (int map = 0; map < kErosionMapCount; ++map) paths.push_back(erosionGeoTiffPath(prefix, map));
    const auto writeMaps = [&](std::span<AtomicFile* const> files) {
        return writeErosionTiffs(files, mesh, erosion, width, wholeImage(width, width / 2), "", progress);
    };
    return writeFileGroup(paths, writeMaps,
                          "Wrote " + paths[0] + ", " + paths[1] + " and " + paths[2] + ": " +
                              std::to_string(width) + " x " + std::to_string(width / 2) +
                              " Float32 GeoTIFF erosion maps on a sphere of radius " + shortestText(radius));
}

FileResult exportErosionGeoTiffTiles(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                                     int32_t width, const ImageTiling& tiling, const PngProgress& progress) {
    // As for the PNG tiles, needed for the failure message alone, and requires at least one place
    // to write.
    const TilePlace first = tilesToWrite(tiling).front();
    std::string problem = erosionMapsProblem(mesh, width);
    if (problem.empty()) problem = tileLayoutProblem(tiling.layout, width, width / 2);
    if (!problem.empty())
        return {false, "Could not write " + tilePath(erosionGeoTiffPath(prefix, 0), first) + ": " + problem};
    const float radius = exportRadius(mesh);
    const ErosionValues erosion(maps, radius);
    return writeTiles(
        tiling, width, width / 2,
        [&](TilePlace place) { return tileFiles(prefix, erosionGeoTiffPath, place); },
        [&](std::span<AtomicFile* const> files, PixelWindow window, TilePlace place,
            const PngProgress& tileProgress) {
            // The whole image's width goes along with the window, so a tile's pixels look in the
            // same directions as they would in the undivided image. Unlike the PNGs, nothing has
            // to be shared between tiles for their values to agree.
            return writeErosionTiffs(files, mesh, erosion, width, window,
                                     tileDescription(place, tiling.layout, window, width, width / 2),
                                     tileProgress);
        },
        std::to_string(width) + " x " + std::to_string(width / 2) + " Float32 GeoTIFF erosion maps in " +
            layoutText(tiling.layout) + " on a sphere of radius " + shortestText(radius),
        progress);
}
