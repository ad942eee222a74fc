// Meshes exported with the erosion baked in, read back by an independent reader (assimp).
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "IoTestSupport.h"
#include "io/Export.h"
#include "io/PlanetFiles.h"
#include "planet/EdgeCopies.h"
#include "planet/PlanetModel.h"

using namespace iotest;

namespace {

using Exporter = FileResult (*)(const std::string&, const PlanetMesh&);

struct MeshFormat {
    const char* name;
    const char* file;
    // Each exporter is called straight through this pointer, so the file's extension plays no part
    // in choosing the writer.
    Exporter exporter;
    // assimp's OBJ importer gives every face corner a vertex of its own; the others keep the shared ones.
    bool verticesPerCorner;
};

// The planet is built once and shared by the whole suite, so tests must leave it as it is; one
// that needs other settings takes a copy, as ScalesThePlanetByItsRadius does. GoogleTest makes a
// new fixture object for each test, so every test still writes into a scratch folder of its own.
class MeshExport : public testing::TestWithParam<MeshFormat> {
protected:
    static void SetUpTestSuite() { planet = new TestPlanet(terrainPlanet(24)); }
    static void TearDownTestSuite() { delete planet; }
    static TestPlanet* planet;
    ScratchDir dir;
};
// Null until SetUpTestSuite runs, so nothing may read the planet at static initialization, such as
// from the parameter lists below.
TestPlanet* MeshExport::planet = nullptr;

// Completeness is judged by the counts and place by the bounding box: a dropped triangle changes
// the first, a wrong scale or swapped axes the second.
TEST_P(MeshExport, AssimpReadsBackEveryVertexAndTriangleAtTheirPlaces) {
    const MeshFormat& format = GetParam();
    const std::string path = dir / format.file;
    const FileResult result = format.exporter(path, planet->mesh());
    // Fatal, because without a file the reader's numbers below would only add noise.
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;

    const AssimpInfo info = assimpInfo(path);
    ASSERT_TRUE(info.imported) << info.output;
    const long triangles = long(planet->indices.size() / 3); // grid and seam triangles, all of them
    EXPECT_EQ(info.meshes, 1);
    EXPECT_EQ(info.faces, triangles);
    // With T triangles an importer that splits corners reports 3T vertices, while the others
    // report the planet's own vertex count, edge copies included.
    EXPECT_EQ(info.vertices, format.verticesPerCorner ? 3 * triangles : long(planet->vertices.size()));

    // The box starts from a real vertex, not from zero, so that it holds written positions and
    // nothing else.
    glm::vec3 lo = planet->vertices[0].position, hi = lo;
    for (const Vertex& v : planet->vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    for (int i = 0; i < 3; ++i) {
        // Near rather than equal, since OBJ carries coordinates as decimal text.
        EXPECT_NEAR(info.minimum[i], lo[i], 1e-5f) << "axis " << i;
        EXPECT_NEAR(info.maximum[i], hi[i], 1e-5f) << "axis " << i;
    }
}

// The planet is written at the size it is shown: every position scaled by Planet Radius.
TEST_P(MeshExport, ScalesThePlanetByItsRadius) {
    const MeshFormat& format = GetParam();
    // mesh() hands out views of the planet it is called on, so this copy has to live until the
    // export is done.
    TestPlanet wide = *planet;
    wide.settings.planetRadius = 2.5f;
    const std::string path = dir / format.file;
    ASSERT_TRUE(format.exporter(path, wide.mesh()).ok);
    const AssimpInfo info = assimpInfo(path);
    ASSERT_TRUE(info.imported) << info.output;
    // The expected box comes from the unscaled planet: a vertex at 0.8 on an axis has to read back
    // at 2.0.
    glm::vec3 lo = planet->vertices[0].position, hi = lo;
    for (const Vertex& v : planet->vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(info.minimum[i], 2.5f * lo[i], 1e-5f) << "axis " << i;
        EXPECT_NEAR(info.maximum[i], 2.5f * hi[i], 1e-5f) << "axis " << i;
    }
}

// The last argument turns each row's name into the test's suffix, which is why the names are
// unique and hold letters and digits alone.
INSTANTIATE_TEST_SUITE_P(Formats, MeshExport,
                         testing::Values(MeshFormat{"Glb", "planet.glb", exportGlb, false},
                                         MeshFormat{"Obj", "planet.obj", exportObj, true},
                                         MeshFormat{"Ply", "planet.ply", exportPly, false}),
                         [](const testing::TestParamInfo<MeshFormat>& info) { return info.param.name; });

// The parts of the GLB layout that viewers are strict about and assimp forgives.
TEST(GlbExport, ChunksAreAlignedAndAccessorsDescribeTheBinaryData) {
    TestPlanet planet = terrainPlanet(8);
    ScratchDir dir;
    ASSERT_TRUE(exportGlb(dir / "p.glb", planet.mesh()).ok);
    const std::string bytes = readFile(dir / "p.glb");

    // A GLB has a 12-byte header and an 8-byte head for each chunk, so 28 bytes is the least that
    // holds both chunks. The check is fatal because the reads after it use fixed offsets.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(bytes.substr(0, 4), "glTF");
    EXPECT_EQ(u32At(bytes, 4), 2u);
    EXPECT_EQ(u32At(bytes, 8), bytes.size());
    // The first chunk's head is its length at 12 and its type at 16, with the JSON itself from 20.
    // The format wants chunks to end on 4-byte boundaries, so padding counts in this length.
    const uint32_t jsonLength = u32At(bytes, 12);
    EXPECT_EQ(jsonLength % 4, 0u);
    EXPECT_EQ(bytes.substr(16, 4), "JSON");
    const auto gltf = nlohmann::json::parse(bytes.substr(20, jsonLength));
    // Where the binary chunk's head starts: a JSON chunk of 1000 bytes puts it at 1020 and its
    // data at 1028.
    const size_t bin = 20 + jsonLength;
    // The length is given because a string built from the bare literal would stop at the zero byte
    // and hold three characters.
    EXPECT_EQ(bytes.substr(bin + 4, 4), std::string("BIN\0", 4));
    const uint32_t binLength = u32At(bytes, bin);
    EXPECT_EQ(binLength % 4, 0u);
    // The binary chunk has to end exactly where the file does, so neither a cut file nor trailing
    // bytes pass.
    EXPECT_EQ(bin + 8 + binLength, bytes.size());
    EXPECT_EQ(gltf["buffers"][0]["byteLength"], binLength);
    EXPECT_EQ(gltf["asset"]["version"], "2.0");

    const auto& primitive = gltf["meshes"][0]["primitives"][0];
    // glTF reaches data by index: the primitive names an accessor, and the accessor names a buffer
    // view.
    const auto& position = gltf["accessors"][primitive["attributes"]["POSITION"].get<int>()];
    EXPECT_EQ(position["count"], planet.vertices.size());
    for (int axis = 0; axis < 3; ++axis) {
        float lo = planet.vertices[0].position[axis], hi = lo;
        for (const Vertex& v : planet.vertices) {
            lo = std::min(lo, v.position[axis]);
            hi = std::max(hi, v.position[axis]);
        }
        // Compared as floats without a tolerance, so the decimal text in the JSON must carry
        // enough digits to give back the same float.
        EXPECT_EQ(position["min"][axis].get<float>(), lo) << "min must be exact, axis " << axis;
        EXPECT_EQ(position["max"][axis].get<float>(), hi) << "max must be exact, axis " << axis;
    }

    // Vertex colours are linear and within [0, 1]; normals are unit length.
    auto attribute = [&](const char* name, size_t vertex, int component) {
        // Follows the attribute to its place in the file, taking its data to start at the view's
        // first byte with three packed floats a vertex. Component 1 of vertex 2 is thus 2 * 12 + 4
        // = 28 bytes into the view.
        const auto& accessor = gltf["accessors"][primitive["attributes"][name].get<int>()];
        const auto& view = gltf["bufferViews"][accessor["bufferView"].get<int>()];
        return f32At(bytes, bin + 8 + view["byteOffset"].get<size_t>() + vertex * 12 + size_t(component) * 4);
    };
    for (size_t v = 0; v < planet.vertices.size(); ++v) {
        glm::vec3 normal, colour;
        for (int c = 0; c < 3; ++c) {
            normal[c] = attribute("NORMAL", v, c);
            colour[c] = attribute("COLOR_0", v, c);
        }
        // Fatal, so that a wrong offset stops at the first bad vertex instead of reporting each
        // one.
        ASSERT_NEAR(glm::length(normal), 1.0f, 1e-5f) << "vertex " << v;
        // Written as comparisons that must hold, so a NaN fails as well.
        ASSERT_TRUE(colour.r >= 0.0f && colour.r <= 1.0f && colour.g >= 0.0f && colour.g <= 1.0f &&
                    colour.b >= 0.0f && colour.b <= 1.0f)
            << "vertex " << v;
    }
}

// Each case breaks one thing in an otherwise whole mesh, so the message shows which check refused
// it. All the writers must give the same answer.
TEST(MeshExportErrors, AMeshThatIsNotAWholePlanetIsRefusedAndNothingIsWritten) {
    TestPlanet planet = terrainPlanet(4);
    ScratchDir dir;
    PlanetMesh empty = planet.mesh();
    empty.vertices = {};
    PlanetMesh wrongDetail = planet.mesh();
    // The vertices are still those of detail 4, so the detail and the vertex count disagree.
    wrongDetail.meshDetail = 5;
    // The mesh only views its index list, so this changed copy must outlive badIndex and the array
    // of cases.
    std::vector<uint32_t> outOfRange = planet.indices;
    // The vertex count is the first index out of range: 96 vertices are numbered 0 to 95.
    outOfRange[7] = uint32_t(planet.vertices.size());
    PlanetMesh badIndex = planet.mesh();
    badIndex.indices = outOfRange;
    PlanetMesh fewTriangles = planet.mesh();
    // A whole triangle is taken off, so the list still divides by three and only its length is
    // wrong.
    fewTriangles.indices = fewTriangles.indices.first(fewTriangles.indices.size() - 3);

    const std::pair<PlanetMesh, const char*> cases[] = {{empty, "no planet"},
                                                        {wrongDetail, "Mesh Detail 5"},
                                                        {badIndex, "vertex 96"},
                                                        {fewTriangles, "not the planet grid's"}};
    for (const auto& [mesh, problem] : cases)
        for (Exporter exporter : {exportGlb, exportObj, exportPly, exportStl}) {
            const FileResult result = exporter(dir / "out", mesh);
            EXPECT_FALSE(result.ok);
            EXPECT_NE(result.message.find(problem), std::string::npos) << result.message;
        }
    // Temporaries would show here too, so a refusal has to leave nothing at all behind.
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace

// The copies of an edge or corner point are one point of the surface in the file too: an eroded planet
// written as (unwelded) PLY and read back byte by byte gives every copy the same position and normal.
TEST(MeshExportEdgeCopies, AnErodedPlanetsCopiesReadBackAsOnePoint) {
    PlanetModel planet(ComputePath::Fast);
    planet.settings.meshDetail = 30;
    planet.settings.maxErosionDroplets = 20000;
    planet.generate();
    // Runs the erosion to its end: the loop stops when a batch reports that there is no more to
    // do.
    while (planet.simulateBatch()) {
    }
    // After the last batch, so that the normals belong to the surface that is written.
    planet.computeNormals();
    ScratchDir dir;
    const std::string path = dir / "eroded.ply";
    ASSERT_TRUE(writeMesh(exportSourceOf(planet), path).ok);

    const std::string file = readFile(path);
    // The binary records begin right after the header's last line, whose newline belongs to the
    // header.
    const size_t body = file.find("end_header\n") + std::string("end_header\n").size();
    constexpr size_t kRecord = 6 * sizeof(float) + 3; // position, normal, colour
    // The first 24 of a record's 27 bytes, which leaves the colour out of the comparison.
    constexpr size_t kCompared = 6 * sizeof(float);
    // At least, not exactly, because the triangles follow the vertices. Without it a short file
    // would make compare throw.
    ASSERT_GE(file.size(), body + planet.vertices.size() * kRecord);
    int edgePoints = 0;
    forEachBorderVertex(planet.settings.meshDetail, [&](int32_t v) {
        // Each copy is held against the first one; since the bytes must be equal, that makes all
        // copies equal to each other.
        const PointCopies copies = copiesOfPoint(v, planet.settings.meshDetail);
        for (int32_t c = 1; c < copies.count; ++c)
            EXPECT_EQ(file.compare(body + size_t(copies.vertices[c]) * kRecord, kCompared, file,
                                   body + size_t(copies.vertices[0]) * kRecord, kCompared),
                      0)
                << "vertex " << copies.vertices[c] << " differs from its copy " << copies.vertices[0];
        ++edgePoints;
    });
    // Without this the test would pass if no border vertex were visited.
    EXPECT_GT(edgePoints, 0);
}

namespace {

// The triangles of a binary PLY as Geodrome writes it, and each vertex's position as its 12 bytes.
struct PlyTriangles {
    // Kept as raw bytes so that == means identical in the file: 0.0 and -0.0 count as different
    // here, though they are equal as floats.
    std::vector<std::string> positions;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// Splits the file by record size, taking the counts from the header. It knows one layout only and
// is no general PLY reader.
PlyTriangles readPlyTriangles(const std::string& path) {
    const std::string file = readFile(path);
    const size_t body = file.find("end_header\n") + std::string("end_header\n").size();
    auto countOf = [&](const std::string& element) {
        const size_t at = file.find("element " + element + " ");
        // The number starts after "element ", the name and a space, 15 characters on for "vertex".
        // An element that is missing gives npos, which is not below body, so its count is 0; so
        // does a match in the binary data.
        return at < body ? size_t(std::stoul(file.substr(at + element.size() + 9))) : 0;
    };
    // A face is a count byte and three 32-bit indices, 13 bytes, so the indices lie at 1, 5 and 9.
    constexpr size_t kVertexRecord = 6 * sizeof(float) + 3, kFaceRecord = 1 + 3 * sizeof(uint32_t);
    PlyTriangles ply;
    const size_t faces = body + countOf("vertex") * kVertexRecord;
    for (size_t at = body; at < faces; at += kVertexRecord) ply.positions.push_back(file.substr(at, 12));
    for (size_t at = faces; at + kFaceRecord <= file.size(); at += kFaceRecord)
        ply.triangles.push_back({u32At(file, at + 1), u32At(file, at + 5), u32At(file, at + 9)});
    // Whole records up to the end of the file must match the header's count, which catches a cut
    // or overlong list. It can't be an ASSERT, as those need a function that returns void.
    EXPECT_EQ(ply.triangles.size(), countOf("face"));
    return ply;
}

struct UnweldedCase {
    const char* name;
    int32_t detail;
    int32_t droplets;
};

class UnweldedPly : public testing::TestWithParam<UnweldedCase> {};

} // namespace

// What mesh tools read of the unwelded file: every triangle has three distinct vertices and comes once
// (in any order or winding), and each seam triangle has two corners written at one position, byte for
// byte, so it has no area and faces neither in nor out.
TEST_P(UnweldedPly, TrianglesAreWholeOnceEachAndSeamsHaveNoArea) {
    const UnweldedCase& c = GetParam();
    PlanetModel planet(ComputePath::Fast);
    planet.settings.meshDetail = c.detail;
    planet.settings.maxErosionDroplets = c.droplets;
    planet.generate();
    while (planet.simulateBatch()) {
    }
    planet.computeNormals();
    ScratchDir dir;
    const std::string path = dir / "planet.ply";
    ASSERT_TRUE(writeMesh(exportSourceOf(planet), path).ok);

    const PlyTriangles ply = readPlyTriangles(path);
    // The split into grid and seam triangles below goes by position in the list, so the length has
    // to be right first.
    ASSERT_EQ(int64_t(ply.triangles.size()) * 3, totalIndexCount(c.detail));
    std::set<std::array<uint32_t, 3>> seen;
    for (size_t t = 0; t < ply.triangles.size(); ++t) {
        std::array<uint32_t, 3> v = ply.triangles[t];
        // Checked before the indices are used to look up positions.
        for (uint32_t index : v) ASSERT_LT(index, ply.positions.size()) << "triangle " << t;
        EXPECT_TRUE(v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) << "triangle " << t << " repeats a vertex";
        // Grid triangles come first in the list and seam triangles after them; t * 3 is where
        // triangle t's indices start.
        if (int64_t(t) * 3 >= gridIndexCount(c.detail)) {
            const auto& p = ply.positions;
            EXPECT_TRUE(p[v[0]] == p[v[1]] || p[v[1]] == p[v[2]] || p[v[0]] == p[v[2]])
                << "seam triangle " << t << " has area";
        }
        // Sorting drops order and winding: (7, 2, 5) and (5, 7, 2) both become (2, 5, 7), and the
        // second insert fails.
        std::sort(v.begin(), v.end());
        EXPECT_TRUE(seen.insert(v).second) << "triangle " << t << " repeats an earlier one";
    }
}

// The small details are uneroded; the last case has erosion move the surface before the copies are
// compared.
INSTANTIATE_TEST_SUITE_P(Details, UnweldedPly,
                         testing::Values(UnweldedCase{"Detail2", 2, 0}, UnweldedCase{"Detail3", 3, 0},
                                         UnweldedCase{"Detail5", 5, 0}, UnweldedCase{"Detail20", 20, 0},
                                         UnweldedCase{"Detail30Eroded", 30, 20000}),
                         [](const testing::TestParamInfo<UnweldedCase>& info) { return info.param.name; });
