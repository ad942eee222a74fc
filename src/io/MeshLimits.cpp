#include "io/MeshLimits.h"

#include <cstdint>

#include "io/NumberText.h"
#include "planet/GridSize.h"
#include "planet/Vertex.h"

namespace {

// The JSON chunk and the chunk heads, at most: a planet's JSON is under 2 KB.
constexpr uint64_t kGlbJsonBytes = 4096;

struct MeshCounts {
    uint64_t vertices = 0;
    uint64_t indices = 0;
};

// The vertices and indices a writer writes of the grid, welded or not, before any texturing.
MeshCounts writtenCounts(const MeshFileShape& shape) {
    if (shape.welded)
        return {uint64_t(weldedVertexCount(shape.detail)), uint64_t(gridIndexCount(shape.detail))};
    return {uint64_t(gridVertexCount(shape.detail)), uint64_t(totalIndexCount(shape.detail))};
}

std::string copyProblem(const MeshFileShape& shape) {
    const uint64_t bytes = meshCopyBytes(shape);
    if (bytes <= kMostMeshCopyBytes) return {};
    return "texturing this planet takes a copy of it of " + gibibytesText(bytes) +
           " in memory, and a textured mesh may take " + gibibytesText(kMostMeshCopyBytes) +
           "; write it untextured, or at a lower Mesh Detail";
}

} // namespace

uint64_t glbBytes(const MeshFileShape& shape) {
    const MeshCounts counts = writtenCounts(shape);
    // Position, normal and colour a vertex; textured, position, normal, tangent and texture coordinates.
    const uint64_t perVertex = shape.textured ? 48 : 36;
    return 12 + 8 + 8 + counts.vertices * perVertex + counts.indices * 4;
}

uint64_t meshCopyBytes(const MeshFileShape& shape) {
    // The grid and its welded surface are streamed; only a textured mesh is built whole (and welded
    // first, when it is welded).
    if (!shape.textured) return 0;
    const uint64_t gridVertices = uint64_t(gridVertexCount(shape.detail));
    // The grid's own triangle list, built when the planet holds none.
    uint64_t bytes = uint64_t(totalIndexCount(shape.detail)) * 4;
    const MeshCounts counts = writtenCounts(shape);
    // weldSeams: the welded vertices and triangles, and the welded vertex of each grid vertex.
    if (shape.welded) bytes += counts.vertices * sizeof(Vertex) + counts.indices * 4 + gridVertices * 4;
    // texturedMesh: a vertex, its texture coordinates and an index of each, and the own vertex of each mesh
    // vertex; and the points it adds where the seam and the poles cut triangles, fewer than 16 N (each a
    // vertex, a triangle and an entry of a hash map).
    if (shape.textured) {
        const uint64_t added = 16 * uint64_t(shape.detail);
        bytes += counts.vertices * (sizeof(Vertex) + 8 + 4) + counts.indices * 4 +
                 added * (sizeof(Vertex) + 8 + 3 * 4 + 64);
    }
    return bytes;
}

std::string glbLimitProblem(const MeshFileShape& shape) {
    const uint64_t bytes = glbBytes(shape);
    if (bytes + kGlbJsonBytes > kMostGlbBytes)
        return "a GLB cannot exceed 4 GiB, and this planet's would be " +
               std::string(shape.textured ? "at least " : "") + gibibytesText(bytes) +
               "; write it as OBJ or PLY, or at a lower Mesh Detail";
    return copyProblem(shape);
}

std::string objLimitProblem(const MeshFileShape& shape) {
    return copyProblem(shape);
}

std::string plyLimitProblem(const MeshFileShape& shape) {
    return copyProblem(shape);
}

std::string stlLimitProblem(int32_t detail) {
    const int64_t triangles = weldedTriangleCount(detail);
    if (triangles <= int64_t(UINT32_MAX)) return {};
    return "an STL holds at most " + withThousands(int64_t(UINT32_MAX)) + " triangles, and this planet has " +
           withThousands(triangles) + "; write it as OBJ or PLY, or at a lower Mesh Detail";
}

std::string gibibytesText(uint64_t bytes) {
    return fixedText(double(bytes) / double(uint64_t(1) << 30), 1) + " GiB";
}
