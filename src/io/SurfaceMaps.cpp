/*
 * Writes a planet mesh's colours or normals as 8-bit RGB PNGs: one equirectangular image, the same
 * image cut into tiles, or one square image per cube face. The export functions check the mesh and
 * sizes first, then hand a row callback to the PNG writer, which fills pixels as rows are asked
 * for. A pixel comes from sampling the surface in its direction, except for faces at the mesh's
 * own size, which read the vertices directly. Both routes share the same colour and normal
 * encoding, so the layouts agree in what a byte means.
 */
#include "io/SurfaceMaps.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

#include "io/AtomicFile.h"
#include "io/CubeFacePixels.h"
#include "io/CubeSampling.h"
#include "io/Equirectangular.h"
#include "io/ExportCommon.h"
#include "io/TangentFrame.h"
#include "io/TileFiles.h"

namespace {

// [0, 1] to 0 ... 255, rounded; what is not a number becomes 0.
uint8_t unitByte(float value) {
    // The argument order matters: std::max returns its first argument when the comparison with NaN
    // is false, so NaN turns into 0 before the cast. Adding 0.5 rounds: 0.5 gives 127.5 + 0.5 =
    // 128.
    return uint8_t(std::min(std::max(0.0f, value), 1.0f) * 255.0f + 0.5f);
}

void putRgb(uint8_t* pixel, glm::vec3 value) {
    for (int i = 0; i < 3; ++i) pixel[i] = unitByte(value[i]);
}

// Moves each component from -1 ... 1 to 0 ... 1, the range unitByte expects: -1 ends as byte 0, 0
// as 128 and 1 as 255.
glm::vec3 encodedNormal(glm::vec3 unit) {
    return 0.5f + 0.5f * unit;
}

// A normal in the planet's frame as `map` writes it at `direction`: in the sphere's tangent frame there
// for the tangent-space map.
glm::vec3 normalAsWritten(SurfaceMap map, glm::vec3 direction, glm::vec3 unit) {
    // The frame depends on the direction alone, not on the terrain, so a reader can rebuild it
    // from the pixel's place on the sphere.
    return map == SurfaceMap::TangentNormal ? toTangentSpace(sphereFrame(direction), unit) : unit;
}

// Both kinds of normal map get the same suffix, so under one prefix they name the same file; a
// caller that wants both needs two prefixes.
const char* namePart(SurfaceMap map) {
    return map == SurfaceMap::Colour ? "_colour" : "_normal";
}

// Normals are numbers rather than colours, so they are marked as data and not as sRGB.
RgbMeaning meaningOf(SurfaceMap map) {
    return map == SurfaceMap::Colour ? RgbMeaning::SrgbColour : RgbMeaning::Data;
}

std::vector<PngText> textsOf(SurfaceMap map, const char* layout) {
    const std::string what =
        map == SurfaceMap::Colour ? "Planet colours as the planet shader gives them, unlit, in sRGB. "
        : map == SurfaceMap::Normal
            ? "Planet surface normals in the planet's own frame (+y the north pole): each channel is "
              "0.5 + 0.5 n, so 128 is 0. "
            : "Planet surface normals in tangent space, OpenGL convention (red east, green north, blue "
              "out of the surface), in the frame of the smooth sphere at each pixel: each channel is "
              "0.5 + 0.5 n, so 128 is 0. ";
    return {{"Software", "Geodrome"}, {"Description", what + layout}};
}

// What the maps sample besides the vertices, in arrays of their own: fewer bytes to read a pixel.
struct Compact {
    SparseArray<float> heights;     // the colour map's
    SparseArray<glm::vec3> normals; // the normal map's
};

// Fills only the array that `map` reads and leaves the other empty, so the result must be used
// with the same kind of map it was made for.
Compact compactOf(const PlanetMesh& mesh, SurfaceMap map) {
    if (map == SurfaceMap::Colour) return {vertexHeights(mesh), {}};
    return {{}, vertexNormals(mesh)};
}

// What `map` shows of the surface in `direction`, between the vertices.
glm::vec3 sampledValue(const PlanetMesh& mesh, SurfaceMap map, const Compact& compact, glm::vec3 direction) {
    const int32_t n = mesh.meshDetail;
    if (map == SurfaceMap::Colour) {
        // Position, normal and base colour are sampled first and the shading colour is worked out
        // from them per pixel, instead of blending finished vertex colours.
        const SurfacePoint p = sampleSurface(mesh.vertices, compact.heights, n, direction);
        return displayColour(mesh, p.position, p.normal, p.colour);
    }
    return encodedNormal(normalAsWritten(map, direction, sampleNormal(compact.normals, n, direction)));
}

// The pixels of one equirectangular row of `map`.
void fillMapRow(const PlanetMesh& mesh, SurfaceMap map, const EquirectangularGrid& grid,
                const Compact& compact, int32_t y, uint8_t* rgb) {
    // `x` counts pixels within the row being filled and each takes three bytes, so pixel 10 starts
    // at byte 30.
    forEachDirectionOfRow(grid, y, [&](size_t x, glm::vec3 direction) {
        putRgb(rgb + 3 * x, sampledValue(mesh, map, compact, direction));
    });
}

// The counterpart of sampledValue for a pixel that falls exactly on a vertex: no interpolation,
// and the vertex's position serves as the direction for the tangent frame.
glm::vec3 vertexValue(const PlanetMesh& mesh, SurfaceMap map, const Vertex& vertex) {
    if (map == SurfaceMap::Colour) return displayColour(mesh, vertex);
    return encodedNormal(normalAsWritten(map, vertex.position, unitNormal(vertex)));
}

// The window of the equirectangular map into `out`, an AtomicFile or a string, with `texts`.
template <class Out>
std::string writeMapWindow(Out& out, const PlanetMesh& mesh, SurfaceMap map, const Compact& compact,
                           int32_t width, PixelWindow window, const std::vector<PngText>& texts,
                           const PngProgress& progress) {
    // The grid combines the full map's width with the window, so a tile's pixels get the
    // directions they would have in the whole image; the PNG itself is only as large as the
    // window.
    const EquirectangularGrid grid = equirectangularGrid(width, window);
    return writeRgbPng8(
        out, window.width, window.height, meaningOf(map), texts,
        [&](int32_t y, uint8_t* rgb) { fillMapRow(mesh, map, grid, compact, y, rgb); }, progress);
}

// The whole equirectangular map.
template <class Out>
std::string writeMapPng(Out& out, const PlanetMesh& mesh, SurfaceMap map, int32_t width,
                        const PngProgress& progress) {
    // The map spans 360 degrees across and 180 down, hence a height of half the width: 4096 gives
    // 4096 x 2048.
    return writeMapWindow(out, mesh, map, compactOf(mesh, map), width, wholeImage(width, width / 2),
                          textsOf(map, kEquirectangularLayout), progress);
}

// "" or why the equirectangular map of `mesh` at `width` cannot be made.
std::string surfaceMapProblem(const PlanetMesh& mesh, SurfaceMap map, int32_t width) {
    // The checks run from the mesh to the width, and the first problem found is the one reported.
    if (std::string problem = imageSourceProblem(mesh); !problem.empty()) return problem;
    // The maps read the vertices' normals, which positions alone do not have.
    if (mesh.vertices.empty()) return "there is no planet to export yet";
    return equirectangularWidthProblem(width, surfaceMapName(map));
}

} // namespace

