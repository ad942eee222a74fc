// glTF 2.0 binary: a 12-byte header, a JSON chunk describing one mesh, and a BIN chunk holding its
// positions, normals, vertex colours and indices, each section packed tightly one after another.
// Textured, the BIN chunk holds positions, the sphere's normals, tangents, texture coordinates and
// indices, then the colour map and the tangent-space normal map as PNG files; there are no vertex
// colours (glTF multiplies the base colour texture by COLOR_0, which would square the colours).
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/MeshLimits.h"
#include "io/SurfaceMaps.h"
#include "io/TexturedMesh.h"

namespace {

// glTF's unit is the metre: a mesh at a print size of millimetres (MeshLayout) is written a thousandth as
// large, so that viewers, engines and Blender show it at that size.
MeshPlacement inMetres(MeshPlacement placement, const MeshLayout& layout) {
    if (layout.printSize > 0.0f) placement.scale /= 1000.0f;
    return placement;
}

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A; // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;  // "BIN\0"
constexpr int kFloat = 5126;                // accessor componentType
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962; // bufferView target
constexpr int kElementArrayBuffer = 34963;
constexpr int kLinear = 9729; // sampler filters and wraps
constexpr int kLinearMipmapLinear = 9987;
constexpr int kRepeat = 10497;
constexpr int kClampToEdge = 33071;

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

// `accessor` with the bounds glTF requires of a POSITION accessor: those of the vertices as written, whose
// positions forEachPosition(visit) hands to visit(glm::vec3) one by one.
template <class ForEachPosition>
nlohmann::ordered_json withPositionBounds(nlohmann::ordered_json accessor, ForEachPosition forEachPosition,
                                          const MeshPlacement& placement) {
    glm::vec3 lo(0.0f), hi(0.0f);
    bool first = true;
    forEachPosition([&](glm::vec3 position) {
        const glm::vec3 p = exportedPosition(position, placement);
        lo = first ? p : glm::min(lo, p);
        hi = first ? p : glm::max(hi, p);
        first = false;
    });
    accessor["min"] = vec3Array(lo);
    accessor["max"] = vec3Array(hi);
    return accessor;
}

// A glTF of one node, "Planet", whose mesh is `primitive`.
nlohmann::ordered_json gltfOfOnePlanet(nlohmann::ordered_json primitive) {
    using json = nlohmann::ordered_json;
    json gltf;
    gltf["asset"] = {{"version", "2.0"}, {"generator", "Geodrome"}};
    gltf["scene"] = 0;
    gltf["scenes"] = json::array({{{"nodes", {0}}}});
    gltf["nodes"] = json::array({{{"name", "Planet"}, {"mesh", 0}}});
    gltf["meshes"] = json::array({{{"name", "Planet"}, {"primitives", json::array({primitive})}}});
    return gltf;
}

nlohmann::ordered_json describeMesh(const WrittenMesh& mesh, const MeshPlacement& placement,
                                    uint32_t vertexCount, uint32_t indexCount) {
    using json = nlohmann::ordered_json;
    const uint32_t attributeBytes = vertexCount * 12u;
    const uint32_t indexBytes = indexCount * 4u;
    auto view = [](uint32_t offset, uint32_t length, int target) {
        return json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}, {"target", target}};
    };
    auto vec3Accessor = [&](int bufferView) {
        return json{
            {"bufferView", bufferView}, {"componentType", kFloat}, {"count", vertexCount}, {"type", "VEC3"}};
    };
    const json position = withPositionBounds(
        vec3Accessor(0), [&](auto visit) { mesh.forEachPosition(visit); }, placement);

    json gltf = gltfOfOnePlanet({{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"COLOR_0", 2}}},
                                 {"indices", 3},
                                 {"material", 0},
                                 {"mode", 4}});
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

// The header and the chunk heads before the BIN chunk's `binBytes` bytes.
void writeGlbStart(AtomicFile& out, std::string json, uint32_t binBytes) {
    json.resize(paddedTo4(uint32_t(json.size())), ' '); // the JSON chunk is padded with spaces
    writeU32(out, kGlbMagic);
    writeU32(out, 2);
    writeU32(out, 12u + 8u + uint32_t(json.size()) + 8u + binBytes);
    writeU32(out, uint32_t(json.size()));
    writeU32(out, kChunkJson);
    out.write(json);
    writeU32(out, binBytes);
    writeU32(out, kChunkBin);
}

void writeFloats(AtomicFile& out, std::initializer_list<float> values) {
    char bytes[16];
    char* p = bytes;
    for (float value : values) p = putF32(p, value);
    out.write(bytes, size_t(p - bytes));
}

