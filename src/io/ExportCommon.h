#pragma once
// What the mesh exporters share: the check that a mesh is a whole planet grid, the mesh they write of
// it (the grid or the welded surface), the per-vertex values they write, and little-endian packing for the
// binary formats.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

class AtomicFile;

#include "io/Export.h"
#include "io/WeldedMesh.h"
#include "planet/GridSize.h"
#include "planet/SparseArray.h"
#include "planet/fast/CubeSphere.h"

// "" when `mesh` holds a whole planet (6 N^2 vertices, and either no triangle list, which stands for the
// grid's own, or the grid's number of whole triangles with indices in range), else the problem in words.
std::string planetMeshProblem(const PlanetMesh& mesh);

// The positions of the grid: mesh.positions, or the vertices' when it has none.
PointPositions gridPositions(const PlanetMesh& mesh);
// "" when the grid's positions are a whole planet grid (6 N^2 of them), else the problem in words: all
// that the height exports need of a mesh.
std::string planetGridProblem(const PlanetMesh& mesh);
// `mesh` with a triangle list: its own, or when it has none the grid's, built into `storage`.
PlanetMesh withTriangleList(const PlanetMesh& mesh, std::vector<uint32_t>& storage);
// What an image of `mesh` checks: planetMeshProblem of a whole grid; of a part-built one
// (PlanetMesh::built) only that it is a grid, since an image reads no triangle.
std::string imageSourceProblem(const PlanetMesh& mesh);

// Calls visit(vertex) for each vertex index the mesh holds a built vertex at, in order.
template <class Visit> void forEachBuiltVertex(const PlanetMesh& mesh, Visit visit) {
    if (mesh.built.empty()) {
        for (size_t v = 0, count = gridPositions(mesh).size(); v < count; ++v) visit(v);
        return;
    }
    for (const VertexRange& run : mesh.built)
        for (size_t v = size_t(run.first); v < size_t(run.end); ++v) visit(v);
}

// Each built vertex's height and normal, at its index: what sampleHeight and sampleNormal read
// (CubeSampling.h), the unbuilt ones left unwritten.
SparseArray<float> vertexHeights(const PlanetMesh& mesh);
SparseArray<glm::vec3> vertexNormals(const PlanetMesh& mesh);

// What a writer writes of `grid`: the grid itself, or when grid.welded asks for it the welded surface,
// which `welded` then holds. For a grid planetMeshProblem has found nothing wrong with.
PlanetMesh meshToWrite(const PlanetMesh& grid, WeldedMesh& welded);

// The triangles of `mesh`: its list's, or the grid's when it has none.
int64_t triangleCountOf(const PlanetMesh& mesh);

// Calls visit(std::span<const uint32_t>) with the triangle list of `mesh` in order, whole triangles a band
// at a time: its own list, or when it has none the grid's (fast/CubeSphere.h), made a row of cells at a time
// so that the 36 N^2 indices are never held at once. `gridOnly`: the grid triangles alone, without the
// seam triangles after them. Precondition: planetMeshProblem(mesh) is "".
template <class Visit> void forEachTriangleBand(const PlanetMesh& mesh, bool gridOnly, Visit&& visit) {
    const int32_t n = mesh.meshDetail;
    if (!mesh.indices.empty()) {
        const std::span<const uint32_t> list =
            gridOnly ? mesh.indices.first(size_t(gridIndexCount(n))) : mesh.indices;
        constexpr size_t kBand = 3 << 16;
        for (size_t first = 0; first < list.size(); first += kBand)
            visit(list.subspan(first, std::min(kBand, list.size() - first)));
        return;
    }
    std::vector<uint32_t> band(size_t(std::max(cellRowIndexCount(n), gridOnly ? 0 : seamIndexCount(n))));
    for (int64_t cellRow = 0; cellRow < 6 * int64_t(n - 1); ++cellRow) {
        fast::buildCellRowIndices(n, cellRow, band.data());
        visit(std::span<const uint32_t>(band.data(), size_t(cellRowIndexCount(n))));
    }
    if (gridOnly) return;
    fast::buildSeamIndices(n, band.data());
    visit(std::span<const uint32_t>(band.data(), size_t(seamIndexCount(n))));
}

// The mesh an untextured writer writes of a grid, a vertex or a band of triangles at a time: the grid as it
// is, or when grid.welded asks for it the welded surface, streamed from the grid (WeldedGrid) and never
// built whole. The same vertices, triangles and placement as meshToWrite's mesh.
// Precondition: planetMeshProblem(grid) is "", and `grid` outlives it.
class WrittenMesh {
public:
    explicit WrittenMesh(const PlanetMesh& grid);
    int64_t vertexCount() const;
    int64_t triangleCount() const;
    MeshPlacement placement() const;
    // "9932 vertices, 20444 triangles (welded)", then printSizeText's ", 60 mm at its widest" at a print size
    std::string summary() const;

