// Normals one vertex at a time against the full pass, and the runs of vertices a batch's moves reach.
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"
#include "planet/Erosion.h"
#include "planet/Normals.h"
#include "planet/fast/Normals.h"

namespace {

// A sphere whose vertices are set to heights between 0.95 and 1.05 by a fixed sine of their
// position. Nothing is random, so two built with the same n start out identical, and a test can
// give one to each version.
struct Bumpy {
    int32_t n;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    explicit Bumpy(int32_t detail) : n(detail) {
        buildVertices(vertices, indices, n);
        buildIndices(vertices, n, indices);
        for (Vertex& v : vertices)
            setVertexHeight(vertices, v.index,
                            1.0f + 0.05f * std::sin(9.0f * v.position.x + 4.0f * v.position.z));
    }
};

// Compares normals only, bit for bit, so positions may differ unnoticed. The length comes from a,
// so b must have at least as many vertices.
bool sameNormals(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].normal, &b[i].normal, sizeof(glm::vec3)) != 0) return false;
    return true;
}

TEST(NormalsFast, FullPassAcrossTheCoresMatchesTheReferenceBitForBit) {
    // With n = 2 every vertex is a cube corner, the case with the most shared points; 40 gives
    // 9600 vertices to divide up.
    for (int32_t n : {2, 3, 9, 40}) {
        Bumpy reference(n), fast(n);
        computeNormals(reference.vertices, reference.indices, n);
        // Takes no indices: the fast pass has only the vertices and n to find the triangles from.
        fast::computeNormals(fast.vertices, n);
        EXPECT_TRUE(sameNormals(reference.vertices, fast.vertices)) << "n " << n;
    }
}

// Every vertex that shares a grid triangle with a moved vertex, by walking the triangles themselves.
std::set<int32_t> sharingATriangle(const Bumpy& b, const std::set<int32_t>& moved) {
    std::set<int32_t> result;
    // The walk stops after the first gridIndexCount(n) indices, so whatever may follow them in the
    // buffer does not count.
    const size_t gridIndices = size_t(gridIndexCount(b.n));
    for (size_t t = 0; t < gridIndices; t += 3) {
        const int32_t corner[3] = {int32_t(b.indices[t]), int32_t(b.indices[t + 1]),
                                   int32_t(b.indices[t + 2])};
        // One moved corner is enough to change the triangle, so all three corners go in, the moved
        // one included.
        if (moved.count(corner[0]) || moved.count(corner[1]) || moved.count(corner[2]))
            result.insert(corner, corner + 3);
    }
    // An edge point's normal sums the triangles of every face around it: all its copies change with it.
    for (const int32_t v : std::set<int32_t>(result)) {
        // The loop runs over a snapshot of result, so copies inserted here are not visited in
        // their turn.
        const PointCopies copies = copiesOfPoint(v, b.n);
        result.insert(copies.vertices, copies.vertices + copies.count);
    }
    return result;
}

// Ranges are half open: {3, 6} covers 3, 4 and 5.
std::set<int32_t> covered(const std::vector<VertexRange>& ranges) {
    std::set<int32_t> result;
    for (const VertexRange& r : ranges)
        for (int32_t v = r.first; v < r.end; ++v) result.insert(v);
    return result;
}

