#include "io/ExportCommon.h"

#include <algorithm>
#include <cstdio>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "io/Equirectangular.h"
#include "io/NumberText.h"
#include "io/Palette.h"
#include "io/SurfaceMaps.h"
#include "planet/CubeSphere.h"
#include "planet/fast/CubeSphere.h"

PointPositions gridPositions(const PlanetMesh& mesh) {
    return mesh.positions.empty() ? pointPositionsOf(mesh.vertices) : mesh.positions;
}

namespace {

// The empty case comes first so that it gets its own message whatever the detail is. Below 2
// points a side a face has no cell, as a row of N points makes N - 1 cells; at N = 2 the count
// must be 6 x 2 x 2 = 24.
std::string pointCountProblem(size_t count, int64_t n) {
    if (count == 0) return "there is no planet to export yet";
    if (n < 2 || int64_t(count) != gridVertexCount(n))
        return "the mesh has " + std::to_string(count) +
               " vertices, which is not a planet grid at Mesh Detail " + std::to_string(n);
    return {};
}

} // namespace

std::string planetGridProblem(const PlanetMesh& mesh) {
    return pointCountProblem(gridPositions(mesh).size(), mesh.meshDetail);
}

// Counts mesh.vertices and not gridPositions, because mesh writers read whole vertices: a mesh
// with positions alone passes planetGridProblem but is refused here.
std::string planetMeshProblem(const PlanetMesh& mesh) {
    const int64_t n = mesh.meshDetail;
    if (std::string problem = pointCountProblem(mesh.vertices.size(), n); !problem.empty()) return problem;
    if (mesh.indices.empty()) return {}; // the grid's own triangles
    if (mesh.indices.size() % 3 != 0) return "the triangle list does not hold whole triangles";
    if (int64_t(mesh.indices.size()) != totalIndexCount(n))
        return "the triangle list has " + std::to_string(mesh.indices.size()) +
               " indices, which is not the planet grid's " + std::to_string(totalIndexCount(n));
    // Last because it walks the whole list. Later code uses these indices to look up vertices
    // unchecked, so one out of range would read past the end; they are unsigned, so the upper
    // bound is enough.
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size())
            return "the triangle list refers to vertex " + std::to_string(index) + ", which does not exist";
    return {};
}

// The returned mesh may point into `storage`, which must then outlive it and stay unchanged. A
// mesh with its own list is returned as it is and `storage` is left alone.
PlanetMesh withTriangleList(const PlanetMesh& mesh, std::vector<uint32_t>& storage) {
    if (!mesh.indices.empty()) return mesh;
    fast::buildIndices(mesh.meshDetail, storage);
    PlanetMesh listed = mesh;
    listed.indices = storage;
    return listed;
}

// When welding, the result points into `welded`, so that must outlive it. meshDetail is still the
// grid's N although the vertices are no longer 6 N^2, so planetMeshProblem belongs on the grid
// beforehand, not on this result.
PlanetMesh meshToWrite(const PlanetMesh& grid, WeldedMesh& welded) {
    if (!grid.welded) return grid;
    welded = weldSeams(grid); // from the grid's own triangles: its list is not needed
    PlanetMesh mesh = grid;
    mesh.vertices = welded.vertices;
    mesh.indices = welded.indices;
    return mesh;
}

// The test also sends a normal that is not a number to the radial direction. That direction needs
// a position away from the centre, as a zero vector has no unit length form.
glm::vec3 unitNormal(const Vertex& vertex) {
    const float length = glm::length(vertex.normal);
    if (length > 0.0f) return vertex.normal / length;
    return glm::normalize(vertex.position);
}

float exportRadius(const PlanetMesh& mesh) {
    return mesh.settings != nullptr ? mesh.settings->planetRadius : 1.0f;
}

namespace {

// The widest of the x, y and z spans of positionOf(i) for i in [0, count): the same whichever axis is
// turned up.
template <class PositionOf> float largestExtent(size_t count, PositionOf positionOf) {
    // Starting from point 0 rather than from zero keeps the origin out of the box, and means
    // `count` must be at least 1.
    glm::vec3 lo = positionOf(size_t(0)), hi = lo;
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3 p = positionOf(i);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 extent = hi - lo;
    return std::max({extent.x, extent.y, extent.z});
}

} // namespace

