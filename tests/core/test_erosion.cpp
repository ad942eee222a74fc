#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <vector>

#include <sys/wait.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"
#include "planet/Erosion.h"

namespace {

int32_t at(int32_t n, int32_t column, int32_t row, int32_t face) {
    return face * n * n + row * n + column;
}

float heightOf(const Vertex& v) {
    return glm::length(v.position);
}

// A hand-built planet: the unit-sphere grid with heights from `height`, and its radius-3 brush.
struct Terrain {
    int32_t n = 0;
    std::vector<Vertex> vertices;
    BrushIndices brushIndices;
    BrushWeights brushWeights;
};

Terrain makeTerrain(int32_t n, const std::function<float(const Vertex&)>& height) {
    Terrain t;
    t.n = n;
    std::vector<uint32_t> indices;
    buildVertices(t.vertices, indices, n);
    for (Vertex& v : t.vertices) setVertexHeight(t.vertices, v.index, height(v));
    shareCanonicalPositions(t.vertices, n); // a height from the column can differ between copies
    buildErosionBrush(t.vertices, n, 3.0f, t.brushIndices, t.brushWeights);
    return t;
}

// Hills between 1.02 and 1.08: everywhere above the sea.
float hills(const Vertex& v) {
    const glm::vec3 p = v.position;
    return 1.05f + 0.03f * std::sin(5.0f * p.x) * std::cos(4.0f * p.y) * std::sin(3.0f * p.z + 0.5f);
}

bool samePositions(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].position, &b[i].position, sizeof(glm::vec3)) != 0) return false;
    return true;
}

} // namespace

// --- Crossing face edges -------------------------------------------------------------------------