TEST(NormalsFast, AffectedRunsAreTheVerticesSharingATriangleWithAMovedOne) {
    const int32_t n = 12; // 144 vertices a face: rows straddle 64-bit words
    const Bumpy grid(n);
    struct Case {
        const char* name;
        std::vector<int32_t> vertices;
        // Each centre stands for a whole block of moved vertices, squareReach to either side: 5 by
        // 5 with the reach of 2 used below.
        std::vector<int32_t> squareCentres;
    };
    // An index is face * 144 + row * 12 + column. The square at 4 * 144 + 26 has its centre at
    // column 2, row 2, so it covers columns and rows 0 to 4 and touches two edges of face 4.
    const std::vector<Case> cases = {
        {"interior vertex", {5 * n + 5}, {}},
        {"face corners", {0, n - 1, n * n - 1, 2 * n * n + n * (n - 1)}, {}},
        {"last vertex of one face, first of the next", {n * n - 1, n * n}, {}},
        {"around a word boundary", {63, 64, 127, 128}, {}},
        {"repeats", {70, 70, 70, 71}, {}},
        {"square away from the edges", {}, {3 * n * n + 6 * n + 6}},
        {"square touching an edge", {}, {4 * n * n + 2 * n + 2}},
        {"both", {7, 300, 301}, {5 * n * n + 9 * n + 3}},
    };
    for (const Case& c : cases) {
        fast::MovedVertices moved;
        // The scratch is sized for the vertex count here, before any moves are recorded.
        fast::resetMovedVertices(moved, grid.vertices.size());
        moved.squareReach = 2;
        std::set<int32_t> movedSet(c.vertices.begin(), c.vertices.end());
        // Plain index steps stay on the face only while the centre lies at least 2 from each
        // border, so new cases must keep to that.
        for (int32_t centre : c.squareCentres)
            for (int32_t dy = -2; dy <= 2; ++dy)
                for (int32_t dx = -2; dx <= 2; ++dx) movedSet.insert(centre + dy * n + dx);
        moved.vertices = c.vertices;
        moved.squareCentres = c.squareCentres;

        const std::vector<VertexRange> exact = fast::takeAffectedRanges(moved, n, 0);
        const std::set<int32_t> expected = sharingATriangle(grid, movedSet), actual = covered(exact);
        if (c.squareCentres.empty()) {
            EXPECT_EQ(actual, expected) << c.name;
        } else {
            // A square is taken whole, grown by one: a few vertices more than needed, never fewer.
            for (int32_t v : expected) EXPECT_TRUE(actual.count(v)) << c.name << ": vertex " << v;
            // A lone square grows from 5 by 5 to 7 by 7, 49 vertices. Each grid cell is split
            // along one diagonal, so two opposite corners of the 49 share no triangle with the
            // square: 47 are needed, hence 2 spare per centre.
            EXPECT_LE(actual.size(), expected.size() + 2 * c.squareCentres.size()) << c.name;
        }
        // Strictly greater, so at least one vertex lies between two runs; runs that merely touch
        // must come back as one.
        for (size_t i = 1; i < exact.size(); ++i) EXPECT_GT(exact[i].first, exact[i - 1].end) << c.name;
        // Taking the ranges also empties the lists, which is why they are filled again for the
        // second call.
        EXPECT_TRUE(moved.vertices.empty() && moved.squareCentres.empty()) << c.name;
        for (uint64_t word : moved.affected) ASSERT_EQ(word, 0u) << c.name << ": the scratch is left clear";

        // Joined runs cover the same vertices and only gaps of at most the join distance between them.
        moved.vertices = c.vertices;
        moved.squareCentres = c.squareCentres;
        // For the interior vertex the runs on rows 4, 5 and 6 are at most 10 vertices apart, so a
        // join distance of 16 makes them one.
        const std::vector<VertexRange> joined = fast::takeAffectedRanges(moved, n, 16);
        const std::set<int32_t> joinedSet = covered(joined);
        for (int32_t v : covered(exact)) EXPECT_TRUE(joinedSet.count(v)) << c.name;
        for (size_t i = 1; i < joined.size(); ++i)
            EXPECT_GT(joined[i].first - joined[i - 1].end, 16) << c.name;
    }
}

TEST(NormalsFast, TooManyMovesCountAsEverything) {
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, 6 * 4 * 4);
    // The flag overrides the list: although only vertex 3 is recorded, the result is the single
    // run from 0 to 96, and the call resets the flag.
    moved.everything = true;
    moved.vertices = {3};
    const std::vector<VertexRange> ranges = fast::takeAffectedRanges(moved, 4, 0);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].end, 96);
    EXPECT_FALSE(moved.everything);
}

TEST(NormalsFast, RecomputingTheAffectedRunsGivesTheFullPassResult) {
    const int32_t n = 20;
    Bumpy terrain(n);
    // The partial update refreshes only the affected runs, so all other normals must be right
    // beforehand.
    computeNormals(terrain.vertices, terrain.indices, n);
    fast::MovedVertices moved;
    fast::resetMovedVertices(moved, terrain.vertices.size());
    // Two corners of face 0, an inner vertex of face 1 (column 3, row 7) and the very last vertex,
    // 2399.
    for (int32_t v : {0, 19, 20 * 20 + 7 * 20 + 3, 5 * 400 + 399}) {
        setVertexHeight(terrain.vertices, v, 1.3f);
        moved.vertices.push_back(v);
    }
    fast::recomputeNormals(terrain.vertices, n, fast::takeAffectedRanges(moved, n, 4));
    // Copied after the moves, so the full pass sees the same positions. A vertex the ranges missed
    // would keep its old normal and differ here.
    std::vector<Vertex> full = terrain.vertices;
    computeNormals(full, terrain.indices, n);
    EXPECT_TRUE(sameNormals(terrain.vertices, full));
}

} // namespace
