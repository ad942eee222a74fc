/*
 * Builds cube-sphere grids of several sizes and checks their vertices, neighbour lookups and
 * triangles. Each test gets fresh arrays from buildGrid, so none depends on another. The layout
 * they rely on is index = face * n * n + row * n + column, with points on a face border stored
 * once for each face that meets there. The index array holds the grid triangles first and then the
 * seam triangles, split at gridIndexCount(n). Small grids are compared with literal values, and
 * the parameterized tests check general rules at several details.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"

namespace {

struct Grid {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// The order matters: buildVertices empties the index array and buildIndices reads the finished
// vertices.
Grid buildGrid(int32_t n) {
    Grid g;
    buildVertices(g.vertices, g.indices, n);
    buildIndices(g.vertices, n, g.indices);
    return g;
}

// The range must lie inside v, as nothing here checks it; callers assert the array's size first.
std::vector<uint32_t> slice(const std::vector<uint32_t>& v, size_t from, size_t count) {
    return {v.begin() + ptrdiff_t(from), v.begin() + ptrdiff_t(from + count)};
}

} // namespace

TEST(CubeSphere, TwoByTwoFacesSitOnTheCubeCorners) {
    const Grid g = buildGrid(2);
    ASSERT_EQ(g.vertices.size(), 24u);
    // A cube corner (±1, ±1, ±1) has length √3, so on the unit sphere each coordinate becomes
    // ±1/√3, about 0.577.
    const float k = 1.0f / std::sqrt(3.0f);
    for (const Vertex& v : g.vertices)
        for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(std::fabs(v.position[axis]), k);

    // Face 0 lies at negative z with columns along x and rows along y: vertex 1 is one column on,
    // vertex 2 one row up.
    const glm::vec3 face0[4] = {{-k, -k, -k}, {k, -k, -k}, {-k, k, -k}, {k, k, -k}};
    for (int i = 0; i < 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(g.vertices[i].position[axis], face0[i][axis]) << "vertex " << i;
}

TEST(CubeSphere, TwoByTwoIndices) {
    const Grid g = buildGrid(2);
    // Grid: 6 faces * 1 cell * 2 triangles * 3 = 36 indices. Seams: 12 edges * 1 step * 2
    // triangles * 3 = 72, plus one triangle at each of 8 corners, 24, making 96.
    ASSERT_EQ(g.indices.size(), 132u);
    EXPECT_EQ(gridIndexCount(2), 36);
    EXPECT_EQ(seamIndexCount(2), 96);
    EXPECT_EQ(slice(g.indices, 0, 12), (std::vector<uint32_t>{2, 1, 0, 3, 1, 2, 6, 5, 4, 7, 5, 6}));
    // The seam triangles start right after the grid. Vertex 0: its step to vertex 1 with vertex 1's copy
    // on face 5 (23), then its corner's copies on faces 3 (13) and 5 (22). Vertex 1: its step up to 3 with
    // 3's copy on face 1 (6), then the corner of faces 0, 1 and 5.
    EXPECT_EQ(slice(g.indices, 36, 6), (std::vector<uint32_t>{0, 1, 23, 22, 13, 0}));
    EXPECT_EQ(slice(g.indices, 42, 6), (std::vector<uint32_t>{1, 3, 6, 4, 23, 1}));
}

TEST(CubeSphere, ThreeByThreeIndices) {
    const Grid g = buildGrid(3);
    EXPECT_EQ(g.vertices.size(), 54u);
    EXPECT_EQ(gridIndexCount(3), 144);
    ASSERT_EQ(g.indices.size(), 312u);
    // Face 0's first two cells: columns advance before rows, and both cells are split along the
    // same diagonal, 1-3 and then 2-4.
    EXPECT_EQ(slice(g.indices, 0, 12), (std::vector<uint32_t>{3, 1, 0, 4, 1, 3, 4, 2, 1, 5, 2, 4}));
}

TEST(CubeSphere, DefaultDetailCounts) {
    const Grid g = buildGrid(300);
    EXPECT_EQ(g.vertices.size(), 540000u);
    // 6 faces * 299 * 299 cells * 6 indices = 3,218,436. The seams add 72 * 299 + 24 = 21,552,
    // which gives the total of 3,239,988.
    EXPECT_EQ(gridIndexCount(300), 3218436);
    EXPECT_EQ(g.indices.size(), 3239988u);
    EXPECT_EQ(totalIndexCount(300), 3239988);
}

TEST(CubeSphere, BuildingVerticesAgainStartsOver) {
    Grid g = buildGrid(4);
    // Reusing filled arrays must replace the vertices, not append to them, and must drop the
    // indices built for the old ones.
    buildVertices(g.vertices, g.indices, 4);
    EXPECT_EQ(g.vertices.size(), 96u);
    EXPECT_TRUE(g.indices.empty());
}

TEST(CubeSphere, NeighbourExample) {
    const int32_t n = 5;
    const Grid g = buildGrid(n);
    const int32_t face5Column4Row0 = 5 * n * n + 4;
    const int32_t face1Column4Row0 = 1 * n * n + 4;
    // Vertex 129 steps right off face 5 onto vertex 29, which is again in the last column: the two
    // faces' columns run in different directions here, so a crossing cannot be assumed to land in
    // column 0.
    EXPECT_EQ(rightNeighbour(g.vertices, n, face5Column4Row0), face1Column4Row0);
}

class CubeSphereAtDetail : public testing::TestWithParam<int32_t> {};

TEST_P(CubeSphereAtDetail, VerticesKnowTheirPlaceAndLieOnTheUnitSphere) {
    const int32_t n = GetParam();
    const Grid g = buildGrid(n);
    ASSERT_EQ(g.vertices.size(), size_t(6 * n * n));
    for (int32_t i = 0; i < int32_t(g.vertices.size()); ++i) {
        const Vertex& v = g.vertices[i];
        EXPECT_EQ(v.index, i);
        // Exact equality, because the lookups and index builders do arithmetic on this numbering.
        EXPECT_EQ(v.face * n * n + v.row * n + v.column, i);
        EXPECT_NEAR(glm::length(v.position), 1.0f, 1e-6f);
        // Building leaves normals at zero and colours white; neither is computed at this stage.
        EXPECT_EQ(v.normal, glm::vec3(0.0f));
        EXPECT_EQ(v.colour, glm::vec3(1.0f));
    }
}

// A step off a face goes to the neighbouring face's copy of the same point, not to the next point
// beyond it, so a crossing covers no distance.
TEST_P(CubeSphereAtDetail, LookupsThatLeaveAFaceLandOnTheSamePoint) {
    const int32_t n = GetParam();
    const Grid g = buildGrid(n);
    using Lookup = int32_t (*)(std::span<const Vertex>, int32_t, int32_t);
    struct Step {
        const char* name;
        Lookup lookup;
        // The column and row change the lookup should make while it stays on the face.
        int dc, dr;
    };
    const Step steps[] = {{"up", upNeighbour, 0, 1},
                          {"down", downNeighbour, 0, -1},
                          {"left", leftNeighbour, -1, 0},
                          {"right", rightNeighbour, 1, 0}};
    for (const Step& step : steps) {
        for (int32_t i = 0; i < int32_t(g.vertices.size()); ++i) {
            const Vertex& v = g.vertices[i];
            const int32_t j = step.lookup(g.vertices, n, i);
            // Fatal, since j is used as an index just below.
            ASSERT_GE(j, 0);
            ASSERT_LT(j, int32_t(g.vertices.size()));
            const Vertex& w = g.vertices[j];
            const int32_t c = v.column + step.dc, r = v.row + step.dr;
            if (c >= 0 && c < n && r >= 0 && r < n) {
                EXPECT_EQ(j, v.face * n * n + r * n + c) << step.name << " of " << i;
            } else {
                // The face check is needed as well as the distance: a lookup that returned its own
                // vertex would also be at distance zero.
                EXPECT_NE(w.face, v.face) << step.name << " of " << i;
                EXPECT_NEAR(glm::distance(w.position, v.position), 0.0f, 1e-6f) << step.name << " of " << i;
            }
        }
    }
}

TEST_P(CubeSphereAtDetail, InteriorStepsReturn) {
    const int32_t n = GetParam();
    const Grid g = buildGrid(n);
    for (int32_t i = 0; i < int32_t(g.vertices.size()); ++i) {
        const Vertex& v = g.vertices[i];
        // Border steps need not reverse. At n = 5, right of 129 is 29, but left of 29 is 28,
        // inside face 1. At n = 2 every vertex is skipped.
        if (v.column == 0 || v.column == n - 1 || v.row == 0 || v.row == n - 1) continue;
        EXPECT_EQ(leftNeighbour(g.vertices, n, rightNeighbour(g.vertices, n, i)), i);
        EXPECT_EQ(rightNeighbour(g.vertices, n, leftNeighbour(g.vertices, n, i)), i);
        EXPECT_EQ(downNeighbour(g.vertices, n, upNeighbour(g.vertices, n, i)), i);
        EXPECT_EQ(upNeighbour(g.vertices, n, downNeighbour(g.vertices, n, i)), i);
    }
}

TEST_P(CubeSphereAtDetail, GridTrianglesFaceOutward) {
    const int32_t n = GetParam();
    const Grid g = buildGrid(n);
    ASSERT_EQ(int64_t(g.indices.size()), totalIndexCount(n));
    for (uint32_t index : g.indices) ASSERT_LT(index, g.vertices.size());
    // Stops before the seam triangles: they have no area, so their normal has no direction to
    // test.
    for (int64_t t = 0; t < gridIndexCount(n); t += 3) {
        const glm::vec3 p0 = g.vertices[g.indices[t]].position;
        const glm::vec3 p1 = g.vertices[g.indices[t + 1]].position;
        const glm::vec3 p2 = g.vertices[g.indices[t + 2]].position;
        const glm::vec3 normal = glm::cross(p1 - p0, p2 - p0);
        // p0 + p1 + p2 is three times the triangle's centroid and points away from the planet's
        // centre, so a positive product means counter-clockwise winding seen from outside.
        EXPECT_GT(glm::dot(normal, p0 + p1 + p2), 0.0f) << "triangle " << t / 3;
    }
}

// A seam triangle joins the two or three copies of one point with the copy of the next point: three
// vertices, and zero area since two of them (all three at a corner) sit at one position, bit for bit.
TEST_P(CubeSphereAtDetail, SeamTrianglesJoinCopiesOfOnePoint) {
    const int32_t n = GetParam();
    const Grid g = buildGrid(n);
    ASSERT_EQ(int64_t(g.indices.size()), totalIndexCount(n));
    for (int64_t t = gridIndexCount(n); t < totalIndexCount(n); t += 3) {
        const std::array<uint32_t, 3> v = {g.indices[t], g.indices[t + 1], g.indices[t + 2]};
        EXPECT_TRUE(v[0] != v[1] && v[1] != v[2] && v[0] != v[2])
            << "seam triangle " << t / 3 << " repeats a vertex";
        // Counts the sides whose two ends are copies of one point. At n = 2, triangle (0, 1, 23)
        // has one, 1-23, and the corner triangle (22, 13, 0) has three. Two is impossible, as the
        // third side would then match too; zero would mean three separate points.
        int samePoint = 0;
        for (int a = 0; a < 3; ++a) {
            const uint32_t b = v[(a + 1) % 3];
            // Copies are recognised by index alone, so the position comparison below is an
            // independent check.
            if (canonicalCopy(int32_t(v[a]), n) != canonicalCopy(int32_t(b), n)) continue;
            ++samePoint;
            EXPECT_EQ(g.vertices[v[a]].position, g.vertices[b].position) << "seam triangle " << t / 3;
        }
        EXPECT_TRUE(samePoint == 1 || samePoint == 3) << "seam triangle " << t / 3 << " has area";
    }
}

// Grid and seam triangles together close the unwelded surface: each edge lies in two triangles, once in
// each direction (so none faces the other way from its neighbours), and no triangle comes twice, in any
// order or winding.
TEST_P(CubeSphereAtDetail, TheTrianglesCloseTheSurface) {
    const int32_t n = GetParam();
    const Grid g = buildGrid(n);
    std::map<std::pair<uint32_t, uint32_t>, int> directedEdges;
    std::set<std::array<uint32_t, 3>> triangles;
    for (size_t t = 0; t < g.indices.size(); t += 3) {
        std::array<uint32_t, 3> v = {g.indices[t], g.indices[t + 1], g.indices[t + 2]};
        // Edges are recorded before the sort below, which loses the winding.
        for (int a = 0; a < 3; ++a) ++directedEdges[{v[a], v[(a + 1) % 3]}];
        std::sort(v.begin(), v.end());
        EXPECT_TRUE(triangles.insert(v).second) << "triangle " << t / 3 << " repeats an earlier one";
    }
    // With each directed edge used once and its reverse present, half the map's size is the number
    // of edges. At n = 2: 24 vertices, 132 / 2 = 66 edges and 44 triangles, and 24 - 66 + 44 = 2.
    for (const auto& [edge, count] : directedEdges) {
        EXPECT_EQ(count, 1) << "edge " << edge.first << " -> " << edge.second;
        EXPECT_EQ(directedEdges.count({edge.second, edge.first}), 1u)
            << "edge " << edge.first << " -> " << edge.second << " has no triangle the other way";
    }
    // A closed surface of the sphere's shape: V - E + F = 2.
    EXPECT_EQ(int64_t(g.vertices.size()) - int64_t(directedEdges.size()) / 2 + int64_t(triangles.size()), 2);
}

// At 2 every vertex is a cube corner; 3 is the smallest detail with edge points between corners
// and a vertex inside each face.
INSTANTIATE_TEST_SUITE_P(Details, CubeSphereAtDetail, testing::Values(2, 3, 5, 8, 17));