TEST(CrossFaceEdge, Examples) {
    // Past one edge a droplet lies on the neighbouring face unfolded into its own's plane: on the copy of
    // the edge point, then inward by what its step took it past the edge, its heading turned with the
    // neighbour's rows and columns. The last column and row count as past the edge: the cell beyond them
    // has no width on the surface.
    struct Case {
        const char* name;
        float x, y;
        int32_t face;
        DropletDirection heading;
        float newX, newY;
        int32_t newFace;
        DropletDirection newHeading;
    };
    const float k = 299.0f, below = std::nextafter(k, 0.0f);
    const Case cases[] = {
        {"past the top of a ring face", 12.3f, 299.25f, 0, {0.6f, 0.8f}, 12.3f, 0.25f, 4, {0.6f, 0.8f}},
        {"ring, sideways", 299.25f, 7.5f, 1, {0.8f, -0.6f}, 0.25f, 7.5f, 2, {0.8f, -0.6f}},
        {"ring, the other way", -0.25f, 7.5f, 2, {-0.8f, 0.6f}, k - 0.25f, 7.5f, 1, {-0.8f, 0.6f}},
        {"onto the top face, whose rows run along the edge",
         10.0f,
         299.5f,
         1,
         {0.6f, 0.8f},
         k - 0.5f,
         10.0f,
         4,
         {-0.8f, 0.6f}},
        {"onto the bottom face, whose rows run the other way",
         10.0f,
         -0.5f,
         2,
         {0.6f, -0.8f},
         k - 10.0f,
         0.5f,
         5,
         {-0.6f, 0.8f}},
        {"on the last column: on the neighbour's first",
         299.0f,
         10.0f,
         3,
         {1.0f, 0.0f},
         0.0f,
         10.0f,
         0,
         {1.0f, 0.0f}},
        {"on the last row of the top face: just inside the next face's last row",
         10.0f,
         299.0f,
         4,
         {0.0f, 1.0f},
         k - 10.0f,
         below,
         2,
         {0.0f, -1.0f}},
        {"inside", 150.0f, 150.0f, 2, {0.6f, 0.8f}, 150.0f, 150.0f, 2, {0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        DropletDirection heading = c.heading;
        const std::optional<DropletPosition> p = crossFaceEdge(c.x, c.y, c.face, 300, &heading);
        ASSERT_TRUE(p.has_value()) << c.name;
        EXPECT_EQ(p->face, c.newFace) << c.name;
        EXPECT_FLOAT_EQ(p->x, c.newX) << c.name;
        EXPECT_FLOAT_EQ(p->y, c.newY) << c.name;
        EXPECT_EQ(heading.dx, c.newHeading.dx) << c.name;
        EXPECT_EQ(heading.dy, c.newHeading.dy) << c.name;
        EXPECT_EQ(crossFaceEdge(c.x, c.y, c.face, 300)->x, p->x)
            << c.name << ": the heading changes no place";
    }
}

TEST(CrossFaceEdge, OutOfRangeOnTwoSidesEndsTheDroplet) {
    struct Case {
        float x, y;
    };
    // (299, 299) counts too: the last column and the last row at once.
    for (const Case c : {Case{-0.5f, 299.5f}, Case{-0.5f, -0.5f}, Case{300.2f, 300.2f}, Case{299.0f, 299.0f},
                         Case{299.5f, -0.1f}})
        for (int32_t face = 0; face < 6; ++face)
            EXPECT_FALSE(crossFaceEdge(c.x, c.y, face, 300).has_value())
                << c.x << ", " << c.y << " on face " << face;
}

TEST(CrossFaceEdge, AHairPastAnEdgeLandsInsideTheNewFaceNeverInItsZeroWidthCell) {
    // k - x rounds to k for a tiny x: the droplet must stay below the new face's last column or row,
    // whose cell joins copies of one point and has no width.
    for (const int32_t n : {5, 300, 1000})
        for (int32_t face = 0; face < 6; ++face) {
            const float k = float(n - 1);
            const float halfUlp = (std::nextafter(k, 2 * k) - k) / 2;
            for (const float hair :
                 {-halfUlp / 2, -std::numeric_limits<float>::denorm_min(), -halfUlp * 0.999f})
                for (const auto& [x, y] : {std::pair{hair, 2.25f}, std::pair{2.25f, hair}}) {
                    const std::optional<DropletPosition> p = crossFaceEdge(x, y, face, n);
                    ASSERT_TRUE(p.has_value());
                    EXPECT_NE(p->face, face);
                    EXPECT_TRUE(p->x >= 0.0f && p->x < k && p->y >= 0.0f && p->y < k)
                        << "n " << n << ", face " << face << ": " << p->x << ", " << p->y;
                }
        }
}

TEST(CrossFaceEdge, LandsOnTheCopyTheGridLookupsReach) {
    // Moving onto an edge, or a hair past it, lands on (next to) the copy the neighbour lookups reach
    // from the edge vertex.
    const int32_t n = 5, k = n - 1;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildVertices(vertices, indices, n);
    using Lookup = int32_t (*)(std::span<const Vertex>, int32_t, int32_t);
    struct Edge {
        const char* name;
        Lookup lookup;
        int32_t column, row; // the edge vertex, with t for the coordinate along the edge (-1)
        float x, y;          // where the droplet moves, with t for -1
    };
    const float hair = 1e-4f;
    const Edge edges[] = {
        {"up", upNeighbour, -1, k, -1.0f, float(k)},
        {"down", downNeighbour, -1, 0, -1.0f, -hair},
        {"left", leftNeighbour, 0, -1, -hair, -1.0f},
        {"right", rightNeighbour, k, -1, float(k), -1.0f},
    };
    for (const Edge& e : edges)
        for (int32_t face = 0; face < 6; ++face)
            for (int32_t t = 1; t < k; ++t) {
                const int32_t column = e.column < 0 ? t : e.column, row = e.row < 0 ? t : e.row;
                const float x = e.column < 0 ? float(t) : e.x, y = e.row < 0 ? float(t) : e.y;
                const std::optional<DropletPosition> p = crossFaceEdge(x, y, face, n);
                ASSERT_TRUE(p.has_value());
                const GridPlace expected = placeOf(n, e.lookup(vertices, n, at(n, column, row, face)));
                EXPECT_EQ(p->face, expected.face) << e.name << " from face " << face << " at " << t;
                EXPECT_NEAR(p->x, float(expected.column), 2 * hair) << e.name << " from face " << face;
                EXPECT_NEAR(p->y, float(expected.row), 2 * hair) << e.name << " from face " << face;
            }
}

// --- Sampling, depositing, eroding ---------------------------------------------------------------

TEST(SampleHeightAndGradient, BilinearInsideAFace) {
    // A bilinear height field is reproduced exactly by the interpolation, gradients included.
    auto field = [](float c, float r) { return 1.1f + 0.1f * c + 0.01f * r + 0.001f * c * r; };
    const Terrain t = makeTerrain(4, [&](const Vertex& v) { return field(float(v.column), float(v.row)); });
    struct Case {
        float x, y;
    };
    for (const Case c : {Case{1.25f, 2.5f}, Case{0.0f, 0.0f}, Case{2.75f, 0.5f}, Case{0.5f, 1.0f}}) {
        const HeightAndGradient s = sampleHeightAndGradient(t.vertices, t.n, c.x, c.y, 0);
        EXPECT_NEAR(s.height, field(c.x, c.y), 1e-6f) << c.x << ", " << c.y;
        EXPECT_NEAR(s.gradientX, 0.1f + 0.001f * c.y, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(s.gradientY, 0.01f + 0.001f * c.x, 1e-5f) << c.x << ", " << c.y;
    }
}

TEST(SampleHeightAndGradient, EdgeCellReadsTheNeighbouringFace) {
    // Face 0's last column at 2, face 1's first column (the same points) at 3: the edge cell spans both.
    const int32_t n = 4, k = n - 1;
    Terrain t = makeTerrain(n, [](const Vertex&) { return 1.5f; });
    // The copies set apart on purpose, so that the heights tell which copy each corner reads.
    for (int32_t row = 0; row < n; ++row) {
        setVertexHeight(t.vertices, at(n, k, row, 0), 2.0f);
        setVertexHeight(t.vertices, at(n, 0, row, 1), 3.0f);
    }
    const HeightAndGradient s = sampleHeightAndGradient(t.vertices, n, float(k) + 0.25f, 1.5f, 0);
    EXPECT_NEAR(s.height, 2.25f, 1e-6f);
    EXPECT_NEAR(s.gradientX, 1.0f, 1e-6f);
    EXPECT_NEAR(s.gradientY, 0.0f, 1e-6f);
}

TEST(SampleHeightAndGradient, ABrokenHeightIsAFaultNotANumber) {
    Terrain t = makeTerrain(4, [](const Vertex&) { return 1.5f; });
    t.vertices[at(4, 2, 1, 0)].position.x = std::numeric_limits<float>::quiet_NaN();
    try {
        sampleHeightAndGradient(t.vertices, 4, 1.5f, 0.5f, 0);
        ADD_FAILURE() << "no fault";
    } catch (const DropletFaulted& faulted) {
        EXPECT_EQ(faulted.fault, DropletFault::BrokenHeights);
    }
}

TEST(DepositSediment, SharesTheAmountBilinearlyOverTheCell) {
    const int32_t n = 6;
    Terrain t = makeTerrain(n, [](const Vertex& v) { return 1.2f + 0.01f * float(v.column); });
    const std::vector<Vertex> before = t.vertices;
    const int32_t base = cellBase(n, 2.25f, 3.5f, 1);
    depositSediment(t.vertices, n, base, 0.8f, 2.25f, 3.5f);
    struct Corner {
        int32_t column, row;
        float share;
    };
    for (const Corner c : {Corner{2, 3, 0.8f * 0.75f * 0.5f}, Corner{3, 3, 0.8f * 0.25f * 0.5f},
                           Corner{2, 4, 0.8f * 0.75f * 0.5f}, Corner{3, 4, 0.8f * 0.25f * 0.5f}}) {
        const int32_t i = at(n, c.column, c.row, 1);
        EXPECT_NEAR(heightOf(t.vertices[i]) - heightOf(before[i]), c.share, 1e-6f)
            << c.column << ", " << c.row;
    }
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i].position != t.vertices[i].position;
    EXPECT_EQ(changed, 4);
}

TEST(DepositSediment, APointThatIsSeveralCornersTakesAllTheirShares) {
    // Cells of the last column or row have no width: two of their corners are copies of one point, at a
    // cube corner all four. Nothing is lost and nothing doubled: the point rises by its corners' shares
    // together, and every copy of it carries that one height.
    const int32_t n = 4, k = n - 1;
    const float amount = 0.4f;
    struct Case {
        const char* name;
        int32_t column, row, face;
        float x, y;
        float risesBy[4]; // c00, c10, c01, c11
    };
    const Case cases[] = {
        {"last column",
         k,
         1,
         0,
         float(k) + 0.25f,
         1.5f,
         {0.4f * 0.5f, 0.4f * 0.5f, 0.4f * 0.5f, 0.4f * 0.5f}},
        // Face 2 runs the other way along this edge: the up-right corner is the point left of the base.
        {"last row of face 4",
         1,
         k,
         4,
         1.25f,
         float(k) + 0.5f,
         {0.4f * 0.75f, 0.4f * 0.25f * 0.5f, 0.4f * 0.75f, 0.4f * 0.25f * 0.5f}},
        {"cube corner", k, k, 0, float(k) + 0.25f, float(k) + 0.5f, {0.4f, 0.4f, 0.4f, 0.4f}},
    };
    for (const Case& c : cases) {
        Terrain t = makeTerrain(n, [](const Vertex&) { return 1.5f; });
        const std::vector<Vertex> before = t.vertices;
        const int32_t base = at(n, c.column, c.row, c.face);
        const CellCorners corners = cellCorners(t.vertices, n, base);
        depositSediment(t.vertices, n, base, amount, c.x, c.y);
        const int32_t corner[4] = {corners.c00, corners.c10, corners.c01, corners.c11};
        int changed = 0;
        for (int k2 = 0; k2 < 4; ++k2)
            EXPECT_NEAR(heightOf(t.vertices[size_t(corner[k2])]), 1.5f + c.risesBy[k2], 1e-6f)
                << c.name << ", corner " << k2;
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i].position == t.vertices[i].position) continue;
            ++changed;
            const PointCopies copies = copiesOfPoint(int32_t(i), n);
            for (int32_t j = 0; j < copies.count; ++j)
                EXPECT_EQ(t.vertices[i].position, t.vertices[size_t(copies.vertices[j])].position)
                    << c.name << ", vertex " << i;
        }
        EXPECT_GT(changed, 0) << c.name;
    }
}