// The textured mesh's sections in the BIN chunk, in order, and where each begins.
struct TexturedLayout {
    uint32_t positions = 0, normals = 0, tangents = 0, uvs = 0, indices = 0, colourMap = 0, normalMap = 0,
             end = 0;
};

TexturedLayout texturedLayout(const TexturedMesh& mesh, size_t colourBytes, size_t normalBytes) {
    const uint32_t n = uint32_t(mesh.vertices.size());
    TexturedLayout at;
    at.normals = at.positions + 12u * n;
    at.tangents = at.normals + 12u * n;
    at.uvs = at.tangents + 16u * n;
    at.indices = at.uvs + 8u * n;
    at.colourMap = at.indices + 4u * uint32_t(mesh.indices.size());
    at.normalMap = at.colourMap + paddedTo4(uint32_t(colourBytes));
    at.end = at.normalMap + paddedTo4(uint32_t(normalBytes));
    return at;
}

nlohmann::ordered_json describeTexturedMesh(const TexturedMesh& mesh, const MeshPlacement& placement,
                                            const TexturedLayout& at, size_t colourBytes,
                                            size_t normalBytes) {
    using json = nlohmann::ordered_json;
    const uint32_t count = uint32_t(mesh.vertices.size());
    auto view = [](uint32_t offset, uint32_t length) {
        return json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
    };
    auto accessor = [&](int bufferView, const char* type) {
        return json{{"bufferView", bufferView}, {"componentType", kFloat}, {"count", count}, {"type", type}};
    };
    const json position = withPositionBounds(
        accessor(0, "VEC3"),
        [&](auto visit) {
            for (const Vertex& v : mesh.vertices) visit(v.position);
        },
        placement);
    json bufferViews = json::array();
    for (const auto& [offset, end, target] :
         {std::tuple{at.positions, at.normals, kArrayBuffer},
          std::tuple{at.normals, at.tangents, kArrayBuffer}, std::tuple{at.tangents, at.uvs, kArrayBuffer},
          std::tuple{at.uvs, at.indices, kArrayBuffer},
          std::tuple{at.indices, at.colourMap, kElementArrayBuffer}}) {
        json v = view(offset, end - offset);
        v["target"] = target;
        bufferViews.push_back(v);
    }
    bufferViews.push_back(view(at.colourMap, uint32_t(colourBytes)));
    bufferViews.push_back(view(at.normalMap, uint32_t(normalBytes)));

    json gltf =
        gltfOfOnePlanet({{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TANGENT", 2}, {"TEXCOORD_0", 3}}},
                         {"indices", 4},
                         {"material", 0},
                         {"mode", 4}});
    gltf["materials"] = json::array(
        {{{"name", "Planet surface"},
          {"pbrMetallicRoughness",
           {{"baseColorTexture", {{"index", 0}}}, {"metallicFactor", 0.0}, {"roughnessFactor", 1.0}}},
          {"normalTexture", {{"index", 1}}}}});
    // Around the planet the maps wrap; from pole to pole they end.
    gltf["samplers"] = json::array({{{"magFilter", kLinear},
                                     {"minFilter", kLinearMipmapLinear},
                                     {"wrapS", kRepeat},
                                     {"wrapT", kClampToEdge}}});
    gltf["textures"] = json::array({{{"sampler", 0}, {"source", 0}}, {{"sampler", 0}, {"source", 1}}});
    gltf["images"] = json::array({{{"name", "Colour map"}, {"bufferView", 5}, {"mimeType", "image/png"}},
                                  {{"name", "Normal map"}, {"bufferView", 6}, {"mimeType", "image/png"}}});
    gltf["buffers"] = json::array({{{"byteLength", at.end}}});
    gltf["bufferViews"] = bufferViews;
    gltf["accessors"] = json::array({position, accessor(1, "VEC3"), accessor(2, "VEC4"), accessor(3, "VEC2"),
                                     json{{"bufferView", 4},
                                          {"componentType", kUnsignedInt},
                                          {"count", mesh.indices.size()},
                                          {"type", "SCALAR"}}});
    return gltf;
}

void writePadded(AtomicFile& out, const std::string& bytes) {
    out.write(bytes);
    out.write(std::string(paddedTo4(uint32_t(bytes.size())) - bytes.size(), '\0'));
}

FileResult exportTexturedGlb(AtomicFile& out, const std::string& path, const PlanetMesh& grid) {
    if (const std::string problem = textureWidthProblem(grid); !problem.empty()) return out.abandon(problem);
    WeldedMesh welded;
    std::vector<uint32_t> gridIndices;
    const PlanetMesh written = withTriangleList(meshToWrite(grid, welded), gridIndices);
    const TexturedMesh mesh = texturedMesh(written.vertices, written.indices);
    std::string colourMap, normalMap;
    // The maps sample the grid, as --colour-map and --normal-map do.
    for (const auto& [png, map] :
         {std::pair{&colourMap, SurfaceMap::Colour}, std::pair{&normalMap, SurfaceMap::TangentNormal}})
        if (const std::string problem = writeSurfaceMapPng(*png, grid, map, grid.textureWidth);
            !problem.empty())
            return out.abandon(problem);
    // Now that the maps and the vertices texturing adds are known: the whole file, its JSON as kept for it.
    const uint64_t bytes = uint64_t(mesh.vertices.size()) * 48 + uint64_t(mesh.indices.size()) * 4 +
                           colourMap.size() + normalMap.size() + 8 + 4096;
    if (bytes > kMostGlbBytes)
        return out.abandon("a GLB cannot exceed 4 GiB, and this planet's with its maps would be " +
                           gibibytesText(bytes) + "; write it as OBJ or PLY, or with narrower maps");
    const TexturedLayout at = texturedLayout(mesh, colourMap.size(), normalMap.size());
    const MeshPlacement placement = inMetres(meshPlacement(written), written.layout);
    writeGlbStart(out, describeTexturedMesh(mesh, placement, at, colourMap.size(), normalMap.size()).dump(),
                  at.end);
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 p = exportedPosition(v, placement);
        writeFloats(out, {p.x, p.y, p.z});
    }
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec3 n = turnedUp(vertexFrame(mesh.vertices[i], mesh.uvs[i]).normal, placement.up);
        writeFloats(out, {n.x, n.y, n.z});
    }
    // w = 1: the bitangent, cross(normal, tangent), points north, up the image.
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec3 t = turnedUp(vertexFrame(mesh.vertices[i], mesh.uvs[i]).tangent, placement.up);
        writeFloats(out, {t.x, t.y, t.z, 1.0f});
    }
    for (const glm::vec2 uv : mesh.uvs) writeFloats(out, {uv.x, uv.y}); // glTF's v runs down from the top
    for (uint32_t index : mesh.indices) writeU32(out, index);
    writePadded(out, colourMap);
    writePadded(out, normalMap);
    return out.finish("Wrote " + path + ": " +
                      texturedSummary(grid, mesh.vertices.size(), mesh.indices.size()));
}

