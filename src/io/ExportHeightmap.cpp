// 16-bit greyscale heightmaps: the whole planet in equirectangular projection, and the six cube faces.
// Heights (distances from the centre) map linearly from the planet's lowest vertex (0) to its highest
// (65535); both are written into the PNG as text so the scale can be recovered.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/geometric.hpp>
#include <memory>
#include <numbers>
#include <vector>

#include "io/AtomicFile.h"
#include "io/CubeSampling.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/Png16.h"

namespace {

constexpr float kFlatHeightSpread = 1e-6f; // a few float steps at 1.0

uint16_t greyOf(float height, HeightRange range) {
    // Heights that differ by rounding alone (the undisplaced sphere) would be stretched into noise.
    if (!(range.highest - range.lowest > kFlatHeightSpread)) return 0;
    const double t = (double(height) - range.lowest) / (double(range.highest) - range.lowest);
    return uint16_t(std::lround(std::clamp(t, 0.0, 1.0) * 65535.0));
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

// Longitude 0 (the image's middle column) faces +z, longitude grows eastward toward +x, the top row is
// the +y pole: the planet as seen from outside, not mirrored. Pixel centres are sampled. The sines and
// cosines of a column's longitude are the same on every row, so they are worked out once an image.
struct Longitudes {
    std::vector<double> sine, cosine;
};

Longitudes longitudesOf(int32_t width) {
    const double pi = std::numbers::pi;
    Longitudes l;
    for (int32_t x = 0; x < width; ++x) {
        const double longitude = (double(x) + 0.5) / width * 2.0 * pi - pi;
        l.sine.push_back(std::sin(longitude));
        l.cosine.push_back(std::cos(longitude));
    }
    return l;
}

// The directions of the pixel centres of row `y`, handed to `use(x, direction)` one by one.
template <class Use> void forEachDirectionOfRow(const Longitudes& l, int32_t y, int32_t height, Use use) {
    const double pi = std::numbers::pi;
    const double latitude = pi / 2.0 - (double(y) + 0.5) / height * pi;
    const double cosLatitude = std::cos(latitude), sinLatitude = std::sin(latitude);
    for (size_t x = 0; x < l.sine.size(); ++x)
        use(x,
            glm::vec3(float(cosLatitude * l.sine[x]), float(sinLatitude), float(cosLatitude * l.cosine[x])));
}

std::string facePath(const std::string& prefix, int face) {
    return prefix + "_face" + std::to_string(face) + ".png";
}

} // namespace

FileResult exportHeightmap(const std::string& path, const PlanetMesh& mesh, int32_t width,
                           const PngProgress& progress) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(mesh); !problem.empty()) return out.abandon(problem);
    if (width < kHeightmapWidthRange.lo || width > kHeightmapWidthRange.hi)
        return out.abandon("the heightmap width must be between " + std::to_string(kHeightmapWidthRange.lo) +
                           " and " + std::to_string(kHeightmapWidthRange.hi) + ", not " +
                           std::to_string(width));
    if (!out.ok()) return out.finish("");

    const int32_t height = width / 2;
    const HeightRange range = heightRange(mesh);
    const Longitudes longitudes = longitudesOf(width);
    const std::vector<float> heights = vertexHeights(mesh.vertices); // four square roots a pixel saved
    const auto texts = scaleTexts(range, exportRadius(mesh),
                                  "Equirectangular: the middle column faces +z, east is to the right "
                                  "(toward +x), the top row is the +y pole.");
    const std::string problem = writeGreyPng16(
        out, width, height, texts,
        [&](int32_t y, uint16_t* row) {
            forEachDirectionOfRow(longitudes, y, height, [&](size_t x, glm::vec3 direction) {
                row[x] = greyOf(sampleHeight(heights, mesh.meshDetail, direction), range);
            });
        },
        progress);
    if (!problem.empty()) return out.abandon(problem);
    return out.finish("Wrote " + path + ": " + std::to_string(width) + " x " + std::to_string(height) +
                      " heightmap, heights " + floatText(range.lowest * exportRadius(mesh)) + " to " +
                      floatText(range.highest * exportRadius(mesh)));
}

FileResult exportCubeFaces(const std::string& pathPrefix, const PlanetMesh& mesh,
                           const PngProgress& progress) {
    const std::string problem = planetMeshProblem(mesh);
    if (!problem.empty()) return {false, "Could not write " + facePath(pathPrefix, 0) + ": " + problem};

    const int32_t n = mesh.meshDetail;
    const HeightRange range = heightRange(mesh);
    const auto texts = scaleTexts(range, exportRadius(mesh),
                                  "One cube face as seen from outside the planet; its top row is toward "
                                  "+y on faces 0 to 3, +z on face 4 and -z on face 5.");
    // All six are written before any is put in place, so a failure leaves every target as it was.
    std::array<std::unique_ptr<AtomicFile>, 6> files;
    for (int face = 0; face < 6; ++face) {
        files[face] = std::make_unique<AtomicFile>(facePath(pathPrefix, face));
        AtomicFile& out = *files[face];
        if (!out.ok()) return out.finish("");
        const PngProgress faceProgress = [&](int32_t rows, int32_t) {
            if (progress) progress(face * n + rows, 6 * n);
        };
        const std::string pngProblem = writeGreyPng16(
            out, n, n, texts,
            [&](int32_t y, uint16_t* row) {
                // Seen from outside, the face's columns run right to left and its rows bottom to top.
                const size_t rowStart = size_t(face) * n * n + size_t(n - 1 - y) * n;
                for (int32_t x = 0; x < n; ++x)
                    row[x] = greyOf(glm::length(mesh.vertices[rowStart + size_t(n - 1 - x)].position), range);
            },
            faceProgress);
        if (!pngProblem.empty()) return out.abandon(pngProblem);
    }
    // A directory in the way is the one failure a rename meets in practice: look before replacing any.
    for (int face = 0; face < 6; ++face)
        if (std::filesystem::is_directory(facePath(pathPrefix, face)))
            return files[face]->abandon("cannot put the file in place (Is a directory)");
    for (auto& file : files) {
        const FileResult result = file->finish("");
        if (!result.ok) return result;
    }
    return {true, "Wrote " + facePath(pathPrefix, 0) + " to " + facePath(pathPrefix, 5) + ": " +
                      std::to_string(n) + " x " + std::to_string(n) + " each"};
}
