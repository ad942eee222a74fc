// 16-bit greyscale heightmaps: the whole planet in equirectangular projection (as a PNG or as raw numbers),
// and the six cube faces. Heights (distances from the centre) map linearly from the planet's lowest vertex
// (0) to its highest (65535); both are written into the PNG as text, and beside the raw file, so the
// scale can be recovered.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "io/AtomicFile.h"
#include "io/CubeFaceFiles.h"
#include "io/CubeFacePixels.h"
#include "io/CubeSampling.h"
#include "io/Equirectangular.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/FileGroup.h"
#include "io/NumberText.h"
#include "io/Png16.h"
#include "io/TileFiles.h"
#include "planet/ParallelFor.h"

namespace {

constexpr float kFlatHeightSpread = 1e-6f; // a few float steps at 1.0

uint16_t greyOf(float height, HeightRange range) {
    // Heights that differ by rounding alone (the undisplaced sphere) would be stretched into noise.
    if (!(range.highest - range.lowest > kFlatHeightSpread)) return 0;
    const double t = (double(height) - range.lowest) / (double(range.highest) - range.lowest);
    return sample16(t);
}

// The heights in the units of the mesh exports: scaled by Planet Radius, which is also the height of the
// undisplaced sphere. The greys do not depend on it.
std::vector<PngText> scaleTexts(HeightRange range, float radius, const std::string& layout) {
    return {
        {"Software", "Geodrome"},
        {"MinHeight", exactFloatText(range.lowest * radius)},
        {"MaxHeight", exactFloatText(range.highest * radius)},
        {"Description", "Planet heights: grey 0 is MinHeight and 65535 is MaxHeight, linearly; a height is " +
                            heightMeaning(radius) + ". " + layout}};
}

// The greys of the equirectangular heightmap, row by row: what its PNG and its raw file both hold. A
// tile's greys are the whole image's there: the range is the whole planet's.
struct HeightmapGreys {
    const PlanetMesh& mesh;
    HeightRange range;
    EquirectangularGrid grid;
    std::vector<float> heights; // four square roots a pixel saved

    HeightmapGreys(const PlanetMesh& planet, int32_t width)
        : mesh(planet), range(heightRange(planet)), grid(equirectangularGrid(width)),
          heights(vertexHeights(gridPositions(planet))) {}

    // The window's rows alone (a tile).
    void setWindow(PixelWindow window) { grid = equirectangularGrid(grid.width, window); }

    void fillRow(int32_t y, uint16_t* row) const {
        forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
            row[x] = greyOf(sampleHeight(heights, mesh.meshDetail, direction), range);
        });
    }
};

// "" or why the heightmap of `mesh` at `width` cannot be made.
std::string heightmapProblem(const PlanetMesh& mesh, int32_t width) {
    if (std::string problem = planetGridProblem(mesh); !problem.empty()) return problem;
    return equirectangularWidthProblem(width, "heightmap");
}

// "1024 x 512 heightmap, heights 0.688413441 to 1.0928936": what the heightmap's messages say of it.
std::string heightmapSummary(const HeightmapGreys& greys, const std::string& what) {
    const float radius = exportRadius(greys.mesh);
    return std::to_string(greys.grid.width) + " x " + std::to_string(greys.grid.height) + " " + what +
           ", heights " + exactFloatText(greys.range.lowest * radius) + " to " +
           exactFloatText(greys.range.highest * radius);
}

constexpr int32_t kRawBandRows = 64; // filled side by side, then written

// The greys as little-endian 16-bit numbers, the top row first, nothing before or between them.
std::string writeRaw16(AtomicFile& out, const HeightmapGreys& greys, const PngProgress& progress) {
    const int32_t width = greys.grid.window.width, height = greys.grid.window.height;
    std::vector<uint16_t> band(size_t(width) * size_t(std::min(kRawBandRows, height)));
    std::vector<uint8_t> bytes(band.size() * 2);
    for (int32_t top = 0; top < height && out.ok(); top += kRawBandRows) {
        const int32_t rows = std::min(kRawBandRows, height - top);
        parallelFor(size_t(rows), 1, [&](size_t begin, size_t end) {
            for (size_t row = begin; row < end; ++row)
                greys.fillRow(top + int32_t(row), band.data() + row * size_t(width));
        });
        const size_t count = size_t(rows) * size_t(width);
        for (size_t k = 0; k < count; ++k) {
            bytes[2 * k] = uint8_t(band[k] & 0xff);
            bytes[2 * k + 1] = uint8_t(band[k] >> 8);
        }
        out.write(bytes.data(), 2 * count);
        if (progress) progress(top + rows, height);
    }
    return {};
}