template <typename VertexToVec3>
void writeVec3s(AtomicFile& out, const WrittenMesh& mesh, VertexToVec3 valueOf) {
    mesh.forEachVertex([&](const Vertex& v) {
        const glm::vec3 value = valueOf(v);
        char bytes[12];
        putF32(putF32(putF32(bytes, value.x), value.y), value.z);
        out.write(bytes, 12);
    });
}

} // namespace

FileResult exportGlb(const std::string& path, const PlanetMesh& grid) {
    AtomicFile out(path);
    if (const std::string problem = planetMeshProblem(grid); !problem.empty()) return out.abandon(problem);
    if (const std::string problem = glbLimitProblem({grid.meshDetail, grid.welded, grid.textureWidth > 0});
        !problem.empty())
        return out.abandon(problem);
    if (const std::string problem = glbUpProblem(grid.layout.up); !problem.empty())
        return out.abandon(problem);
    if (!out.ok()) return out.finish("");
    if (grid.textureWidth > 0) return exportTexturedGlb(out, path, grid);
    const WrittenMesh mesh(grid);
    const MeshPlacement placement = inMetres(mesh.placement(), grid.layout);

    // Within 32 bits: glbLimitProblem has found the file within 4 GiB.
    const uint32_t vertexCount = uint32_t(mesh.vertexCount());
    const uint32_t indexCount = uint32_t(mesh.triangleCount() * 3);
    writeGlbStart(out, describeMesh(mesh, placement, vertexCount, indexCount).dump(),
                  vertexCount * 36u + indexCount * 4u);
    mesh.forEachPosition([&](glm::vec3 position) {
        const glm::vec3 p = exportedPosition(position, placement);
        writeFloats(out, {p.x, p.y, p.z});
    });
    writeVec3s(out, mesh, [&](const Vertex& v) { return exportedNormal(v, placement); });
    writeVec3s(out, mesh, [&](const Vertex& v) {
        const glm::vec3 c = displayColour(grid, v);
        return glm::vec3(srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b));
    });
    mesh.forEachTriangleBand([&](std::span<const uint32_t> indices) {
        for (uint32_t index : indices) writeU32(out, index);
    });
    return out.finish("Wrote " + path + ": " + mesh.summary());
}