std::string writeSurfaceMapPng(AtomicFile& file, const PlanetMesh& mesh, SurfaceMap map, int32_t width,
                               const PngProgress& progress) {
    return writeMapPng(file, mesh, map, width, progress);
}

std::string writeSurfaceMapPng(std::string& png, const PlanetMesh& mesh, SurfaceMap map, int32_t width) {
    return writeMapPng(png, mesh, map, width, nullptr);
}

const char* surfaceMapName(SurfaceMap map) {
    return map == SurfaceMap::Colour   ? "colour map"
           : map == SurfaceMap::Normal ? "normal map"
                                       : "tangent-space normal map";
}

std::string surfaceMapPath(const std::string& prefix, SurfaceMap map) {
    return prefix + namePart(map) + ".png";
}

std::string colourFacePath(const std::string& prefix, int face) {
    return cubeFacePath(prefix + namePart(SurfaceMap::Colour), face);
}

std::string normalFacePath(const std::string& prefix, int face) {
    return cubeFacePath(prefix + namePart(SurfaceMap::Normal), face);
}

// Both kinds of normal map use normalFacePath, in line with namePart.
FacePathOf surfaceFacePath(SurfaceMap map) {
    return map == SurfaceMap::Colour ? colourFacePath : normalFacePath;
}

