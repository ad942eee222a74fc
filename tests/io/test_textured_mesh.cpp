// Textured meshes: their texture coordinates (in range, no triangle across the image, the surface
// unchanged, the image covered once), the tangent frames they carry, the colour map they sample, the OBJ
// with its .mtl read back by assimp, and a group refused whole.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "IoTestSupport.h"
#include "io/Export.h"
#include "io/PlanetFiles.h"
#include "io/TexturedMesh.h"
#include "io/WeldedMesh.h"

using namespace iotest;

namespace {

struct MeshCase {
    const char* name;
    int32_t detail; // odd: grid vertices on the seam and at the poles; even: none
    bool weld;
};

class TexturedMeshLayout : public testing::TestWithParam<MeshCase> {};

double triangleArea(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    return 0.5 * double(glm::length(glm::cross(b - a, c - a)));
}

// Signed, with v turned up (counter-clockwise positive): the planet's triangles, seen from outside, are.
double uvArea(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return 0.5 * (double(b.x - a.x) * double(a.y - c.y) - double(c.x - a.x) * double(a.y - b.y));
}

TEST_P(TexturedMeshLayout, CoversTheImageOnceWithTheSurfaceUnchanged) {
    const MeshCase& c = GetParam();
    const TestPlanet planet = terrainPlanet(c.detail);
    WeldedMesh welded;
    if (c.weld) welded = weldSeams(planet.mesh());
    const std::span<const Vertex> vertices =
        c.weld ? std::span<const Vertex>(welded.vertices) : planet.vertices;
    const std::span<const uint32_t> indices =
        c.weld ? std::span<const uint32_t>(welded.indices) : planet.indices;
    const TexturedMesh mesh = texturedMesh(vertices, indices);
    ASSERT_EQ(mesh.uvs.size(), mesh.vertices.size());
    for (const glm::vec2 uv : mesh.uvs) {
        ASSERT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f) << uv.x << " " << uv.y;
    }

    double before = 0.0, after = 0.0, imageCovered = 0.0, flipped = 0.0, widest = 0.0;
    for (size_t t = 0; t < indices.size(); t += 3)
        before += triangleArea(vertices[indices[t]].position, vertices[indices[t + 1]].position,
                               vertices[indices[t + 2]].position);
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const uint32_t i = mesh.indices[t], j = mesh.indices[t + 1], k = mesh.indices[t + 2];
        after +=
            triangleArea(mesh.vertices[i].position, mesh.vertices[j].position, mesh.vertices[k].position);
        const double area = uvArea(mesh.uvs[i], mesh.uvs[j], mesh.uvs[k]);
        imageCovered += area;
        if (area < 0.0) flipped -= area;
        widest = std::max(widest, double(std::max({mesh.uvs[i].x, mesh.uvs[j].x, mesh.uvs[k].x}) -
                                         std::min({mesh.uvs[i].x, mesh.uvs[j].x, mesh.uvs[k].x})));
    }
    EXPECT_NEAR(after, before, 1e-5 * before) << "every point added lies on its triangle";
    EXPECT_LE(widest, 0.5 + 1e-6) << "a triangle spans the image";
    // The grid's own seam triangles fold over the cube's edges (WeldedMesh.h), on the planet as in the
    // image; the welded surface has none, and no triangle of it may be mirrored.
    if (c.weld) {
        EXPECT_LT(flipped, 1e-6) << "triangles mirrored in the image overlap others";
    }
    // The poles' triangles leave a saw-tooth of the top and bottom rows uncovered, a cell high.
    EXPECT_NEAR(imageCovered, 1.0, 2.0 / c.detail);
    EXPECT_LE(imageCovered, 1.0 + 1e-6);
}