// A float as the JSON number with the fewest digits that reads back as it.
nlohmann::ordered_json floatNumber(float value) {
    return nlohmann::ordered_json::parse(floatJsonText(value));
}

// The side file that says how to read the raw file, and what its numbers are; a tile's says where it lies
// in the whole image (`tile`).
std::string raw16Description(const HeightmapGreys& greys, const std::string& tile = {}) {
    const float radius = exportRadius(greys.mesh);
    const float lowest = greys.range.lowest * radius, highest = greys.range.highest * radius;
    nlohmann::ordered_json info;
    info["format"] = "raw 16-bit heightmap";
    info["width"] = greys.grid.window.width;
    info["height"] = greys.grid.window.height;
    info["sampleType"] = "uint16";
    info["byteOrder"] = "little-endian";
    info["headerBytes"] = 0;
    info["layout"] = "row-major, the top row first";
    info["lowest"] = floatNumber(lowest);
    info["highest"] = floatNumber(highest);
    // height = offset + scale * sample, from the two numbers as written here.
    info["scale"] = (info["highest"].get<double>() - info["lowest"].get<double>()) / 65535.0;
    info["offset"] = info["lowest"];
    info["units"] = "the units of the mesh exports: a height is " + heightMeaning(radius);
    info["projection"] = kEquirectangularLayout;
    if (!tile.empty()) {
        info["tile"] = tile;
        info["left"] = greys.grid.window.x; // the tile's first column and row in the whole image
        info["top"] = greys.grid.window.y;
        info["wholeWidth"] = greys.grid.width;
        info["wholeHeight"] = greys.grid.height;
    }
    info["software"] = "Geodrome";
    return info.dump(2) + "\n";
}

} // namespace

