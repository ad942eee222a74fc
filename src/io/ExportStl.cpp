// Binary STL: an 80-byte header, the number of triangles, then for each its unit normal, its three
// corners and a 16-bit attribute (0), all little-endian. Written welded, as one closed surface. The
// triangle count is 32-bit (stlLimitProblem): 12 (N-1)^2 welded triangles fit it to N = 18919.
#include <glm/geometric.hpp>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/MeshLimits.h"
#include "io/WeldedMesh.h"

namespace {

// Not starting with "solid", which some readers take for the text form of STL.
std::string stlHeader(const PlanetMesh& mesh) {
    std::string header = "Geodrome planet at Mesh Detail " + std::to_string(mesh.meshDetail) + ", welded" +
                         printSizeText(mesh.layout);
    header.resize(80, ' ');
    return header;
}

} // namespace

FileResult exportStl(const std::string& path, const PlanetMesh& grid) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    const int32_t n = grid.meshDetail;
    if (const std::string problem = stlLimitProblem(n); !problem.empty()) return out.abandon(problem);
    if (!out.ok()) return out.finish("");

    // Streamed from the grid: each welded triangle is a grid triangle with its corners at their points'
    // welded positions, so the welded mesh itself is never built.
    out.write(stlHeader(grid));
    char count[4];
    putU32(count, uint32_t(weldedTriangleCount(n)));
    out.write(count, sizeof count);
    const MeshPlacement placement = weldedMeshPlacement(grid);
    forEachTriangleBand(grid, true, [&](std::span<const uint32_t> triangles) {
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            glm::vec3 corners[3];
            for (size_t k = 0; k < 3; ++k)
                corners[k] = exportedPosition(weldedPosition(grid, int32_t(triangles[t + k])), placement);
            const glm::vec3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
            const float length = glm::length(normal);
            const glm::vec3 unit = length > 0.0f ? normal / length : glm::vec3(0.0f);
            char record[50] = {}; // the attribute word stays 0
            char* p = record;
            for (const glm::vec3& v : {unit, corners[0], corners[1], corners[2]})
                p = putF32(putF32(putF32(p, v.x), v.y), v.z);
            out.write(record, sizeof record);
        }
    });
    return out.finish("Wrote " + path + ": " +
                      meshSummary(weldedVertexCount(n), weldedTriangleCount(n), true) +
                      printSizeText(grid.layout));
}
