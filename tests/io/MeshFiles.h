#pragma once
// The mesh files read back byte by byte, each into the same shape: positions, normals and triangles as the
// file holds them. Readers of exactly what the exporters write, not of every file of the format.
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <glm/vec3.hpp>

#include "IoTestSupport.h"

namespace iotest {

// A triangle mesh as a file holds it.
struct ReadMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<uint32_t> triangles;
    std::string problem; // "" when the file read back whole
};

inline glm::vec3 vec3At(const std::string& bytes, size_t offset) {
    return {f32At(bytes, offset), f32At(bytes, offset + 4), f32At(bytes, offset + 8)};
}

// The binary PLY the exporter writes: x y z nx ny nz as floats and red green blue as bytes, then faces of
// a uchar count and uint indices.
inline ReadMesh readPly(const std::string& path) {
    ReadMesh mesh;
    const std::string bytes = readFile(path);
    const size_t end = bytes.find("end_header\n");
    if (end == std::string::npos) return {{}, {}, {}, "no PLY header"};
    size_t vertices = 0, faces = 0;
    std::istringstream header(bytes.substr(0, end));
    for (std::string line; std::getline(header, line);) {
        std::sscanf(line.c_str(), "element vertex %zu", &vertices);
        std::sscanf(line.c_str(), "element face %zu", &faces);
    }
    // A textured PLY's vertex holds its texture coordinates s and t too, after the normal.
    const size_t record = 27 + (bytes.find("property float s\n") < end ? 8 : 0);
    size_t at = end + std::string("end_header\n").size();
    if (bytes.size() != at + vertices * record + faces * 13)
        return {{}, {}, {}, "the PLY's size is not its header's"};
    for (size_t v = 0; v < vertices; ++v, at += record) {
        mesh.positions.push_back(vec3At(bytes, at));
        mesh.normals.push_back(vec3At(bytes, at + 12));
    }
    for (size_t f = 0; f < faces; ++f, at += 13) {
        if (bytes[at] != 3) return {{}, {}, {}, "a face of the PLY is not a triangle"};
        for (size_t k = 0; k < 3; ++k) mesh.triangles.push_back(u32At(bytes, at + 1 + 4 * k));
    }
    return mesh;
}

// Binary STL: facets of a normal, three corners and a zero attribute. STL keeps no vertex list, so corners
// at the same position (bit for bit) are taken for one vertex; `normals` holds one per facet.
inline ReadMesh readStl(const std::string& path) {
    ReadMesh mesh;
    const std::string bytes = readFile(path);
    if (bytes.size() < 84) return {{}, {}, {}, "shorter than an STL header"};
    if (bytes.compare(0, 5, "solid") == 0) return {{}, {}, {}, "a binary STL header starting \"solid\""};
    const size_t facets = u32At(bytes, 80);
    if (bytes.size() != 84 + 50 * facets) return {{}, {}, {}, "the STL's size is not its facet count's"};
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> vertexAt;
    for (size_t f = 0; f < facets; ++f) {
        const size_t at = 84 + 50 * f;
        mesh.normals.push_back(vec3At(bytes, at));
        for (size_t k = 0; k < 3; ++k) {
            const size_t corner = at + 12 + 12 * k;
            const auto key =
                std::make_tuple(u32At(bytes, corner), u32At(bytes, corner + 4), u32At(bytes, corner + 8));
            const auto [found, added] = vertexAt.emplace(key, uint32_t(mesh.positions.size()));
            if (added) mesh.positions.push_back(vec3At(bytes, corner));
            mesh.triangles.push_back(found->second);
        }
        if (bytes[at + 48] != 0 || bytes[at + 49] != 0) return {{}, {}, {}, "a facet's attribute is not 0"};
    }
    return mesh;
}

// The OBJ the exporter writes: "v x y z r g b", "vn x y z" and "f a//a b//b c//c", counted from 1.
inline ReadMesh readObj(const std::string& path) {
    ReadMesh mesh;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        glm::vec3 v;
        uint32_t a, b, c, na, nb, nc, ta, tb, tc;
        if (std::sscanf(line.c_str(), "v %f %f %f", &v.x, &v.y, &v.z) == 3) mesh.positions.push_back(v);
        if (std::sscanf(line.c_str(), "vn %f %f %f", &v.x, &v.y, &v.z) == 3) mesh.normals.push_back(v);
        // Corners as v//vn, or v/vt/vn in a textured OBJ.
        if (std::sscanf(line.c_str(), "f %u//%u %u//%u %u//%u", &a, &na, &b, &nb, &c, &nc) == 6 ||
            std::sscanf(line.c_str(), "f %u/%u/%u %u/%u/%u %u/%u/%u", &a, &ta, &na, &b, &tb, &nb, &c, &tc,
                        &nc) == 9) {
            if (a != na || b != nb || c != nc) return {{}, {}, {}, "a corner's normal is not its vertex's"};
            if (a == 0 || b == 0 || c == 0) return {{}, {}, {}, "an OBJ index is 0"};
            mesh.triangles.insert(mesh.triangles.end(), {a - 1, b - 1, c - 1});
        }
    }
    if (mesh.normals.size() != mesh.positions.size()) return {{}, {}, {}, "not a normal for each vertex"};
    return mesh;
}

// The GLB the exporter writes: POSITION and NORMAL as float VEC3 and 32-bit indices, through the JSON's
// accessors and buffer views.
inline ReadMesh readGlb(const std::string& path) {
    ReadMesh mesh;
    const std::string bytes = readFile(path);
    if (bytes.size() < 28 || bytes.compare(0, 4, "glTF") != 0) return {{}, {}, {}, "no GLB header"};
    const uint32_t jsonLength = u32At(bytes, 12);
    const nlohmann::json gltf = nlohmann::json::parse(bytes.substr(20, jsonLength), nullptr, false);
    if (gltf.is_discarded()) return {{}, {}, {}, "the GLB's JSON does not parse"};
    const size_t bin = 20 + size_t(jsonLength) + 8;
    const nlohmann::json& primitive = gltf["meshes"][0]["primitives"][0];
    auto start = [&](int accessor) {
        const nlohmann::json& view =
            gltf["bufferViews"][gltf["accessors"][accessor]["bufferView"].get<int>()];
        return bin + view["byteOffset"].get<size_t>();
    };
    auto count = [&](int accessor) { return gltf["accessors"][accessor]["count"].get<size_t>(); };
    const int positions = primitive["attributes"]["POSITION"], normals = primitive["attributes"]["NORMAL"],
              indices = primitive["indices"];
    for (size_t v = 0; v < count(positions); ++v)
        mesh.positions.push_back(vec3At(bytes, start(positions) + 12 * v));
    for (size_t v = 0; v < count(normals); ++v)
        mesh.normals.push_back(vec3At(bytes, start(normals) + 12 * v));
    for (size_t i = 0; i < count(indices); ++i)
        mesh.triangles.push_back(u32At(bytes, start(indices) + 4 * i));
    return mesh;
}

} // namespace iotest