// The frame each vertex carries is the one its triangles' texture coordinates give: the tangent along
// increasing u (east), the bitangent cross(normal, tangent) along decreasing v (north, up the image).
// On grids fine enough that a triangle's map is nearly linear.
TEST(TexturedMeshFrames, AreTheOnesTheTextureCoordinatesGive) {
    for (int32_t detail : {40, 41}) {
        const TestPlanet planet = terrainPlanet(detail);
        const TexturedMesh mesh = texturedMesh(planet.vertices, planet.indices);
        size_t checked = 0, astray = 0;
        for (size_t t = 0; t < mesh.indices.size(); t += 3) {
            const uint32_t i = mesh.indices[t], j = mesh.indices[t + 1], k = mesh.indices[t + 2];
            const glm::vec3 e1 = mesh.vertices[j].position - mesh.vertices[i].position;
            const glm::vec3 e2 = mesh.vertices[k].position - mesh.vertices[i].position;
            const glm::vec2 d1 = mesh.uvs[j] - mesh.uvs[i], d2 = mesh.uvs[k] - mesh.uvs[i];
            const float det = d1.x * d2.y - d2.x * d1.y;
            if (std::fabs(det) < 1e-12f) continue; // a seam triangle of the grid: no area
            const glm::vec3 alongU = (e1 * d2.y - e2 * d1.y) / det;
            const glm::vec3 alongV = (e2 * d1.x - e1 * d2.x) / det;
            for (uint32_t v : {i, j, k}) {
                const TangentFrame frame = vertexFrame(mesh.vertices[v], mesh.uvs[v]);
                ASSERT_NEAR(glm::length(frame.tangent), 1.0f, 1e-5f);
                ASSERT_NEAR(glm::dot(frame.tangent, frame.normal), 0.0f, 1e-5f);
                ++checked;
                // Across the relief the triangles climb and fall: their directions in the sphere's plane.
                const auto level = [&](glm::vec3 d) {
                    return glm::normalize(d - glm::dot(d, frame.normal) * frame.normal);
                };
                if (glm::dot(frame.tangent, level(alongU)) < 0.8f ||
                    glm::dot(frame.bitangent, -level(alongV)) < 0.8f)
                    ++astray;
            }
        }
        EXPECT_GT(checked, mesh.indices.size() / 2);
        EXPECT_LT(double(astray), 0.01 * double(checked)) << "only beside the poles may they part";
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, TexturedMeshLayout,
                         testing::Values(MeshCase{"Detail6", 6, false}, MeshCase{"Detail7", 7, false},
                                         MeshCase{"Detail40", 40, false}, MeshCase{"Detail41", 41, false},
                                         MeshCase{"Detail40Welded", 40, true},
                                         MeshCase{"Detail41Welded", 41, true}),
                         [](const testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

// The PLY's vertices: the texture coordinates and 8-bit colour of each.
struct PlyVertex {
    glm::vec2 st;
    glm::ivec3 colour;
};

std::vector<PlyVertex> texturedPlyVertices(const std::string& path) {
    const std::string bytes = readFile(path);
    const size_t body = bytes.find("end_header\n") + 11;
    const size_t count = std::stoul(bytes.substr(bytes.find("element vertex ") + 15));
    std::vector<PlyVertex> vertices;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = body + 35 * i;
        vertices.push_back({{f32At(bytes, at + 24), f32At(bytes, at + 28)},
                            {uint8_t(bytes[at + 32]), uint8_t(bytes[at + 33]), uint8_t(bytes[at + 34])}});
    }
    return vertices;
}

// The image at fractions (u, v down from the top), bilinear between pixel centres, wrapping east-west.
glm::vec3 bilinearAt(const RgbImage& image, float u, float v) {
    const float x = u * float(image.width) - 0.5f,
                y = std::clamp(v * float(image.height) - 0.5f, 0.0f, float(image.height - 1));
    const int x0 = int(std::floor(x)), y0 = std::min(int(y), int(image.height) - 2);
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int px, int py) {
        const uint32_t wrapped = uint32_t((px % int(image.width) + int(image.width)) % int(image.width));
        return glm::vec3(image.at(wrapped, uint32_t(py)));
    };
    const glm::vec3 top = at(x0, y0) * (1.0f - fx) + at(x0 + 1, y0) * fx;
    const glm::vec3 bottom = at(x0, y0 + 1) * (1.0f - fx) + at(x0 + 1, y0 + 1) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

// Each vertex's texture coordinates find its own colour in the colour map written beside it: the layout
// of the coordinates is the maps' (a shifted, mirrored or flipped one finds other ground).
TEST(TexturedPly, ItsTextureCoordinatesFindEachVertexsColourInItsColourMap) {
    const TestPlanet planet = terrainPlanet(300);
    ScratchDir dir;
    PlanetMesh mesh = planet.mesh();
    mesh.textureWidth = 2048;
    const FileResult written = exportPly(dir / "planet.ply", mesh);
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"planet.ply", "planet_colour.png", "planet_normal.png"}));
    const std::string bytes = readFile(dir / "planet.ply");
    EXPECT_NE(bytes.find("comment TextureFile planet_colour.png\n"), std::string::npos);
    EXPECT_NE(bytes.find("property float s\nproperty float t\n"), std::string::npos);

    const RgbImage map = readRgbPng(dir / "planet_colour.png");
    ASSERT_EQ(map.width, 2048u);
    std::vector<float> differences;
    for (const PlyVertex& v : texturedPlyVertices(dir / "planet.ply")) {
        const glm::vec3 sampled = bilinearAt(map, v.st.x, 1.0f - v.st.y);
        const glm::vec3 difference = glm::abs(sampled - glm::vec3(v.colour));
        differences.push_back(std::max({difference.x, difference.y, difference.z}));
    }
    ASSERT_GT(differences.size(), planet.vertices.size());
    std::nth_element(differences.begin(), differences.begin() + long(differences.size() / 2),
                     differences.end());
    EXPECT_LE(differences[differences.size() / 2], 1.0f) << "in 1/255";
}