TEST(SetVertexHeight, KeepsTheDirection) {
    Terrain t = makeTerrain(4, [](const Vertex&) { return 1.0f; });
    const glm::vec3 direction = glm::normalize(t.vertices[7].position);
    setVertexHeight(t.vertices, 7, 2.5f);
    EXPECT_NEAR(heightOf(t.vertices[7]), 2.5f, 1e-6f);
    EXPECT_NEAR(glm::dot(glm::normalize(t.vertices[7].position), direction), 1.0f, 1e-6f);
}

TEST(ErodeUnderBrush, NeverTakesAVertexOntoTheCentre) {
    const int32_t n = 8;
    Terrain t = makeTerrain(n, [](const Vertex&) { return 1.2f; });
    const int32_t centre = at(n, 4, 4, 0);
    const std::vector<int32_t>& indices = t.brushIndices[size_t(centre)];
    const std::vector<float>& weights = t.brushWeights[size_t(centre)];
    const int32_t low = indices.front();  // weight 0.006097
    const int32_t lower = indices.back(); // already nearer the centre than erosion may take a vertex
    setVertexHeight(t.vertices, low, 0.001f + kClosestToCentre);
    setVertexHeight(t.vertices, lower, kClosestToCentre / 2);
    const glm::vec3 lowDirection = glm::normalize(t.vertices[low].position);

    const float amount = 1.0f;
    const float taken = erodeUnderBrush(t.vertices, indices, weights, amount);

    EXPECT_NEAR(heightOf(t.vertices[low]), kClosestToCentre, 1e-7f);
    EXPECT_NEAR(heightOf(t.vertices[lower]), kClosestToCentre / 2, 1e-7f);
    float expected = 0.001f;
    for (size_t e = 1; e + 1 < indices.size(); ++e) {
        EXPECT_NEAR(heightOf(t.vertices[indices[e]]), 1.2f - amount * weights[e], 1e-6f);
        expected += amount * weights[e];
    }
    EXPECT_NEAR(taken, expected, 1e-5f);

    // Worn down again and again (extreme settings do this), every vertex keeps a direction and a height.
    for (int repeat = 0; repeat < 50; ++repeat) erodeUnderBrush(t.vertices, indices, weights, 1000.0f);
    for (const int32_t v : indices) {
        ASSERT_TRUE(std::isfinite(heightOf(t.vertices[v]))) << "vertex " << v;
        EXPECT_GT(heightOf(t.vertices[v]), 0.0f) << "vertex " << v;
    }
    EXPECT_NEAR(glm::dot(glm::normalize(t.vertices[low].position), lowDirection), 1.0f, 1e-5f);
}