MeshPlacement meshPlacement(const PlanetMesh& mesh) {
    const MeshLayout& layout = mesh.layout;
    // Written as a negation so that a print size that is not a number counts as unset, like 0 or a
    // negative one.
    if (!(layout.printSize > 0.0f)) return {exportRadius(mesh), layout.up};
    const float extent =
        largestExtent(mesh.vertices.size(), [&](size_t i) { return mesh.vertices[i].position; });
    // Planet Radius plays no part here: with a print size of 100 and a widest span of 2.5, the
    // scale is 40 whatever the radius.
    return {layout.printSize / extent, layout.up};
}

MeshPlacement weldedMeshPlacement(const PlanetMesh& grid) {
    const MeshLayout& layout = grid.layout;
    if (!(layout.printSize > 0.0f)) return {exportRadius(grid), layout.up};
    // Every grid vertex gives its point's welded position: each welded vertex, some more than once.
    const float extent =
        largestExtent(grid.vertices.size(), [&](size_t i) { return weldedPosition(grid, int32_t(i)); });
    return {layout.printSize / extent, layout.up};
}

glm::vec3 displayColour(const PlanetMesh& mesh, const Vertex& vertex) {
    return displayColour(mesh, vertex.position, vertex.normal, vertex.colour);
}

glm::vec3 displayColour(const PlanetMesh& mesh, glm::vec3 position, glm::vec3 normal,
                        glm::vec3 vertexColour) {
    static const PlanetSettings defaults;
    const PlanetSettings& settings = mesh.settings != nullptr ? *mesh.settings : defaults;
    // The shader multiplies by the vertex colour too (white on every planet vertex).
    const glm::vec3 colour = surfaceColour(settings, position, normal) * vertexColour;
    // Written so that a component that is not a number, or a zero of either sign, becomes 0.
    glm::vec3 shown;
    for (int i = 0; i < 3; ++i) shown[i] = colour[i] > 0.0f ? std::min(colour[i], 1.0f) : 0.0f;
    return shown;
}

HeightRange heightRange(const PlanetMesh& mesh) {
    const PointPositions positions = gridPositions(mesh);
    // In a part-built grid vertex 0 may be unbuilt and must not be read, so the range starts from
    // the first run's first vertex. There must be at least one built vertex.
    const size_t first = mesh.built.empty() ? 0 : size_t(mesh.built.front().first);
    HeightRange range{glm::length(positions[first]), glm::length(positions[first])};
    forEachBuiltVertex(mesh, [&](size_t v) {
        const float h = glm::length(positions[v]);
        range.lowest = std::min(range.lowest, h);
        range.highest = std::max(range.highest, h);
    });
    return range;
}

int64_t triangleCountOf(const PlanetMesh& mesh) {
    return mesh.indices.empty() ? totalTriangleCount(mesh.meshDetail) : int64_t(mesh.indices.size() / 3);
}

// The runs in mesh.built are not checked here: forEachBuiltVertex follows them as given, so the
// caller must keep them inside the grid.
std::string imageSourceProblem(const PlanetMesh& mesh) {
    if (mesh.built.empty()) return planetGridProblem(mesh);
    const int64_t n = mesh.meshDetail;
    if (n < 2 || int64_t(mesh.vertices.size()) != gridVertexCount(n))
        return "the grid has " + std::to_string(mesh.vertices.size()) +
               " vertices, which is not a planet grid at Mesh Detail " + std::to_string(n);
    return {};
}

SparseArray<float> vertexHeights(const PlanetMesh& mesh) {
    const PointPositions positions = gridPositions(mesh);
    SparseArray<float> heights(positions.size());
    forEachBuiltVertex(mesh, [&](size_t v) { heights[v] = glm::length(positions[v]); });
    return heights;
}

// Normals are copied at the length they have, without unitNormal's fallback for zero. They come
// from mesh.vertices, so positions alone are not enough.
SparseArray<glm::vec3> vertexNormals(const PlanetMesh& mesh) {
    SparseArray<glm::vec3> normals(mesh.vertices.size());
    forEachBuiltVertex(mesh, [&](size_t v) { normals[v] = mesh.vertices[v].normal; });
    return normals;
}

std::string printSizeText(const MeshLayout& layout) {
    return layout.printSize > 0.0f ? ", " + shortestText(layout.printSize) + " mm at its widest" : "";
}

std::string meshSummary(const PlanetMesh& mesh) {
    return meshSummary(int64_t(mesh.vertices.size()), triangleCountOf(mesh), mesh.welded);
}

std::string meshSummary(int64_t vertexCount, int64_t triangleCount, bool welded) {
    return std::to_string(vertexCount) + " vertices, " + std::to_string(triangleCount) + " triangles" +
           (welded ? " (welded)" : "");
}

TextureFiles textureFilesOf(const std::string& meshPath) {
    const size_t slash = meshPath.find_last_of('/');
    const size_t dot = meshPath.find_last_of('.');
    // A dot counts only after the last slash: "out/moon.obj" has the stem "out/moon", while
    // "v1.2/moon" is kept whole. The case without a slash is tested apart because npos is the
    // largest size_t, which no dot position exceeds.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? meshPath.substr(0, dot) : meshPath;
    return {stem + ".mtl", surfaceMapPath(stem, SurfaceMap::Colour),
            surfaceMapPath(stem, SurfaceMap::Normal)};
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string writeTextureMaps(AtomicFile& colourMap, AtomicFile& normalMap, const PlanetMesh& grid) {
    if (std::string problem = writeSurfaceMapPng(colourMap, grid, SurfaceMap::Colour, grid.textureWidth);
        !problem.empty())
        return problem;
    return writeSurfaceMapPng(normalMap, grid, SurfaceMap::TangentNormal, grid.textureWidth);
}

std::string textureWidthProblem(const PlanetMesh& grid) {
    return equirectangularWidthProblem(grid.textureWidth, "texture");
}

std::string texturedMeshProblem(const PlanetMesh& grid) {
    std::string problem = planetMeshProblem(grid);
    return problem.empty() ? textureWidthProblem(grid) : problem;
}

std::string texturedSummary(const PlanetMesh& grid, size_t vertexCount, size_t indexCount) {
    return std::to_string(vertexCount) + " vertices, " + std::to_string(indexCount / 3) + " triangles" +
           (grid.welded ? " (welded)" : "") + ", textured with " + std::to_string(grid.textureWidth) + " x " +
           std::to_string(grid.textureWidth / 2) + " maps" + printSizeText(grid.layout);
}

std::string exactFloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

std::string heightMeaning(float radius) {
    std::string shown = exactFloatText(radius);
    // "1" becomes "1.0", while "2.5" and "1e+10" stay as they are, since ".0" after an exponent
    // would not be a number.
    if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
    return "the distance from the planet's centre, " + shown + " being the undisplaced sphere";
}

// Whether mWelded holds a value settles which surface the other methods describe, so counts,
// placement and streamed data agree.
WrittenMesh::WrittenMesh(const PlanetMesh& grid) : mGrid(grid) {
    if (grid.welded) mWelded.emplace(grid);
}

// The welded count follows from the detail alone, so a writer can state it ahead of streaming the
// vertices.
int64_t WrittenMesh::vertexCount() const {
    return mWelded ? weldedVertexCount(mGrid.meshDetail) : int64_t(mGrid.vertices.size());
}

int64_t WrittenMesh::triangleCount() const {
    return mWelded ? weldedTriangleCount(mGrid.meshDetail) : triangleCountOf(mGrid);
}

MeshPlacement WrittenMesh::placement() const {
    return mWelded ? weldedMeshPlacement(mGrid) : meshPlacement(mGrid);
}

std::string WrittenMesh::summary() const {
    return meshSummary(vertexCount(), triangleCount(), mGrid.welded) + printSizeText(mGrid.layout);
}
