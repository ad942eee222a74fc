// The welded mesh, judged from the files written: binary PLY and STL read back byte by byte must hold one
// closed, consistently and outward oriented surface (every edge in two triangles, once each way; V - E + F
// = 2) with one vertex for each point of the grid; assimp must read every welded format back.
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "MeshFiles.h"
#include "io/Export.h"
#include "io/PlanetFiles.h"
#include "io/WeldedMesh.h"
#include "planet/EdgeCopies.h"
#include "planet/Normals.h"
#include "planet/PlanetModel.h"

using namespace iotest;

namespace {

glm::vec3 areaNormal(const ReadMesh& mesh, size_t t) {
    const glm::vec3 a = mesh.positions[mesh.triangles[t]];
    return glm::cross(mesh.positions[mesh.triangles[t + 1]] - a, mesh.positions[mesh.triangles[t + 2]] - a);
}

// "" when the triangles make one closed surface, oriented the same way throughout and outward, with the
// Euler characteristic of a sphere; else the first fault found.
std::string closedSurfaceProblem(const ReadMesh& mesh) {
    std::map<std::pair<uint32_t, uint32_t>, int> directedEdges;
    std::vector<bool> used(mesh.positions.size(), false);
    double volume = 0.0;
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const uint32_t* corner = &mesh.triangles[t];
        for (size_t k = 0; k < 3; ++k) {
            if (corner[k] >= mesh.positions.size())
                return "triangle " + std::to_string(t / 3) + " is out of range";
            used[corner[k]] = true;
            ++directedEdges[{corner[k], corner[(k + 1) % 3]}];
        }
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[2] == corner[0])
            return "triangle " + std::to_string(t / 3) + " repeats a vertex";
        const glm::vec3 normal = areaNormal(mesh, t);
        if (!(glm::length(normal) > 0.0f)) return "triangle " + std::to_string(t / 3) + " has no area";
        volume += double(glm::dot(mesh.positions[corner[0]], normal)) / 6.0;
    }
    for (const auto& [edge, count] : directedEdges) {
        if (count != 1)
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " runs the same way in " + std::to_string(count) + " triangles";
        if (directedEdges.count({edge.second, edge.first}) != 1)
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " has no triangle on its other side";
    }
    if (std::find(used.begin(), used.end(), false) != used.end()) return "a vertex belongs to no triangle";
    const long v = long(mesh.positions.size()), e = long(directedEdges.size() / 2),
               f = long(mesh.triangles.size() / 3);
    if (v - e + f != 2) return "V - E + F = " + std::to_string(v - e + f);
    if (!(volume > 0.0)) return "the triangles face inward";
    return {};
}

// Points of the grid: positions bit for bit, which the copies of a point share and no two points do.
size_t distinctPositions(const std::vector<Vertex>& vertices) {
    std::map<std::tuple<float, float, float>, int> points;
    for (const Vertex& v : vertices) points[{v.position.x, v.position.y, v.position.z}];
    return points.size();
}

struct PlanetCase {
    const char* name;
    int32_t detail;
    int32_t droplets; // 0: uneroded
};

// PlanetModels built once and kept for the whole run: the eroded ones take a moment.
PlanetModel& planetFor(const PlanetCase& c) {
    static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<PlanetModel>> planets;
    std::unique_ptr<PlanetModel>& planet = planets[{c.detail, c.droplets}];
    if (!planet) {
        planet = std::make_unique<PlanetModel>(ComputePath::Fast);
        planet->settings.meshDetail = c.detail;
        planet->settings.maxErosionDroplets = c.droplets;
        planet->generate();
        while (planet->simulateBatch()) {
        }
        planet->computeNormals();
    }
    return *planet;
}

class WeldedFile : public testing::TestWithParam<PlanetCase> {
protected:
    ScratchDir dir;
};

TEST_P(WeldedFile, PlyIsOneClosedOutwardSurfaceWithAVertexForEachPointAndItsNormals) {
    const PlanetModel& planet = planetFor(GetParam());
    const int64_t n = planet.settings.meshDetail;
    const std::string path = dir / "welded.ply";
    const FileResult result = writeMesh(exportSourceOf(planet), path, true);
    ASSERT_TRUE(result.ok) << result.message;
    const ReadMesh mesh = readPly(path);
    ASSERT_EQ(mesh.problem, "");

    EXPECT_EQ(closedSurfaceProblem(mesh), "");
    EXPECT_EQ(int64_t(mesh.positions.size()), 6 * (n - 2) * (n - 2) + 12 * (n - 2) + 8);
    EXPECT_EQ(mesh.positions.size(), distinctPositions(planet.vertices)) << "every copy of a point merged";
    EXPECT_NE(result.message.find(std::to_string(mesh.positions.size()) + " vertices, " +
                                  std::to_string(mesh.triangles.size() / 3) + " triangles (welded)"),
              std::string::npos)
        << result.message;

    // Each normal is the unit sum of the area-weighted normals of the triangles around its vertex.
    std::vector<glm::vec3> sums(mesh.positions.size(), glm::vec3(0.0f));
    for (size_t t = 0; t < mesh.triangles.size(); t += 3)
        for (size_t k = 0; k < 3; ++k) sums[mesh.triangles[t + k]] += areaNormal(mesh, t);
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        ASSERT_NEAR(glm::length(mesh.normals[v]), 1.0f, 1e-6f) << "vertex " << v;
        ASSERT_GT(glm::dot(mesh.normals[v], glm::normalize(sums[v])), 1.0f - 1e-5f) << "vertex " << v;
    }
}

