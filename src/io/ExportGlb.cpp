// glTF 2.0 binary: a 12-byte header, a JSON chunk describing one mesh, and a BIN chunk holding its
// positions, normals, vertex colours and indices, each section packed tightly one after another.
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A; // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;  // "BIN\0"
constexpr int kFloat = 5126;                // accessor componentType
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962; // bufferView target
constexpr int kElementArrayBuffer = 34963;

uint32_t paddedTo4(uint32_t size) {
    return (size + 3u) & ~3u;
}

// glTF colours are linear; the planet's palette values are what the screen shows (sRGB-encoded), so a
// viewer that encodes its output as sRGB shows the planet's own colours.
float srgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

nlohmann::ordered_json vec3Array(glm::vec3 v) {
    return nlohmann::ordered_json::array({double(v.x), double(v.y), double(v.z)});
}

nlohmann::ordered_json describeMesh(const PlanetMesh& mesh, const MeshPlacement& placement,
                                    uint32_t vertexCount, uint32_t indexCount) {
    using json = nlohmann::ordered_json;
    glm::vec3 lo = exportedPosition(mesh.vertices[0], placement), hi = lo;
    for (const Vertex& v : mesh.vertices) {
        lo = glm::min(lo, exportedPosition(v, placement));
        hi = glm::max(hi, exportedPosition(v, placement));
    }
    const uint32_t attributeBytes = vertexCount * 12u;
    const uint32_t indexBytes = indexCount * 4u;
    auto view = [](uint32_t offset, uint32_t length, int target) {
        return json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}, {"target", target}};
    };
    auto vec3Accessor = [&](int bufferView) {
        return json{
            {"bufferView", bufferView}, {"componentType", kFloat}, {"count", vertexCount}, {"type", "VEC3"}};
    };
    json position = vec3Accessor(0);
    position["min"] = vec3Array(lo); // required for POSITION
    position["max"] = vec3Array(hi);

    json gltf;
    gltf["asset"] = {{"version", "2.0"}, {"generator", "Geodrome"}};
    gltf["scene"] = 0;
    gltf["scenes"] = json::array({{{"nodes", {0}}}});
    gltf["nodes"] = json::array({{{"name", "Planet"}, {"mesh", 0}}});
    gltf["meshes"] = json::array(
        {{{"name", "Planet"},
          {"primitives", json::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}},
                                       {"indices", 3},
                                       {"material", 0},
                                       {"mode", 4}}})}}});
    // The default glTF material is fully metallic, which would show the vertex colours nearly black.
    gltf["materials"] = json::array(
        {{{"name", "Planet surface"},
          {"pbrMetallicRoughness",
           {{"baseColorFactor", {1.0, 1.0, 1.0, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 1.0}}}}});
    gltf["buffers"] = json::array({{{"byteLength", 3 * attributeBytes + indexBytes}}});
    gltf["bufferViews"] = json::array({view(0, attributeBytes, kArrayBuffer),
                                       view(attributeBytes, attributeBytes, kArrayBuffer),
                                       view(2 * attributeBytes, attributeBytes, kArrayBuffer),
                                       view(3 * attributeBytes, indexBytes, kElementArrayBuffer)});
    gltf["accessors"] = json::array(
        {position, vec3Accessor(1), vec3Accessor(2),
         json{
             {"bufferView", 3}, {"componentType", kUnsignedInt}, {"count", indexCount}, {"type", "SCALAR"}}});
    return gltf;
}

void writeU32(AtomicFile& out, uint32_t value) {
    char bytes[4];
    putU32(bytes, value);
    out.write(bytes, 4);
}

template <typename VertexToVec3>
void writeVec3s(AtomicFile& out, const PlanetMesh& mesh, VertexToVec3 valueOf) {
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 value = valueOf(v);
        char bytes[12];
        putF32(putF32(putF32(bytes, value.x), value.y), value.z);
        out.write(bytes, 12);
    }
}

} // namespace

FileResult exportGlb(const std::string& path, const PlanetMesh& grid) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    // GLB sizes are 32-bit; the largest planet (N = 1000) needs about 360 MB.
    if (grid.vertices.size() * 36 + grid.indices.size() * 4 > 0xFFFFFF00ull)
        return out.abandon("the planet is too large for a GLB file (4 GB at most)");
    if (const std::string problem = glbUpProblem(grid.layout.up); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");
    WeldedMesh welded;
    const PlanetMesh mesh = meshToWrite(grid, welded);
    const MeshPlacement placement = meshPlacement(mesh);

    const uint32_t vertexCount = uint32_t(mesh.vertices.size());
    const uint32_t indexCount = uint32_t(mesh.indices.size());
    std::string json = describeMesh(mesh, placement, vertexCount, indexCount).dump();
    json.resize(paddedTo4(uint32_t(json.size())), ' '); // the JSON chunk is padded with spaces
    const uint32_t binBytes = vertexCount * 36u + indexCount * 4u;

    writeU32(out, kGlbMagic);
    writeU32(out, 2);
    writeU32(out, 12u + 8u + uint32_t(json.size()) + 8u + binBytes);
    writeU32(out, uint32_t(json.size()));
    writeU32(out, kChunkJson);
    out.write(json);
    writeU32(out, binBytes);
    writeU32(out, kChunkBin);
    writeVec3s(out, mesh, [&](const Vertex& v) { return exportedPosition(v, placement); });
    writeVec3s(out, mesh, [&](const Vertex& v) { return exportedNormal(v, placement); });
    writeVec3s(out, mesh, [&](const Vertex& v) {
        const glm::vec3 c = displayColour(mesh, v);
        return glm::vec3(srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b));
    });
    for (uint32_t index : mesh.indices) writeU32(out, index);
    return out.finish("Wrote " + path + ": " + meshSummary(mesh));
}
