// Wavefront OBJ: "v x y z r g b" (the common vertex-colour extension; readers that do not know it take
// the first three numbers), "vn" normals and "f a//a b//b c//c" triangles, indices counted from 1.
#include <charconv>
#include <string_view>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"

namespace {

// Appends " <value>" with the shortest digits that read back as the same float.
void appendNumber(std::string& line, float value) {
    char text[32];
    line += ' ';
    line.append(text, std::to_chars(text, text + sizeof text, value).ptr);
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

FileResult exportObj(const std::string& path, const PlanetMesh& mesh) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(mesh); !problem.empty()) return out.abandon(problem);
    if (!out.ok()) return out.finish("");

    out.write("# Geodrome planet at Mesh Detail " + std::to_string(mesh.meshDetail) + ": " +
              meshSummary(mesh) +
              "\n# Each vertex: position, then its surface colour as r g b from 0 to 1.\no Planet\n");
    std::string line;
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 colour = displayColour(mesh, v);
        line = "v";
        for (float value : {v.position.x, v.position.y, v.position.z, colour.r, colour.g, colour.b})
            appendNumber(line, value);
        line += '\n';
        out.write(line);
    }
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 n = unitNormal(v);
        line = "vn";
        for (float value : {n.x, n.y, n.z}) appendNumber(line, value);
        line += '\n';
        out.write(line);
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        line = "f";
        for (size_t k = 0; k < 3; ++k) appendCorner(line, mesh.indices[t + k]);
        line += '\n';
        out.write(line);
    }
    return out.finish("Wrote " + path + ": " + meshSummary(mesh));
}