// --- Steering ------------------------------------------------------------------------------------

TEST(SteerDroplet, FollowsTheGradientDownhillWithInertia) {
    Random15 random(7);
    const Random15 untouched = random;
    const std::optional<DropletDirection> d = steerDroplet({1.0f, 0.0f}, 0.0f, 2.0f, 0.05f, random);
    ASSERT_TRUE(d.has_value());
    const float dx = 0.05f, dy = -2.0f * 0.95f, len = std::sqrt(dx * dx + dy * dy);
    EXPECT_FLOAT_EQ(d->dx, dx / len);
    EXPECT_FLOAT_EQ(d->dy, dy / len);
    Random15 copy = untouched;
    EXPECT_EQ(random.next(), copy.next()) << "no draw when the direction has a length";
}

TEST(SteerDroplet, FlatGroundTakesTwoDrawsAndHeadsTowardIncreasingXAndY) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        Random15 random(seed);
        Random15 copy = random;
        const float r4 = float(copy.next()), r5 = float(copy.next());
        const std::optional<DropletDirection> d = steerDroplet({0.0f, 0.0f}, 0.0f, 0.0f, 0.05f, random);
        ASSERT_TRUE(d.has_value());
        const float len = std::sqrt(r4 * r4 + r5 * r5);
        EXPECT_EQ(d->dx, r4 / len);
        EXPECT_EQ(d->dy, r5 / len);
        EXPECT_GE(d->dx, 0.0f);
        EXPECT_GE(d->dy, 0.0f);
        EXPECT_EQ(random.next(), copy.next()) << "exactly two draws";
    }
}

