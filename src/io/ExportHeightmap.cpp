// 16-bit greyscale heightmaps: the whole planet in equirectangular projection, and the six cube faces.
// Heights (distances from the centre) map linearly from the planet's lowest vertex (0) to its highest
// (65535); both are written into the PNG as text so the scale can be recovered.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <vector>

#include "io/AtomicFile.h"
#include "io/CubeFaceFiles.h"
#include "io/CubeFacePixels.h"
#include "io/CubeSampling.h"
#include "io/Equirectangular.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/Png16.h"

namespace {

constexpr float kFlatHeightSpread = 1e-6f; // a few float steps at 1.0

uint16_t greyOf(float height, HeightRange range) {
    // Heights that differ by rounding alone (the undisplaced sphere) would be stretched into noise.
    if (!(range.highest - range.lowest > kFlatHeightSpread)) return 0;
    const double t = (double(height) - range.lowest) / (double(range.highest) - range.lowest);
    return sample16(t);
}

std::string floatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value)); // 9 digits read back as the same float
    return text;
}

// "1.0", "2.5": the radius as the description names it.
std::string radiusText(float radius) {
    std::string text = floatText(radius);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// The heights in the units of the mesh exports: scaled by Planet Radius, which is also the height of the
// undisplaced sphere. The greys do not depend on it.
std::vector<PngText> scaleTexts(HeightRange range, float radius, const std::string& layout) {
    return {
        {"Software", "Geodrome"},
        {"MinHeight", floatText(range.lowest * radius)},
        {"MaxHeight", floatText(range.highest * radius)},
        {"Description", "Planet heights: grey 0 is MinHeight and 65535 is MaxHeight, linearly; a height is "
                        "the distance from the planet's centre, " +
                            radiusText(radius) + " being the undisplaced sphere. " + layout}};
}

} // namespace

FileResult exportHeightmap(const std::string& path, const PlanetMesh& mesh, int32_t width,
                           const PngProgress& progress) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(mesh); !problem.empty()) return out.abandon(problem);
    if (const std::string problem = equirectangularWidthProblem(width, "heightmap"); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");

    const HeightRange range = heightRange(mesh);
    const EquirectangularGrid grid = equirectangularGrid(width);
    const std::vector<float> heights = vertexHeights(mesh.vertices); // four square roots a pixel saved
    const auto texts = scaleTexts(range, exportRadius(mesh), kEquirectangularLayout);
    const std::string problem = writeGreyPng16(
        out, grid.width, grid.height, GreyContent::Smooth, texts,
        [&](int32_t y, uint16_t* row) {
            forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
                row[x] = greyOf(sampleHeight(heights, mesh.meshDetail, direction), range);
            });
        },
        progress);
    if (!problem.empty()) return out.abandon(problem);
    return out.finish("Wrote " + path + ": " + std::to_string(grid.width) + " x " +
                      std::to_string(grid.height) + " heightmap, heights " +
                      floatText(range.lowest * exportRadius(mesh)) + " to " +
                      floatText(range.highest * exportRadius(mesh)));
}

FileResult exportCubeFaces(const std::string& pathPrefix, const PlanetMesh& mesh, int32_t faceSize,
                           const PngProgress& progress) {
    std::string problem = planetMeshProblem(mesh);
    if (problem.empty()) problem = faceSizeProblem(faceSize);
    if (!problem.empty()) return {false, "Could not write " + cubeFacePath(pathPrefix, 0) + ": " + problem};

    const int32_t n = mesh.meshDetail;
    const int32_t size = faceImageSize(faceSize, n);
    const HeightRange range = heightRange(mesh);
    const auto texts = scaleTexts(range, exportRadius(mesh), kCubeFaceLayout);
    const bool sampled = faceSize != kFaceSizeOfMesh;
    const std::vector<float> heights = sampled ? vertexHeights(mesh.vertices) : std::vector<float>();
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
                            row[x] = greyOf(
                                glm::length(mesh.vertices[faceVertexIndex(n, face, x, y)].position), range);
                },
                [&](int32_t rows, int32_t) {
                    if (progress) progress(face * size + rows, kCubeFaceCount * size);
                });
        },
        std::to_string(size) + " x " + std::to_string(size) + " each");
}