FileResult exportHeightmap(const std::string& path, const PlanetMesh& mesh, int32_t width,
                           const PngProgress& progress) {
    AtomicFile out(path);
    if (const std::string problem = heightmapProblem(mesh, width); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");

    const HeightmapGreys greys(mesh, width);
    const auto texts = scaleTexts(greys.range, exportRadius(mesh), kEquirectangularLayout);
    const std::string problem = writeGreyPng16(
        out, greys.grid.window.width, greys.grid.window.height, GreyContent::Smooth, texts,
        [&](int32_t y, uint16_t* row) { greys.fillRow(y, row); }, progress);
    if (!problem.empty()) return out.abandon(problem);
    return out.finish("Wrote " + path + ": " + heightmapSummary(greys, "heightmap"));
}

namespace {

// "" or why the heightmap or raw file of `mesh` at `width` cannot be cut into `tiling`'s tiles, in a
// message that names the first tile.
std::string tiledHeightmapProblem(const std::string& path, const PlanetMesh& mesh, int32_t width,
                                  const ImageTiling& tiling) {
    std::string problem = heightmapProblem(mesh, width);
    if (problem.empty()) problem = tileLayoutProblem(tiling.layout, width, width / 2);
    if (problem.empty()) return {};
    return "Could not write " + tilePath(path, tilesToWrite(tiling).front()) + ": " + problem;
}

} // namespace

std::string raw16DescriptionPath(const std::string& path) {
    return path + ".json";
}

FileResult exportHeightmapTiles(const std::string& path, const PlanetMesh& mesh, int32_t width,
                                const ImageTiling& tiling, const PngProgress& progress) {
    if (std::string problem = tiledHeightmapProblem(path, mesh, width, tiling); !problem.empty())
        return {false, problem};
    HeightmapGreys greys(mesh, width);
    const auto texts = scaleTexts(greys.range, exportRadius(mesh), kEquirectangularLayout);
    return writeTiles(
        tiling, greys.grid.width, greys.grid.height,
        [&](TilePlace place) { return std::vector{tilePath(path, place)}; },
        [&](std::span<AtomicFile* const> files, PixelWindow window, TilePlace place,
            const PngProgress& tileProgress) {
            greys.setWindow(window);
            std::vector<PngText> tileTexts = texts;
            tileTexts.push_back(
                {"Tile", tileDescription(place, tiling.layout, window, greys.grid.width, greys.grid.height)});
            return writeGreyPng16(
                *files[0], window.width, window.height, GreyContent::Smooth, tileTexts,
                [&](int32_t y, uint16_t* row) { greys.fillRow(y, row); }, tileProgress);
        },
        heightmapSummary(greys, "heightmap") + " in " + std::to_string(tiling.layout.columns) + " x " +
            std::to_string(tiling.layout.rows) + " tiles",
        progress);
}

FileResult exportRaw16Tiles(const std::string& path, const PlanetMesh& mesh, int32_t width,
                            const ImageTiling& tiling, const PngProgress& progress) {
    if (std::string problem = tiledHeightmapProblem(path, mesh, width, tiling); !problem.empty())
        return {false, problem};
    HeightmapGreys greys(mesh, width);
    return writeTiles(
        tiling, greys.grid.width, greys.grid.height,
        [&](TilePlace place) {
            const std::string tile = tilePath(path, place);
            return std::vector{tile, raw16DescriptionPath(tile)};
        },
        [&](std::span<AtomicFile* const> files, PixelWindow window, TilePlace place,
            const PngProgress& tileProgress) {
            greys.setWindow(window);
            files[1]->write(raw16Description(
                greys, tileDescription(place, tiling.layout, window, greys.grid.width, greys.grid.height)));
            return writeRaw16(*files[0], greys, tileProgress);
        },
        heightmapSummary(greys, "raw 16-bit heightmap") + " in " + std::to_string(tiling.layout.columns) +
            " x " + std::to_string(tiling.layout.rows) + " tiles, each with its layout and scale beside it",
        progress);
}

FileResult exportRaw16(const std::string& path, const PlanetMesh& mesh, int32_t width,
                       const PngProgress& progress) {
    if (const std::string problem = heightmapProblem(mesh, width); !problem.empty())
        return {false, "Could not write " + path + ": " + problem};
    const HeightmapGreys greys(mesh, width);
    const std::string described = raw16DescriptionPath(path);
    return writeFileGroup(
        {path, described},
        [&](std::span<AtomicFile* const> files) {
            files[1]->write(raw16Description(greys));
            return writeRaw16(*files[0], greys, progress);
        },
        "Wrote " + path + ": " + heightmapSummary(greys, "raw 16-bit heightmap") +
            "; its layout and scale in " + described);
}

FileResult exportCubeFaces(const std::string& pathPrefix, const PlanetMesh& mesh, int32_t faceSize,
                           const PngProgress& progress) {
    std::string problem = planetGridProblem(mesh);
    if (problem.empty()) problem = faceSizeProblem(faceSize);
    if (!problem.empty()) return {false, "Could not write " + cubeFacePath(pathPrefix, 0) + ": " + problem};

    const int32_t n = mesh.meshDetail;
    const int32_t size = faceImageSize(faceSize, n);
    const HeightRange range = heightRange(mesh);
    const auto texts = scaleTexts(range, exportRadius(mesh), kCubeFaceLayout);
    const bool sampled = faceSize != kFaceSizeOfMesh;
    const PointPositions positions = gridPositions(mesh);
    const std::vector<float> heights = sampled ? vertexHeights(positions) : std::vector<float>();
    return writeCubeFaceFiles(
        pathPrefix, cubeFacePath,
        [&](int face, AtomicFile& out) {
            return writeGreyPng16(
                out, size, size, GreyContent::Smooth, texts,
                [&](int32_t y, uint16_t* row) {
                    if (sampled)
                        forEachDirectionOfFaceRow(face, size, y, [&](size_t x, glm::vec3 direction) {
                            row[x] = greyOf(sampleHeight(heights, n, direction), range);
                        });
                    else
                        for (int32_t x = 0; x < n; ++x)
                            row[x] = greyOf(glm::length(positions[faceVertexIndex(n, face, x, y)]), range);
                },
                [&](int32_t rows, int32_t) {
                    if (progress) progress(face * size + rows, kCubeFaceCount * size);
                });
        },
        std::to_string(size) + " x " + std::to_string(size) + " each");
}