// assimp reads the OBJ's material from the .mtl: the colour map as its diffuse texture, the normal map as
// its normals texture, and the texture coordinates, all within the image.
TEST(TexturedObj, AssimpFindsTheMaterialItsTexturesAndTheTextureCoordinates) {
    const TestPlanet planet = terrainPlanet(24);
    ScratchDir dir;
    PlanetMesh mesh = planet.mesh();
    mesh.textureWidth = 256;
    mesh.welded = true;
    const FileResult written = exportObj(dir / "planet.obj", mesh);
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"planet.mtl", "planet.obj", "planet_colour.png",
                                                       "planet_normal.png"}));
    const CommandRun run =
        runCommand("assimp export '" + dir / "planet.obj" + "' '" + dir / "read.json" + "' -fassjson");
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json scene = nlohmann::json::parse(readFile(dir / "read.json"));
    ASSERT_EQ(scene["meshes"].size(), 1u);
    const nlohmann::json& read = scene["meshes"][0];
    ASSERT_EQ(read["texturecoords"].size(), 1u) << "one set of texture coordinates";
    const nlohmann::json& uvs = read["texturecoords"][0];
    EXPECT_EQ(uvs.size(), read["vertices"].size() / 3 * 2);
    for (const nlohmann::json& value : uvs) {
        ASSERT_GE(value.get<double>(), 0.0);
        ASSERT_LE(value.get<double>(), 1.0);
    }
    const nlohmann::json& material = scene["materials"][read["materialindex"].get<size_t>()];
    std::map<int, std::string> textures; // by aiTextureType
    for (const nlohmann::json& property : material["properties"])
        if (property["key"] == "$tex.file") textures[property["semantic"].get<int>()] = property["value"];
    constexpr int kDiffuse = 1, kNormals = 6;
    EXPECT_EQ(textures[kDiffuse], "planet_colour.png");
    EXPECT_EQ(textures[kNormals], "planet_normal.png");
}

// A folder where a member of the group would go: refused with its name, and nothing of the group
// written, the mesh included.
TEST(TexturedMeshFiles, AFolderInTheWayOfAnyMemberWritesNoneOfThem) {
    const TestPlanet planet = terrainPlanet(12);
    PlanetMesh mesh = planet.mesh();
    mesh.textureWidth = 64;
    using Exporter = FileResult (*)(const std::string&, const PlanetMesh&);
    struct Case {
        Exporter exporter;
        const char* file;
        const char* inTheWay;
    };
    for (const Case& c :
         {Case{exportObj, "planet.obj", "planet.mtl"}, Case{exportObj, "planet.obj", "planet_colour.png"},
          Case{exportPly, "planet.ply", "planet_normal.png"}}) {
        ScratchDir dir;
        std::filesystem::create_directory(dir / c.inTheWay);
        const FileResult result = c.exporter(dir / c.file, mesh);
        EXPECT_FALSE(result.ok) << c.inTheWay;
        EXPECT_NE(result.message.find(dir / c.inTheWay), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("directory"), std::string::npos) << result.message;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{c.inTheWay}) << "nothing else, no temporary";
    }
    for (Exporter exporter : {exportGlb, exportObj, exportPly}) {
        ScratchDir dir;
        PlanetMesh narrow = mesh;
        narrow.textureWidth = 70000;
        const FileResult result = exporter(dir / "planet.glb", narrow);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("texture width must be between 2 and 65536"), std::string::npos)
            << result.message;
        EXPECT_TRUE(dir.entries().empty());
    }
}

} // namespace
