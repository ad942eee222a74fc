// Wavefront OBJ: "v x y z r g b" (the common vertex-colour extension; readers that do not know it take
// the first three numbers), "vn" normals and "f a//a b//b c//c" triangles, indices counted from 1.
// Textured: "vt" texture coordinates too (t up from the bottom), "f a/a/a ..." triangles, the sphere's
// normals, and a .mtl beside it naming the colour map (map_Kd) and the tangent-space normal map, as
// map_Bump (Blender's importer reads it into a normal-map node) and norm (assimp's normal texture).
#include <charconv>
#include <span>
#include <string_view>
#include <vector>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/FileGroup.h"
#include "io/MeshLimits.h"
#include "io/TexturedMesh.h"

namespace {

// Empties the line and starts it with `word`. Not line = "v": inlined there, GCC 12 warns of an
// overlapping copy that cannot happen.
void startLine(std::string& line, std::string_view word) {
    line.clear();
    line.append(word);
}

// Appends " <value>" with the shortest digits that read back as the same float.
void appendNumber(std::string& line, float value) {
    char text[32];
    const size_t length = size_t(std::to_chars(text, text + sizeof text, value).ptr - text);
    line += ' ';
    line.append(text, length);
}

// Appends " a//a", or " a/a/a" where the corner has texture coordinates of the same number.
void appendCorner(std::string& line, uint32_t index, bool textured) {
    char text[16];
    const std::string_view number(text,
                                  size_t(std::to_chars(text, text + sizeof text, index + 1u).ptr - text));
    line += ' ';
    line += number;
    line += textured ? "/" : "//";
    if (textured) {
        line += number;
        line += '/';
    }
    line += number;
}

// The "v x y z r g b" line of a vertex, placed as the mesh's layout asks.
void writeColouredPosition(AtomicFile& out, const PlanetMesh& mesh, const Vertex& v,
                           const MeshPlacement& placement, std::string& line) {
    const glm::vec3 colour = displayColour(mesh, v);
    const glm::vec3 position = exportedPosition(v, placement);
    startLine(line, "v");
    for (float value : {position.x, position.y, position.z, colour.r, colour.g, colour.b})
        appendNumber(line, value);
    line += '\n';
    out.write(line);
}

// The "f" lines of `indices`.
void writeTriangles(AtomicFile& out, std::span<const uint32_t> indices, bool textured, std::string& line) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        startLine(line, "f");
        for (size_t k = 0; k < 3; ++k) appendCorner(line, indices[t + k], textured);
        line += '\n';
        out.write(line);
    }
}

std::string materialText(const TextureFiles& files) {
    const std::string colour = fileNameOf(files.colourMap), normal = fileNameOf(files.normalMap);
    return "# Geodrome planet surface: the colour map and the tangent-space normal map (OpenGL, green up)\n"
           "newmtl Planet\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nillum 1\nmap_Kd " +
           colour + "\nmap_Bump -bm 1 " + normal + "\nnorm " + normal + "\n";
}

void writeTexturedObj(AtomicFile& out, const PlanetMesh& mesh, const TexturedMesh& textured,
                      const TextureFiles& files) {
    out.write("# Geodrome planet at Mesh Detail " + std::to_string(mesh.meshDetail) + ": " +
              texturedSummary(mesh, textured.vertices.size(), textured.indices.size()) +
              "\n# Each vertex: position, then its surface colour as r g b from 0 to 1.\nmtllib " +
              fileNameOf(files.material) + "\no Planet\n");
    std::string line;
    const MeshPlacement placement = meshPlacement(mesh);
    for (const Vertex& v : textured.vertices) writeColouredPosition(out, mesh, v, placement, line);
    for (const glm::vec2 uv : textured.uvs) {
        startLine(line, "vt");
        for (float value : {uv.x, 1.0f - uv.y}) appendNumber(line, value);
        line += '\n';
        out.write(line);
    }
    for (size_t i = 0; i < textured.vertices.size(); ++i) {
        const glm::vec3 n = turnedUp(vertexFrame(textured.vertices[i], textured.uvs[i]).normal, placement.up);
        startLine(line, "vn");
        for (float value : {n.x, n.y, n.z}) appendNumber(line, value);
        line += '\n';
        out.write(line);
    }
    out.write("usemtl Planet\n");
    writeTriangles(out, textured.indices, true, line);
}

FileResult exportTexturedObj(const std::string& path, const PlanetMesh& grid) {
    if (const std::string problem = texturedMeshProblem(grid); !problem.empty())
        return {false, "Could not write " + path + ": " + problem};
    if (const std::string problem = objLimitProblem({grid.meshDetail, grid.welded, true}); !problem.empty())
        return {false, "Could not write " + path + ": " + problem};
    WeldedMesh welded;
    std::vector<uint32_t> gridIndices;
    const PlanetMesh mesh = withTriangleList(meshToWrite(grid, welded), gridIndices);
    const TexturedMesh textured = texturedMesh(mesh.vertices, mesh.indices);
    const TextureFiles files = textureFilesOf(path);
    return writeFileGroup(
        {path, files.material, files.colourMap, files.normalMap},
        [&](std::span<AtomicFile* const> out) {
            writeTexturedObj(*out[0], mesh, textured, files);
            out[1]->write(materialText(files));
            return writeTextureMaps(*out[2], *out[3], grid);
        },
        "Wrote " + path + " with " + fileNameOf(files.material) + ", " + fileNameOf(files.colourMap) +
            " and " + fileNameOf(files.normalMap) + ": " +
            texturedSummary(mesh, textured.vertices.size(), textured.indices.size()));
}

} // namespace

FileResult exportObj(const std::string& path, const PlanetMesh& grid) {
    if (grid.textureWidth > 0) return exportTexturedObj(path, grid);
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    if (const std::string problem = objLimitProblem({grid.meshDetail, grid.welded, false}); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");
    const WrittenMesh mesh(grid);

    out.write("# Geodrome planet at Mesh Detail " + std::to_string(grid.meshDetail) + ": " + mesh.summary() +
              "\n# Each vertex: position, then its surface colour as r g b from 0 to 1.\no Planet\n");
    std::string line;
    const MeshPlacement placement = mesh.placement();
    mesh.forEachVertex([&](const Vertex& v) { writeColouredPosition(out, grid, v, placement, line); });
    mesh.forEachVertex([&](const Vertex& v) {
        const glm::vec3 n = exportedNormal(v, placement);
        startLine(line, "vn");
        for (float value : {n.x, n.y, n.z}) appendNumber(line, value);
        line += '\n';
        out.write(line);
    });
    mesh.forEachTriangleBand(
        [&](std::span<const uint32_t> indices) { writeTriangles(out, indices, false, line); });
    return out.finish("Wrote " + path + ": " + mesh.summary());
}