FileResult exportSurfaceMap(const std::string& path, const PlanetMesh& mesh, SurfaceMap map, int32_t width,
                            const PngProgress& progress) {
    // Created before the checks so that a bad mesh or width is reported through abandon, like a
    // failure while encoding.
    AtomicFile out(path);
    if (const std::string problem = surfaceMapProblem(mesh, map, width); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");

    const std::string problem = writeSurfaceMapPng(out, mesh, map, width, progress);
    if (!problem.empty()) return out.abandon(problem);
    return out.finish("Wrote " + path + ": " + std::to_string(width) + " x " + std::to_string(width / 2) +
                      " " + surfaceMapName(map));
}

FileResult exportSurfaceMapTiles(const std::string& path, const PlanetMesh& mesh, SurfaceMap map,
                                 int32_t width, const ImageTiling& tiling, const PngProgress& progress) {
    std::string problem = surfaceMapProblem(mesh, map, width);
    // Checked only once the mesh and width have passed, so an earlier problem is not overwritten.
    if (problem.empty()) problem = tileLayoutProblem(tiling.layout, width, width / 2);
    if (!problem.empty())
        return {false, "Could not write " + tilePath(path, tilesToWrite(tiling).front()) + ": " + problem};
    // Built once and captured by reference, so all tiles read the same arrays instead of copying
    // the mesh's data again for each one.
    const Compact compact = compactOf(mesh, map);
    return writeTiles(
        tiling, width, width / 2, [&](TilePlace place) { return std::vector{tilePath(path, place)}; },
        [&](std::span<AtomicFile* const> files, PixelWindow window, TilePlace place,
            const PngProgress& tileProgress) {
            // Made anew for each tile because the "Tile" entry added next differs with its place
            // and window.
            std::vector<PngText> texts = textsOf(map, kEquirectangularLayout);
            texts.push_back({"Tile", tileDescription(place, tiling.layout, window, width, width / 2)});
            // The path callback returns a single path for each place, so `files` holds just one
            // file here.
            return writeMapWindow(*files[0], mesh, map, compact, width, window, texts, tileProgress);
        },
        std::to_string(width) + " x " + std::to_string(width / 2) + " " + surfaceMapName(map) + " in " +
            std::to_string(tiling.layout.columns) + " x " + std::to_string(tiling.layout.rows) + " tiles",
        progress);
}

FileResult exportSurfaceFaces(const std::string& pathPrefix, const PlanetMesh& mesh, SurfaceMap map,
                              int32_t faceSize, const PngProgress& progress) {
    const FacePathOf pathOf = surfaceFacePath(map);
    // Faces have no equirectangular width to check, so the mesh and face size are tested here
    // instead of through surfaceMapProblem.
    std::string problem = planetMeshProblem(mesh);
    if (problem.empty()) problem = faceSizeProblem(faceSize);
    if (!problem.empty()) return {false, "Could not write " + pathOf(pathPrefix, 0) + ": " + problem};

    const int32_t n = mesh.meshDetail;
    // Without sampling, the row loop below writes n pixels, so it relies on this size being n for
    // kFaceSizeOfMesh.
    const int32_t size = faceImageSize(faceSize, n);
    const bool sampled = faceSize != kFaceSizeOfMesh;
    // Stays empty when the vertices are read directly, which saves building arrays nothing would
    // use.
    const Compact compact = sampled ? compactOf(mesh, map) : Compact();
    const auto texts = textsOf(map, kCubeFaceLayout);
    return writeCubeFaceFiles(
        pathPrefix, pathOf,
        [&](int face, AtomicFile& out) {
            return writeRgbPng8(
                out, size, size, meaningOf(map), texts,
                [&](int32_t y, uint8_t* rgb) {
                    // Sampling interpolates between vertices at whatever face size was asked for;
                    // the other branch copies one vertex to each pixel, so the mesh's own values
                    // reach the file unblended.
                    if (sampled)
                        forEachDirectionOfFaceRow(face, size, y, [&](size_t x, glm::vec3 direction) {
                            putRgb(rgb + 3 * x, sampledValue(mesh, map, compact, direction));
                        });
                    else
                        for (int32_t x = 0; x < n; ++x)
                            putRgb(rgb + 3 * size_t(x),
                                   vertexValue(mesh, map, mesh.vertices[faceVertexIndex(n, face, x, y)]));
                },
                [&](int32_t rows, int32_t) {
                    // The writer counts rows within one face, so the rows of earlier faces are
                    // added to give progress over the whole set: at size 512, row 100 of face 2
                    // reports 2 * 512 + 100 = 1124. The writer's own total covers a single face
                    // and is ignored.
                    if (progress) progress(face * size + rows, kCubeFaceCount * size);
                });
        },
        std::to_string(size) + " x " + std::to_string(size) + " " + surfaceMapName(map) + " faces");
}
