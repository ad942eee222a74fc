// Wavefront OBJ: "v x y z r g b" (the common vertex-colour extension; readers that do not know it take
// the first three numbers), "vn" normals and "f a//a b//b c//c" triangles, indices counted from 1.
#include <charconv>
#include <string_view>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"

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

void appendCorner(std::string& line, uint32_t index) {
    char text[16];
    const std::string_view number(text,
                                  size_t(std::to_chars(text, text + sizeof text, index + 1u).ptr - text));
    line += ' ';
    line += number;
    line += "//";
    line += number;
}

} // namespace

FileResult exportObj(const std::string& path, const PlanetMesh& grid) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    if (!out.ok()) return out.finish("");
    WeldedMesh welded;
    const PlanetMesh mesh = meshToWrite(grid, welded);

    out.write("# Geodrome planet at Mesh Detail " + std::to_string(mesh.meshDetail) + ": " +
              meshSummary(mesh) +
              "\n# Each vertex: position, then its surface colour as r g b from 0 to 1.\no Planet\n");
    std::string line;
    const MeshPlacement placement = meshPlacement(mesh);
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 colour = displayColour(mesh, v);
        const glm::vec3 position = exportedPosition(v, placement);
        startLine(line, "v");
        for (float value : {position.x, position.y, position.z, colour.r, colour.g, colour.b})
            appendNumber(line, value);
        line += '\n';
        out.write(line);
    }
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 n = exportedNormal(v, placement);
        startLine(line, "vn");
        for (float value : {n.x, n.y, n.z}) appendNumber(line, value);
        line += '\n';
        out.write(line);
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        startLine(line, "f");
        for (size_t k = 0; k < 3; ++k) appendCorner(line, mesh.indices[t + k]);
        line += '\n';
        out.write(line);
    }
    return out.finish("Wrote " + path + ": " + meshSummary(mesh));
}
