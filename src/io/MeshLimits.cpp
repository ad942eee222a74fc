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
    const char* doing = shape.textured ? "texturing" : "welding";
    const char* kind = shape.textured ? "a textured" : "a welded";
    const char* instead = shape.textured ? "untextured" : "unwelded (an STL is welded as it is written)";
    return std::string(doing) + " this planet takes a copy of it of " + gibibytesText(bytes) +
           " in memory, and " + kind + " mesh may take " + gibibytesText(kMostMeshCopyBytes) + "; write it " +
           instead + ", or at a lower Mesh Detail";
}

} // namespace

uint64_t glbBytes(const MeshFileShape& shape) {
    const MeshCounts counts = writtenCounts(shape);
    // Position, normal and colour a vertex; textured, position, normal, tangent and texture coordinates.
    const uint64_t perVertex = shape.textured ? 48 : 36;
    return 12 + 8 + 8 + counts.vertices * perVertex + counts.indices * 4;
}

uint64_t meshCopyBytes(const MeshFileShape& shape) {
    if (!shape.welded && !shape.textured) return 0;
    const uint64_t gridVertices = uint64_t(gridVertexCount(shape.detail));
    // The grid's own triangle list, built when the planet holds none.
    uint64_t bytes = uint64_t(totalIndexCount(shape.detail)) * 4;
    const MeshCounts counts = writtenCounts(shape);
    // weldSeams: the welded vertices and triangles, and the welded vertex of each grid vertex.
    if (shape.welded) bytes += counts.vertices * sizeof(Vertex) + counts.indices * 4 + gridVertices * 4;
    // texturedMesh: at least a vertex, its texture coordinates and an index of each, and the own vertex of
    // each mesh vertex.
    if (shape.textured) bytes += counts.vertices * (sizeof(Vertex) + 8 + 4) + counts.indices * 4;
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
