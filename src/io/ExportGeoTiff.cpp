// The heights as a Float32 GeoTIFF: the heightmap's grid and sampling, the values themselves rather than
// greys.
#include <vector>

#include "io/AtomicFile.h"
#include "io/CubeSampling.h"
#include "io/Equirectangular.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/GeoTiff.h"
#include "io/NumberText.h"
#include "io/TileFiles.h"

namespace {

// "" or why the GeoTIFF of `mesh` at `width` cannot be made.
std::string geoTiffProblem(const PlanetMesh& mesh, int32_t width) {
    if (std::string problem = imageSourceProblem(mesh); !problem.empty()) return problem;
    return equirectangularWidthProblem(width, "GeoTIFF");
}

// The GeoTIFF's description and metadata without its window, and the heights it samples.
struct HeightImage {
    const PlanetMesh& mesh;
    float radius;
    SparseArray<float> heights;

    explicit HeightImage(const PlanetMesh& planet)
        : mesh(planet), radius(exportRadius(planet)), heights(vertexHeights(planet)) {}

    GeoTiffImage image(int32_t width, PixelWindow window,
                       std::vector<std::pair<std::string, std::string>> items) const {
        std::vector<std::pair<std::string, std::string>> metadata{
            {"GEODROME_VALUE", "height: " + heightMeaning(radius)},
            {"GEODROME_PLANET_RADIUS", shortestText(radius)}};
        metadata.insert(metadata.end(), items.begin(), items.end());
        metadata.push_back({"GEODROME_LAYOUT", kEquirectangularLayout});
        return {width,
                width / 2,
                window,
                radius,
                "Height: " + heightMeaning(radius) + ", in the units of the mesh exports",
                std::move(metadata)};
    }

    std::string write(AtomicFile& out, const GeoTiffImage& image, const PngProgress& progress) const {
        const EquirectangularGrid grid = equirectangularGrid(image.width, image.window);
        return writeFloatGeoTiff(
            out, image,
            [&](int32_t y, float* row) {
                forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
                    row[x] = sampleHeight(heights, mesh.meshDetail, direction) * radius;
                });
            },
            progress);
    }
};

} // namespace

FileResult exportGeoTiff(const std::string& path, const PlanetMesh& mesh, int32_t width,
                         const PngProgress& progress) {
    AtomicFile out(path);
    if (const std::string problem = geoTiffProblem(mesh, width); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");

    const HeightImage heights(mesh);
    const HeightRange range = heightRange(mesh);
    const std::string lowest = exactFloatText(range.lowest * heights.radius),
                      highest = exactFloatText(range.highest * heights.radius);
    const GeoTiffImage image =
        heights.image(width, wholeImage(width, width / 2),
                      {{"GEODROME_LOWEST_HEIGHT", lowest}, {"GEODROME_HIGHEST_HEIGHT", highest}});
    const std::string problem = heights.write(out, image, progress);
    if (!problem.empty()) return out.abandon(problem);
    return out.finish("Wrote " + path + ": " + std::to_string(image.width) + " x " +
                      std::to_string(image.height) + " Float32 GeoTIFF, heights " + lowest + " to " +
                      highest + " on a sphere of radius " + shortestText(heights.radius));
}

FileResult exportGeoTiffTiles(const std::string& path, const PlanetMesh& mesh, int32_t width,
                              const ImageTiling& tiling, const PngProgress& progress) {
    std::string problem = geoTiffProblem(mesh, width);
    if (problem.empty()) problem = tileLayoutProblem(tiling.layout, width, width / 2);
    if (!problem.empty())
        return {false, "Could not write " + tilePath(path, tilesToWrite(tiling).front()) + ": " + problem};
    const HeightImage heights(mesh);
    return writeTiles(
        tiling, width, width / 2, [&](TilePlace place) { return std::vector{tilePath(path, place)}; },
        [&](std::span<AtomicFile* const> files, PixelWindow window, TilePlace place,
            const PngProgress& tileProgress) {
            const GeoTiffImage image = heights.image(
                width, window,
                {{"GEODROME_TILE", tileDescription(place, tiling.layout, window, width, width / 2)}});
            return heights.write(*files[0], image, tileProgress);
        },
        std::to_string(width) + " x " + std::to_string(width / 2) + " Float32 GeoTIFF in " +
            std::to_string(tiling.layout.columns) + " x " + std::to_string(tiling.layout.rows) +
            " tiles on a sphere of radius " + shortestText(heights.radius),
        progress);
}
