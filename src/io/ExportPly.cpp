// Binary little-endian PLY: one vertex record of position, normal and 8-bit colour, then one face
// record per triangle (a count of 3 and three vertex indices).
#include <cmath>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"

namespace {

std::string plyHeader(const PlanetMesh& mesh) {
    return "ply\n"
           "format binary_little_endian 1.0\n"
           "comment Geodrome planet at Mesh Detail " +
           std::to_string(mesh.meshDetail) + (mesh.welded ? ", welded" : "") +
           "\n"
           "element vertex " +
           std::to_string(mesh.vertices.size()) +
           "\n"
           "property float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\n"
           "element face " +
           std::to_string(mesh.indices.size() / 3) +
           "\n"
           "property list uchar uint vertex_indices\n"
           "end_header\n";
}

char toByte(float c) {
    return char(uint8_t(std::lround(c * 255.0f)));
}

} // namespace

FileResult exportPly(const std::string& path, const PlanetMesh& grid) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    if (!out.ok()) return out.finish("");
    WeldedMesh welded;
    const PlanetMesh mesh = meshToWrite(grid, welded);

    out.write(plyHeader(mesh));
    const MeshPlacement placement = meshPlacement(mesh);
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 n = exportedNormal(v, placement);
        const glm::vec3 c = displayColour(mesh, v);
        char record[27];
        char* p = record;
        const glm::vec3 position = exportedPosition(v, placement);
        for (float value : {position.x, position.y, position.z, n.x, n.y, n.z}) p = putF32(p, value);
        *p++ = toByte(c.r);
        *p++ = toByte(c.g);
        *p++ = toByte(c.b);
        out.write(record, sizeof record);
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        char record[13];
        record[0] = 3;
        putU32(putU32(putU32(record + 1, mesh.indices[t]), mesh.indices[t + 1]), mesh.indices[t + 2]);
        out.write(record, sizeof record);
    }
    return out.finish("Wrote " + path + ": " + meshSummary(mesh));
}
