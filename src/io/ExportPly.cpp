// Binary little-endian PLY: one vertex record of position, normal and 8-bit colour, then one face
// record per triangle (a count of 3 and three vertex indices). Textured: texture coordinates s and t (t
// up from the bottom) after the normal, and the maps beside it, the colour map named in a "comment
// TextureFile" line as MeshLab reads it. The normals stay the terrain's: PLY has no material, and no
// reader applies a normal map to it.
#include <cmath>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/FileGroup.h"
#include "io/MeshLimits.h"
#include "io/TexturedMesh.h"

namespace {

// The header of `vertexCount` vertices and `faceCount` triangles; with `textures` (a textured PLY), the
// maps' names in comments and the texture coordinates s and t after the normal.
std::string plyHeader(const PlanetMesh& mesh, size_t vertexCount, size_t faceCount,
                      const TextureFiles* textures = nullptr) {
    std::string header = "ply\n"
                         "format binary_little_endian 1.0\n"
                         "comment Geodrome planet at Mesh Detail " +
                         std::to_string(mesh.meshDetail) + (mesh.welded ? ", welded" : "") +
                         printSizeText(mesh.layout);
    if (textures != nullptr)
        header +=
            ", textured\ncomment TextureFile " + fileNameOf(textures->colourMap) +
            "\ncomment Normal map (tangent space, OpenGL, green up): " + fileNameOf(textures->normalMap);
    header += "\nelement vertex " + std::to_string(vertexCount) +
              "\n"
              "property float x\nproperty float y\nproperty float z\n"
              "property float nx\nproperty float ny\nproperty float nz\n";
    if (textures != nullptr) header += "property float s\nproperty float t\n";
    return header +
           "property uchar red\nproperty uchar green\nproperty uchar blue\n"
           "element face " +
           std::to_string(faceCount) +
           "\n"
           "property list uchar uint vertex_indices\n"
           "end_header\n";
}

char toByte(float c) {
    return char(uint8_t(std::lround(c * 255.0f)));
}

void writeFaces(AtomicFile& out, std::span<const uint32_t> indices) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        char record[13];
        record[0] = 3;
        putU32(putU32(putU32(record + 1, indices[t]), indices[t + 1]), indices[t + 2]);
        out.write(record, sizeof record);
    }
}

void writeTexturedPly(AtomicFile& out, const PlanetMesh& mesh, const TexturedMesh& textured,
                      const TextureFiles& files) {
    out.write(plyHeader(mesh, textured.vertices.size(), textured.indices.size() / 3, &files));
    const MeshPlacement placement = meshPlacement(mesh);
    for (size_t i = 0; i < textured.vertices.size(); ++i) {
        const Vertex& v = textured.vertices[i];
        const glm::vec2 uv = textured.uvs[i];
        const glm::vec3 n = exportedNormal(v, placement);
        const glm::vec3 c = displayColour(mesh, v);
        char record[35];
        char* p = record;
        const glm::vec3 position = exportedPosition(v, placement);
        for (float value : {position.x, position.y, position.z, n.x, n.y, n.z, uv.x, 1.0f - uv.y})
            p = putF32(p, value);
        *p++ = toByte(c.r);
        *p++ = toByte(c.g);
        *p++ = toByte(c.b);
        out.write(record, sizeof record);
    }
    writeFaces(out, textured.indices);
}

FileResult exportTexturedPly(const std::string& path, const PlanetMesh& grid) {
    if (const std::string problem = texturedMeshProblem(grid); !problem.empty())
        return {false, "Could not write " + path + ": " + problem};
    if (const std::string problem = plyLimitProblem({grid.meshDetail, grid.welded, true}); !problem.empty())
        return {false, "Could not write " + path + ": " + problem};
    WeldedMesh welded;
    std::vector<uint32_t> gridIndices;
    const PlanetMesh mesh = withTriangleList(meshToWrite(grid, welded), gridIndices);
    const TexturedMesh textured = texturedMesh(mesh.vertices, mesh.indices);
    const TextureFiles files = textureFilesOf(path);
    return writeFileGroup(
        {path, files.colourMap, files.normalMap},
        [&](std::span<AtomicFile* const> out) {
            writeTexturedPly(*out[0], mesh, textured, files);
            return writeTextureMaps(*out[1], *out[2], grid);
        },
        "Wrote " + path + " with " + fileNameOf(files.colourMap) + " and " + fileNameOf(files.normalMap) +
            ": " + texturedSummary(mesh, textured.vertices.size(), textured.indices.size()));
}

} // namespace

FileResult exportPly(const std::string& path, const PlanetMesh& grid) {
    if (grid.textureWidth > 0) return exportTexturedPly(path, grid);
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    if (const std::string problem = plyLimitProblem({grid.meshDetail, grid.welded, false}); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");
    const WrittenMesh mesh(grid);

    out.write(plyHeader(grid, size_t(mesh.vertexCount()), size_t(mesh.triangleCount())));
    const MeshPlacement placement = mesh.placement();
    mesh.forEachVertex([&](const Vertex& v) {
        const glm::vec3 n = exportedNormal(v, placement);
        const glm::vec3 c = displayColour(grid, v);
        char record[27];
        char* p = record;
        const glm::vec3 position = exportedPosition(v, placement);
        for (float value : {position.x, position.y, position.z, n.x, n.y, n.z}) p = putF32(p, value);
        *p++ = toByte(c.r);
        *p++ = toByte(c.g);
        *p++ = toByte(c.b);
        out.write(record, sizeof record);
    });
    mesh.forEachTriangleBand([&](std::span<const uint32_t> indices) { writeFaces(out, indices); });
    return out.finish("Wrote " + path + ": " + mesh.summary());
}