    // Calls visit(const Vertex&) with each vertex in order.
    template <class Visit> void forEachVertex(Visit&& visit) const {
        if (mWelded) return mWelded->forEachVertex(visit);
        for (const Vertex& v : mGrid.vertices) visit(v);
    }
    // Calls visit(glm::vec3) with each vertex's position in order.
    template <class Visit> void forEachPosition(Visit&& visit) const {
        if (mWelded) return mWelded->forEachPosition(visit);
        for (const Vertex& v : mGrid.vertices) visit(v.position);
    }
    // Calls visit(std::span<const uint32_t>) with the triangle list in order, whole triangles a band at a
    // time.
    template <class Visit> void forEachTriangleBand(Visit&& visit) const {
        if (!mWelded) return ::forEachTriangleBand(mGrid, false, visit);
        // The grid's own triangles, as weldSeams takes them (and the welded normals are summed over).
        PlanetMesh own = mGrid;
        own.indices = {};
        std::vector<uint32_t> welded;
        ::forEachTriangleBand(own, true, [&](std::span<const uint32_t> indices) {
            welded.resize(indices.size());
            for (size_t i = 0; i < indices.size(); ++i) welded[i] = mWelded->weldedOf(int32_t(indices[i]));
            visit(std::span<const uint32_t>(welded));
        });
    }

private:
    const PlanetMesh& mGrid;
    std::optional<WeldedGrid> mWelded;
};

// Planet Radius of the mesh's settings (1 without settings): exports are at the size the planet is shown.
float exportRadius(const PlanetMesh& mesh);

// How the mesh's layout places it in its file: at exportRadius, or scaled so that its largest
// bounding-box extent is the print size; turned to its up axis. For a mesh with vertices.
MeshPlacement meshPlacement(const PlanetMesh& mesh);

// meshPlacement of the welded surface of `grid` (weldSeams), worked out from the grid without building it.
MeshPlacement weldedMeshPlacement(const PlanetMesh& grid);

// The vertex normal at unit length; the radial direction where the normal is zero.
glm::vec3 unitNormal(const Vertex& vertex);

// A vertex's position and normal as written (at the default placement of a radius 1 planet, the
// position and unit normal as they are).
inline glm::vec3 exportedPosition(glm::vec3 position, const MeshPlacement& placement) {
    return turnedUp(position * placement.scale, placement.up);
}
inline glm::vec3 exportedPosition(const Vertex& vertex, const MeshPlacement& placement) {
    return exportedPosition(vertex.position, placement);
}
inline glm::vec3 exportedNormal(const Vertex& vertex, const MeshPlacement& placement) {
    return turnedUp(unitNormal(vertex), placement.up);
}

// The palette colour of a vertex (Palette.h) limited to [0, 1]: what a display shows.
glm::vec3 displayColour(const PlanetMesh& mesh, const Vertex& vertex);
// The same at any point of the surface: its position and normal as the shader has them between vertices,
// and the vertex colour it multiplies by.
glm::vec3 displayColour(const PlanetMesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec3 vertexColour);

struct HeightRange {
    float lowest = 0.0f;
    float highest = 0.0f;
};
// Over the built vertices.
HeightRange heightRange(const PlanetMesh& mesh);

// A float in 9 significant digits, which read back as the same float: the heights and scales the image
// exports state ("%.9g": "0.688413441", "1").
std::string exactFloatText(float value);
// What an exported height is, as each image says it: "the distance from the planet's centre, 2.5 being
// the undisplaced sphere" (the radius with ".0" when whole: "1.0").
std::string heightMeaning(float radius);

// ", 60 mm at its widest" for a mesh at a print size (MeshLayout), "" at the planet's own units: said in
// the mesh files' headers (the GLB has none) and their "Wrote" messages.
std::string printSizeText(const MeshLayout& layout);

// "540000 vertices, 1079996 triangles", and " (welded)" after a welded mesh's.
std::string meshSummary(const PlanetMesh& mesh);
std::string meshSummary(int64_t vertexCount, int64_t triangleCount, bool welded);

// A path's last part, as a file beside it names it.
std::string fileNameOf(const std::string& path);

// The colour map and the tangent-space normal map of `grid` at its textureWidth, into two members of a
// file group; "" or the problem. Precondition: planetMeshProblem(grid) is "".
std::string writeTextureMaps(AtomicFile& colourMap, AtomicFile& normalMap, const PlanetMesh& grid);

// "" when grid.textureWidth is a width the maps may have, else the problem in words.
std::string textureWidthProblem(const PlanetMesh& grid);
// planetMeshProblem, else textureWidthProblem.
std::string texturedMeshProblem(const PlanetMesh& grid);

// "9932 vertices, 20444 triangles (welded), textured with 256 x 128 maps", then printSizeText's
// ", 60 mm at its widest" at a print size.
std::string texturedSummary(const PlanetMesh& grid, size_t vertexCount, size_t indexCount);

inline char* putU32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = char((value >> (8 * i)) & 0xff);
    return out + 4;
}
inline char* putF32(char* out, float value) {
    return putU32(out, std::bit_cast<uint32_t>(value));
}
