// The mesh files' size and up axis (MeshPlacement.h), judged from the files read back: every format at
// its own units or at a print size, with the pole along y or z, must be the size asked for, have the pole
// along the axis asked for, and keep its normals and windings facing outward.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "MeshFiles.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/NumberText.h"
#include "support/SameBytes.h"

using namespace iotest;

namespace {

using Exporter = FileResult (*)(const std::string&, const PlanetMesh&);
using Reader = ReadMesh (*)(const std::string&);

struct Format {
    const char* name;
    const char* file;
    Exporter exporter;
    Reader reader;
    bool facetNormals; // STL: a normal a triangle rather than a vertex
};

const Format kFormats[] = {{"Glb", "p.glb", exportGlb, readGlb, false},
                           {"Obj", "p.obj", exportObj, readObj, false},
                           {"Ply", "p.ply", exportPly, readPly, false},
                           {"Stl", "p.stl", exportStl, readStl, true}};

struct PlacementCase {
    Format format;
    MeshLayout layout;
    std::string name;
    int32_t textureWidth = 0; // above 0: textured, its vertices cut at the seam and the poles
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

// Every format at every layout it writes (GLB is y-up only: glbUpProblem), and the textured meshes too,
// which write vertices of their own (STL is never textured).
std::vector<PlacementCase> placementCases() {
    std::vector<PlacementCase> cases;
    for (const Format& format : kFormats)
        for (float size : {0.0f, 50.0f, 7.5f})
            for (UpAxis up : {UpAxis::Y, UpAxis::Z}) {
                if (format.exporter == exportGlb && up == UpAxis::Z) continue;
                std::string sized = size > 0.0f ? "Print" + shortestText(size) + "mm" : "OwnUnits";
                std::replace(sized.begin(), sized.end(), '.', '_');
                const std::string name = std::string(format.name) + sized + "Up" + upAxisName(up);
                cases.push_back({format, {size, up}, name});
                if (!format.facetNormals) cases.push_back({format, {size, up}, name + "Textured", 64});
            }
    return cases;
}

// A planet whose north pole (+y) stands out: a cap 0.4 high there makes the pole's axis the widest
// extent, 2.4 where the others are 2, so the file shows where the pole went.
const TestPlanet& cappedPlanet() {
    static const TestPlanet planet = [] {
        TestPlanet p;
        p.settings.planetRadius = 2.5f;
        p.build(24);
        p.shape([](glm::vec3 d) { return 1.0f + 0.4f * std::pow(std::max(d.y, 0.0f), 6.0f); });
        return p;
    }();
    return planet;
}

struct Bounds {
    glm::vec3 lo, hi;
};
Bounds boundsOf(const std::vector<glm::vec3>& points) {
    Bounds b{points[0], points[0]};
    for (const glm::vec3& p : points) {
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return b;
}

class MeshPlacementFile : public testing::TestWithParam<PlacementCase> {
protected:
    ScratchDir dir;
};

TEST_P(MeshPlacementFile, IsTheSizeAskedWithThePoleAlongTheAxisAskedAndFacesOutward) {
    const PlacementCase& c = GetParam();
    PlanetMesh mesh = cappedPlanet().mesh();
    mesh.layout = c.layout;
    mesh.textureWidth = c.textureWidth;
    const std::string path = dir / c.format.file;
    const FileResult written = c.format.exporter(path, mesh);
    ASSERT_TRUE(written.ok) << written.message;
    const ReadMesh read = c.format.reader(path);
    ASSERT_EQ(read.problem, "");
    ASSERT_FALSE(read.positions.empty());

    // The size, said in the message and in the file's header (a GLB has none).
    const std::string saidSize = shortestText(c.layout.printSize) + " mm at its widest";
    const bool sized = c.layout.printSize > 0.0f, isGlb = c.format.exporter == exportGlb;
    EXPECT_EQ(written.message.find(saidSize) != std::string::npos, sized) << written.message;
    EXPECT_EQ(readFile(path).find(saidSize) != std::string::npos, sized && !isGlb) << "in the file's header";

    // The size: the largest extent is the print size, or Planet Radius times the planet's own.
    const Bounds file = boundsOf(read.positions);
    const glm::vec3 extent = file.hi - file.lo;
    const float largest = std::max({extent.x, extent.y, extent.z});
    if (sized) {
        // In the file's units: millimetres, as slicers read them, and metres in a GLB, by glTF's rule.
        const float size = isGlb ? c.layout.printSize / 1000.0f : c.layout.printSize;
        EXPECT_NEAR(largest, size, size * 1e-5f);
    } else {
        std::vector<glm::vec3> grid;
        for (const Vertex& v : cappedPlanet().vertices) grid.push_back(v.position);
        const Bounds own = boundsOf(grid);
        EXPECT_NEAR(largest, 2.5f * (own.hi.y - own.lo.y), 1e-5f);
    }

    // The pole: the capped end, along the axis asked for and on its positive side.
    const int up = c.layout.up == UpAxis::Z ? 2 : 1;
    EXPECT_EQ(largest, extent[up]) << "the widest extent is not along axis " << up;
    EXPECT_GT(file.hi[up], -file.lo[up] * 1.15f) << "the cap is not at the + end of axis " << up;

    // Windings: the signed volume is positive and about that of the sphere under the cap.
    double volume = 0.0;
    size_t facing = 0, radial = 0;
    for (size_t t = 0; t + 2 < read.triangles.size(); t += 3) {
        const glm::vec3 a = read.positions[read.triangles[t]], b = read.positions[read.triangles[t + 1]],
                        d = read.positions[read.triangles[t + 2]];
        const glm::vec3 area = glm::cross(b - a, d - a);
        volume += double(glm::dot(a, area)) / 6.0;
        if (c.format.facetNormals) {
            const glm::vec3 n = read.normals[t / 3];
            const float length = glm::length(area);
            // Seam triangles of no area have no direction to agree with.
            if (length == 0.0f || glm::dot(n, area) > 0.99f * length) ++facing;
            if (glm::dot(n, glm::normalize(a + b + d)) > 0.5f) ++radial;
        }
    }
    const double sphere = 4.0 / 3.0 * M_PI * std::pow(largest / 2.4, 3.0);
    EXPECT_GT(volume, sphere) << "the triangles face inward, or the mesh is not the planet";
    EXPECT_LT(volume, sphere * 1.2);

    // Normals: unit length and near the outward radial direction, turned with the positions.
    if (!c.format.facetNormals) {
        ASSERT_EQ(read.normals.size(), read.positions.size());
        for (size_t v = 0; v < read.normals.size(); ++v) {
            EXPECT_NEAR(glm::length(read.normals[v]), 1.0f, 1e-5f);
            if (glm::dot(read.normals[v], glm::normalize(read.positions[v])) > 0.5f) ++radial;
        }
        EXPECT_GE(radial, read.normals.size() * 99 / 100);
    } else {
        EXPECT_EQ(facing, read.triangles.size() / 3) << "a facet normal disagrees with its winding";
        EXPECT_GE(radial, read.triangles.size() / 3 * 99 / 100);
    }
}

INSTANTIATE_TEST_SUITE_P(FormatsAndLayouts, MeshPlacementFile, testing::ValuesIn(placementCases()),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// Without a print size or an up axis, a file holds the positions exactly as they always were: Planet Radius
// times the planet's own, and the unit normals as they are (STL keeps no vertex list; its facets are
// checked above and its bytes in the batch comparison of the README).
TEST(MeshPlacementDefault, WritesThePositionsAndNormalsAsTheyWere) {
    const TestPlanet& planet = cappedPlanet();
    ScratchDir dir;
    for (const Format& format : kFormats) {
        if (format.facetNormals) continue;
        const std::string path = dir / format.file;
        ASSERT_TRUE(format.exporter(path, planet.mesh()).ok);
        const ReadMesh read = format.reader(path);
        ASSERT_EQ(read.positions.size(), planet.vertices.size()) << format.name;
        for (size_t v = 0; v < planet.vertices.size(); ++v) {
            ASSERT_EQ(read.positions[v], planet.vertices[v].position * 2.5f)
                << format.name << " vertex " << v;
            ASSERT_EQ(read.normals[v], unitNormal(planet.vertices[v])) << format.name << " vertex " << v;
        }
        // Asking for the planet's own frame and units is asking for nothing.
        PlanetMesh asked = planet.mesh();
        asked.layout = {0.0f, UpAxis::Y};
        ASSERT_TRUE(format.exporter(dir / "asked", asked).ok);
        EXPECT_TRUE(sameFileBytes(path, dir / "asked")) << format.name;
    }
}

// glTF has +y up: a GLB turned to z would lie on its side in every glTF importer.
TEST(MeshPlacementGlb, UpZIsRefusedAndNothingIsWritten) {
    ScratchDir dir;
    PlanetMesh mesh = cappedPlanet().mesh();
    mesh.layout = {50.0f, UpAxis::Z};
    const FileResult result = exportGlb(dir / "p.glb", mesh);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("always y-up"), std::string::npos) << result.message;
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace
