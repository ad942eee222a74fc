#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"
#include "planet/ErosionBrush.h"

namespace {

int32_t at(int32_t n, int32_t column, int32_t row, int32_t face) {
    return face * n * n + row * n + column;
}

// Normalised weight of the radius-3 brush by squared distance from its centre.
float radiusThreeWeight(int32_t squaredDistance) {
    switch (squaredDistance) {
    case 0:
        return 0.106606f;
    case 1:
        return 0.071071f;
    case 2:
        return 0.056352f;
    case 4:
        return 0.035535f;
    case 5:
        return 0.027147f;
    case 8:
        return 0.006097f;
    default:
        return -1.0f;
    }
}

float sum(const std::vector<float>& weights) {
    return std::accumulate(weights.begin(), weights.end(), 0.0f);
}

class ErosionBrush : public ::testing::Test {
protected:
    static constexpr int32_t n = 20;
    static constexpr int32_t k = n - 1;

    void SetUp() override {
        std::vector<uint32_t> indices;
        buildVertices(vertices, indices, n);
        buildErosionBrush(vertices, n, 3.0f, brushIndices, brushWeights);
    }

    std::vector<Vertex> vertices;
    BrushIndices brushIndices;
    BrushWeights brushWeights;
};

} // namespace

TEST(ErosionBrushTemplate, OffsetCountFollowsTheRadius) {
    struct Case {
        float radius;
        size_t offsets;
    };
    // Radius 2 leaves out the four offsets at distance exactly 2: the test is strict.
    for (const Case c : {Case{3.0f, 25}, Case{2.0f, 9}, Case{2.5f, 21}, Case{3.5f, 37}, Case{1.0f, 1}}) {
        std::vector<float> weights;
        for (const BrushOffset& o : buildBrushTemplate(c.radius)) weights.push_back(o.weight);
        EXPECT_EQ(weights.size(), c.offsets) << "radius " << c.radius;
        EXPECT_NEAR(sum(weights), 1.0f, 1e-6f) << "radius " << c.radius;
    }
}

TEST(ErosionBrushTemplate, RadiusThreeOrderAndWeights) {
    const std::vector<BrushOffset> offsets = buildBrushTemplate(3.0f);
    ASSERT_EQ(offsets.size(), 25u);
    size_t e = 0;
    for (int32_t oy = -2; oy <= 2; ++oy)
        for (int32_t ox = -2; ox <= 2; ++ox, ++e) {
            EXPECT_EQ(offsets[e].ox, ox);
            EXPECT_EQ(offsets[e].oy, oy);
            EXPECT_NEAR(offsets[e].weight, radiusThreeWeight(ox * ox + oy * oy), 1e-6f) << ox << ", " << oy;
        }
}

TEST_F(ErosionBrush, OneListPerVertexReplacingEarlierContents) {
    brushIndices.assign(vertices.size() + 3, {1, 2, 3});
    brushWeights.assign(vertices.size() + 3, {0.5f});
    buildErosionBrush(vertices, n, 3.0f, brushIndices, brushWeights);
    ASSERT_EQ(brushIndices.size(), vertices.size());
    ASSERT_EQ(brushWeights.size(), vertices.size());
    for (size_t g = 0; g < vertices.size(); ++g) ASSERT_EQ(brushIndices[g].size(), brushWeights[g].size());
    const size_t g = size_t(at(n, 5, 5, 1));
    ASSERT_EQ(brushIndices[g].size(), 25u);
    EXPECT_EQ(brushIndices[g][0], at(n, 3, 3, 1));
}

TEST_F(ErosionBrush, InteriorVertexHasTheWholeTemplateInOrder) {
    const int32_t g = at(n, 10, 7, 2);
    const std::vector<int32_t>& indices = brushIndices[size_t(g)];
    const std::vector<float>& weights = brushWeights[size_t(g)];
    ASSERT_EQ(indices.size(), 25u);
    size_t e = 0;
    for (int32_t oy = -2; oy <= 2; ++oy)
        for (int32_t ox = -2; ox <= 2; ++ox, ++e) {
            EXPECT_EQ(indices[e], at(n, 10 + ox, 7 + oy, 2));
            EXPECT_NEAR(weights[e], radiusThreeWeight(ox * ox + oy * oy), 1e-6f);
        }
    EXPECT_NEAR(weights[12], 0.106606f, 1e-6f);
    EXPECT_NEAR(sum(weights), 1.0f, 1e-6f);
}

TEST_F(ErosionBrush, BrushOverAFaceEdgeSpansItAsTheFaceDoes) {
    // Past one edge the brush lies on the neighbouring face unfolded into the plane of its own: the
    // whole template, the weights summing to 1, each entry as far from the centre on the surface as its
    // offset says, whichever way the neighbour's rows run. A step onto the copy of an edge point is no
    // step at all, so the copy is not in the brush.
    struct Case {
        const char* name;
        int32_t column, row, face;
        int32_t ox, oy;                  // an offset past the edge
        int32_t toColumn, toRow, toFace; // where it lands
        int32_t copy; // the copy of the centre (or of an edge point it crosses) on the other face
    };
    const Case cases[] = {
        {"face 0's last column into face 1", k, 10, 0, 2, 0, 2, 10, 1, at(n, 0, 10, 1)},
        {"face 1's top row into face 4, whose columns run along it", 10, k, 1, 1, 1, k - 1, 11, 4,
         at(n, k, 10, 4)},
        {"face 2's bottom row into face 5, whose rows run the other way", 10, 0, 2, 2, -2, k - 12, 2, 5,
         at(n, k - 10, 0, 5)},
    };
    for (const Case& c : cases) {
        const int32_t g = at(n, c.column, c.row, c.face);
        const std::vector<int32_t>& indices = brushIndices[size_t(g)];
        const std::vector<float>& weights = brushWeights[size_t(g)];
        ASSERT_EQ(indices.size(), 25u) << c.name;
        EXPECT_NEAR(sum(weights), 1.0f, 1e-5f) << c.name;
        const size_t entry = size_t((c.oy + 2) * 5 + (c.ox + 2));
        EXPECT_EQ(indices[entry], at(n, c.toColumn, c.toRow, c.toFace)) << c.name;
        EXPECT_NEAR(weights[entry], radiusThreeWeight(c.ox * c.ox + c.oy * c.oy), 1e-6f) << c.name;
        EXPECT_EQ(indices[12], g) << c.name << ": the centre keeps the centre's weight";
        for (const int32_t v : indices) EXPECT_NE(v, c.copy) << c.name;
    }
}

TEST_F(ErosionBrush, CubeCornerBrushDropsRepeatsAndSumsToLessThanOne) {
    for (const int32_t g : {at(n, 0, 0, 0), at(n, 1, 1, 0), at(n, k, k, 4), at(n, 0, k, 5)}) {
        const std::vector<int32_t>& indices = brushIndices[size_t(g)];
        EXPECT_LT(indices.size(), 25u) << "vertex " << g;
        EXPECT_LT(sum(brushWeights[size_t(g)]), 0.99f) << "vertex " << g;
        std::vector<int32_t> sorted = indices;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "vertex " << g;
    }
}

TEST_F(ErosionBrush, FirstOffsetReachingAVertexKeepsIt) {
    // Around a cube corner two offsets can reach one point (walked through the neighbour steps); the
    // first of them in template order keeps it, with its weight.
    const int32_t g = at(n, 0, 0, 0);
    const std::vector<BrushOffset> offsets = buildBrushTemplate(3.0f);
    int repeats = 0;
    for (size_t a = 0; a < offsets.size(); ++a)
        for (size_t b = a + 1; b < offsets.size(); ++b) {
            const GridPlace pa = walkBrushOffset({0, 0, 0}, n, offsets[a].ox, offsets[a].oy);
            const GridPlace pb = walkBrushOffset({0, 0, 0}, n, offsets[b].ox, offsets[b].oy);
            if (canonicalCopy(pa, n) != canonicalCopy(pb, n)) continue;
            ++repeats;
            const std::vector<int32_t>& indices = brushIndices[size_t(g)];
            const auto found = std::find(indices.begin(), indices.end(), vertexAt(n, pa));
            ASSERT_NE(found, indices.end());
            bool earlierReach = false; // an offset before a may have reached it already
            for (size_t e = 0; e < a; ++e)
                earlierReach |= canonicalCopy(walkBrushOffset({0, 0, 0}, n, offsets[e].ox, offsets[e].oy),
                                              n) == canonicalCopy(pa, n);
            if (!earlierReach) {
                EXPECT_EQ(brushWeights[size_t(g)][size_t(found - indices.begin())], offsets[a].weight);
            }
        }
    EXPECT_GT(repeats, 0) << "no two offsets meet at this corner";
}