// --- Whole droplets ------------------------------------------------------------------------------

TEST(SimulateDroplets, DropletsAtSeaChangeNothing) {
    // Rolling terrain, all of it at or below the sea: every droplet ends at its first move.
    Terrain t =
        makeTerrain(16, [](const Vertex& v) { return 1.005f + 0.004f * std::sin(9.0f * v.position.x); });
    const std::vector<Vertex> before = t.vertices;
    Random15 random(5);
    simulateDroplets(t.vertices, t.n, t.brushIndices, t.brushWeights, PlanetSettings{}, random, 500);
    EXPECT_TRUE(samePositions(before, t.vertices));
}

TEST(SimulateDroplets, SameBatchesOnIdenticalTerrainsGiveTheSameHeightsBitForBit) {
    const int32_t n = 32;
    Terrain a = makeTerrain(n, hills);
    Terrain b = makeTerrain(n, hills);
    const std::vector<Vertex> start = a.vertices;
    Random15 randomA(11), randomB(11);
    const PlanetSettings settings;
    for (int batch = 0; batch < 2; ++batch) {
        simulateDroplets(a.vertices, n, a.brushIndices, a.brushWeights, settings, randomA, 1000);
        simulateDroplets(b.vertices, n, b.brushIndices, b.brushWeights, settings, randomB, 1000);
    }
    EXPECT_FALSE(samePositions(start, a.vertices)) << "the droplets should have worn the hills";
    EXPECT_TRUE(samePositions(a.vertices, b.vertices));
    for (const Vertex& v : a.vertices) ASSERT_FALSE(std::isnan(heightOf(v)));
}

TEST(SimulateDroplets, ADownhillStepErodesTheBrushOfTheCellItLeaves) {
    // One step each on slopes falling toward increasing column: a fresh droplet carries no sediment, so
    // going downhill it erodes, and only around the base of the cell it started in.
    const int32_t n = 24;
    Terrain t = makeTerrain(n, [](const Vertex& v) { return 1.5f - 0.01f * float(v.column); });
    PlanetSettings settings;
    settings.maxDropletLifetime = 1;
    Random15 random(21);
    int eroded = 0;
    for (int droplet = 0; droplet < 200; ++droplet) {
        Random15 copy = random;
        const float r1 = float(copy.next()), r2 = float(copy.next());
        const int32_t face = copy.next() % 6;
        const float x = (float(n) - 0.001f) * (r1 / 32767.0f), y = (float(n) - 1 - 0.001f) * (r2 / 32767.0f);
        // A start in the zero-width last column is the next face's.
        DropletPosition start{x, y, face};
        if (x >= float(n - 1)) start = *crossFaceEdge(x, y, face, n);
        const std::vector<int32_t>& brush = t.brushIndices[size_t(cellBase(n, start.x, start.y, start.face))];

        const std::vector<Vertex> before = t.vertices;
        simulateDroplets(t.vertices, n, t.brushIndices, t.brushWeights, settings, random, 1);
        bool changed = false;
        for (size_t i = 0; i < before.size(); ++i) {
            // A zero deposit (uphill with no sediment) may still rescale a position by a rounding step.
            if (std::fabs(heightOf(t.vertices[i]) - heightOf(before[i])) < 1e-6f) continue;
            changed = true;
            // A vertex on a face border moves with the brush's copy of its point.
            const int32_t point = canonicalCopy(int32_t(i), n);
            ASSERT_TRUE(std::any_of(brush.begin(), brush.end(),
                                    [&](int32_t b) { return canonicalCopy(b, n) == point; }))
                << "droplet " << droplet << " changed vertex " << i << " outside its starting brush";
            ASSERT_LT(heightOf(t.vertices[i]), heightOf(before[i])) << "droplet " << droplet;
        }
        eroded += changed;
    }
    EXPECT_GT(eroded, 100);
}