TEST_P(WeldedFile, StlIsTheSameClosedSurfaceWithEachFacetsUnitNormal) {
    const PlanetModel& planet = planetFor(GetParam());
    const std::string path = dir / "planet.stl";
    const FileResult result = writeMesh(exportSourceOf(planet), path);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(result.message.find("(welded)"), std::string::npos) << result.message;
    const ReadMesh mesh = readStl(path);
    ASSERT_EQ(mesh.problem, "");

    EXPECT_EQ(closedSurfaceProblem(mesh), "");
    EXPECT_EQ(mesh.positions.size(), distinctPositions(planet.vertices));
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const glm::vec3 facet = mesh.normals[t / 3];
        ASSERT_NEAR(glm::length(facet), 1.0f, 1e-6f) << "facet " << t / 3;
        ASSERT_GT(glm::dot(facet, glm::normalize(areaNormal(mesh, t))), 1.0f - 1e-5f) << "facet " << t / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(Planets, WeldedFile,
                         testing::Values(PlanetCase{"Detail2", 2, 0}, PlanetCase{"Detail3", 3, 0},
                                         PlanetCase{"Detail5", 5, 0}, PlanetCase{"Detail20", 20, 0},
                                         PlanetCase{"Detail20Eroded", 20, 20000},
                                         PlanetCase{"Detail31Eroded", 31, 40000}),
                         [](const testing::TestParamInfo<PlanetCase>& info) { return info.param.name; });

// Positions are the mean of a point's copies, should anything have moved them apart; the normals follow
// the welded positions.
TEST(WeldSeams, APointsCopiesThatDisagreeMeetAtTheirMean) {
    TestPlanet planet = terrainPlanet(6);
    const int32_t n = planet.settings.meshDetail;
    const PointCopies corner = copiesOfPoint(vertexAt(n, {0, 0, 0}), n);
    const PointCopies edge = copiesOfPoint(vertexAt(n, {2, 0, 0}), n);
    ASSERT_EQ(corner.count, 3);
    ASSERT_EQ(edge.count, 2);
    const glm::vec3 cornerAt = planet.vertices[size_t(corner.vertices[0])].position;
    const glm::vec3 edgeAt = planet.vertices[size_t(edge.vertices[0])].position;
    planet.vertices[size_t(corner.vertices[1])].position = cornerAt * 1.03f;
    planet.vertices[size_t(corner.vertices[2])].position = cornerAt * 1.06f;
    planet.vertices[size_t(edge.vertices[1])].position = edgeAt * 0.98f;

    const WeldedMesh welded = weldSeams(planet.mesh());
    ASSERT_EQ(int64_t(welded.vertices.size()), weldedVertexCount(n));
    auto weldedAt = [&](glm::vec3 expected) {
        for (const Vertex& v : welded.vertices)
            if (glm::length(v.position - expected) < 1e-6f) return true;
        return false;
    };
    EXPECT_TRUE(weldedAt(cornerAt * 1.03f)) << "the corner's three copies averaged";
    EXPECT_TRUE(weldedAt(edgeAt * 0.99f)) << "the edge point's two copies averaged";
    EXPECT_FALSE(weldedAt(cornerAt));
    EXPECT_FALSE(weldedAt(edgeAt));

    ReadMesh read{{}, {}, welded.indices, ""};
    for (const Vertex& v : welded.vertices) read.positions.push_back(v.position);
    EXPECT_EQ(closedSurfaceProblem(read), "");
}

// Welded from the grid a vertex at a time, the surface is the one made the long way round: a vertex for
// each canonical copy in vertex order, each grid triangle's corners at their canonical copies' vertices,
// and each normal the welded triangles' area-weighted normals added up in the list's order (bit for bit,
// with copies moved apart so that the mean positions count).
TEST(WeldSeams, IsTheSurfaceMadeFromTheWholeTriangleList) {
    TestPlanet planet = terrainPlanet(7);
    const int32_t n = planet.settings.meshDetail;
    for (GridPlace moved : {GridPlace{0, 0, 0}, GridPlace{3, 6, 2}, GridPlace{6, 4, 5}})
        planet.vertices[size_t(vertexAt(n, moved))].position *= 1.02f;
    const WeldedMesh welded = weldSeams(planet.mesh());
    ASSERT_EQ(int64_t(welded.vertices.size()), weldedVertexCount(n));

    int32_t previous = -1;
    for (const Vertex& v : welded.vertices) {
        const int32_t at = vertexAt(n, {v.column, v.row, v.face});
        EXPECT_EQ(canonicalCopy(at, n), at) << "welded vertex " << v.index;
        EXPECT_GT(at, previous) << "welded vertex " << v.index;
        previous = at;
    }
    ASSERT_EQ(int64_t(welded.indices.size()), gridIndexCount(n));
    for (size_t i = 0; i < welded.indices.size(); ++i) {
        const Vertex& w = welded.vertices[welded.indices[i]];
        EXPECT_EQ(vertexAt(n, {w.column, w.row, w.face}), canonicalCopy(int32_t(planet.indices[i]), n)) << i;
    }

    std::vector<Vertex> summed = welded.vertices;
    for (Vertex& v : summed) v.normal = glm::vec3(0.0f);
    addTriangleNormals(summed, welded.indices);
    for (size_t k = 0; k < summed.size(); ++k) {
        const glm::vec3 sum = summed[k].normal;
        const glm::vec3 unit =
            glm::length(sum) > 0.0f ? sum / glm::length(sum) : glm::normalize(summed[k].position);
        EXPECT_EQ(std::memcmp(&unit, &welded.vertices[k].normal, sizeof unit), 0) << "welded vertex " << k;
    }
}

// Where the copies agree, as they do on every planet the program makes, welding keeps each point's
// position bit for bit and gives the normal the grid's own computation gives it.
TEST(WeldSeams, KeepsThePointsAndTheirNormals) {
    const TestPlanet planet = terrainPlanet(12);
    const WeldedMesh welded = weldSeams(planet.mesh());
    std::map<std::tuple<float, float, float>, glm::vec3> gridNormal;
    for (const Vertex& v : planet.vertices) gridNormal[{v.position.x, v.position.y, v.position.z}] = v.normal;
    ASSERT_EQ(welded.vertices.size(), gridNormal.size());
    for (const Vertex& v : welded.vertices) {
        const auto found = gridNormal.find({v.position.x, v.position.y, v.position.z});
        ASSERT_NE(found, gridNormal.end()) << "welded vertex " << v.index << " is no point of the grid";
        EXPECT_GT(glm::dot(v.normal, found->second), 1.0f - 1e-5f) << "welded vertex " << v.index;
    }
}

struct AssimpCase {
    const char* name;
    const char* file;
    bool weld;
    // assimp's OBJ and STL importers give every face corner a vertex of its own.
    bool verticesPerCorner;
};

class WeldedAssimp : public testing::TestWithParam<AssimpCase> {};

TEST_P(WeldedAssimp, ReadsBackTheVerticesAndTrianglesWritten) {
    const AssimpCase& c = GetParam();
    const PlanetModel& planet = planetFor({"", 20, 20000});
    const int32_t n = planet.settings.meshDetail;
    ScratchDir dir;
    const std::string path = dir / c.file;
    ASSERT_TRUE(writeMesh(exportSourceOf(planet), path, c.weld).ok);
    const bool welded = c.weld || std::string(c.file).ends_with(".stl");
    const long vertices = long(welded ? weldedVertexCount(n) : int64_t(planet.vertices.size()));
    const long triangles = welded ? 2 * vertices - 4 : long(planet.indices.size() / 3);

    const AssimpInfo info = assimpInfo(path);
    ASSERT_TRUE(info.imported) << info.output;
    EXPECT_EQ(info.meshes, 1);
    EXPECT_EQ(info.faces, triangles);
    EXPECT_EQ(info.vertices, c.verticesPerCorner ? 3 * triangles : vertices);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WeldedAssimp,
    testing::Values(AssimpCase{"Glb", "p.glb", false, false}, AssimpCase{"GlbWelded", "p.glb", true, false},
                    AssimpCase{"Obj", "p.obj", false, true}, AssimpCase{"ObjWelded", "p.obj", true, true},
                    AssimpCase{"Ply", "p.ply", false, false}, AssimpCase{"PlyWelded", "p.ply", true, false},
                    AssimpCase{"Stl", "p.stl", false, true}),
    [](const testing::TestParamInfo<AssimpCase>& info) { return info.param.name; });

} // namespace
