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

// Samples the planet's vertex heights over an equirectangular grid and writes them as 32-bit
// floats, multiplied by the export radius. The mesh and width checks run before any sampling, and
// the writer then asks for the pixels one row at a time through a callback. A problem found on the
// way leaves through abandon, and success through finish.
FileResult exportGeoTiff(const std::string& path, const PlanetMesh& mesh, int32_t width,
                         const PngProgress& progress) {
    AtomicFile out(path);
    if (const std::string problem = planetGridProblem(mesh); !problem.empty()) return out.abandon(problem);
    if (const std::string problem = equirectangularWidthProblem(width, "GeoTIFF"); !problem.empty())
        return out.abandon(problem);
    // An output that has already failed stops here, before the work over all vertices.
    if (!out.ok()) return out.finish("");

    const float radius = exportRadius(mesh);
    const HeightRange range = heightRange(mesh);
    const EquirectangularGrid grid = equirectangularGrid(width);
    // Worked out once per vertex, so that pixels sharing a vertex don't repeat its square root.
    const std::vector<float> heights = vertexHeights(gridPositions(mesh));
    // Scaled like the pixels below, so the tags and the final message match the stored values: 0.9
    // at radius 50 reads 45.
    const std::string lowest = exactFloatText(range.lowest * radius),
                      highest = exactFloatText(range.highest * radius);
    const GeoTiffImage image{grid.width,
                             grid.height,
                             radius,
                             "Height: " + heightMeaning(radius) + ", in the units of the mesh exports",
                             {{"GEODROME_VALUE", "height: " + heightMeaning(radius)},
                              {"GEODROME_PLANET_RADIUS", shortestText(radius)},
                              {"GEODROME_LOWEST_HEIGHT", lowest},
                              {"GEODROME_HIGHEST_HEIGHT", highest},
                              {"GEODROME_LAYOUT", kEquirectangularLayout}}};
    const std::string problem = writeFloatGeoTiff(
        out, image,
        [&](int32_t y, float* row) {
            forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
                // Unlike the heightmap's greys, nothing is stretched to the range: 1.02 at radius
                // 50 is stored as about 51.
                row[x] = sampleHeight(heights, mesh.meshDetail, direction) * radius;
            });
        },
        progress);
    if (!problem.empty()) return out.abandon(problem);
    return out.finish("Wrote " + path + ": " + std::to_string(grid.width) + " x " +
                      std::to_string(grid.height) + " Float32 GeoTIFF, heights " + lowest + " to " + highest +
                      " on a sphere of radius " + shortestText(radius));
}
