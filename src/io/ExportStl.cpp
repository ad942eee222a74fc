// Binary STL: an 80-byte header, the number of triangles, then for each its unit normal, its three
// corners and a 16-bit attribute (0), all little-endian. Written welded, as one closed surface.
#include <glm/geometric.hpp>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"

namespace {

// Not starting with "solid", which some readers take for the text form of STL.
std::string stlHeader(const PlanetMesh& mesh) {
    std::string header = "Geodrome planet at Mesh Detail " + std::to_string(mesh.meshDetail) + ", welded";
    header.resize(80, ' ');
    return header;
}

} // namespace

FileResult exportStl(const std::string& path, const PlanetMesh& grid) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    if (!out.ok()) return out.finish("");
    PlanetMesh asked = grid;
    asked.welded = true;
    WeldedMesh welded;
    const PlanetMesh mesh = meshToWrite(asked, welded);

    out.write(stlHeader(mesh));
    char count[4];
    putU32(count, uint32_t(mesh.indices.size() / 3));
    out.write(count, sizeof count);
    const MeshPlacement placement = meshPlacement(mesh);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        glm::vec3 corners[3];
        for (size_t k = 0; k < 3; ++k)
            corners[k] = exportedPosition(mesh.vertices[mesh.indices[t + k]], placement);
        const glm::vec3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
        const float length = glm::length(normal);
        const glm::vec3 unit = length > 0.0f ? normal / length : glm::vec3(0.0f);
        char record[50] = {}; // the attribute word stays 0
        char* p = record;
        for (const glm::vec3& v : {unit, corners[0], corners[1], corners[2]})
            p = putF32(putF32(putF32(p, v.x), v.y), v.z);
        out.write(record, sizeof record);
    }
    return out.finish("Wrote " + path + ": " + meshSummary(mesh));
}
