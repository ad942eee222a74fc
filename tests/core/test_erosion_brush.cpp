#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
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

TEST_F(ErosionBrush, BrushOverAFaceEdgeHoldsEachEdgePointOnce) {
    // Centred on the last column of face 0: one step right is face 1's first column, the same points,
    // already reached by the centre column (ox = 0 comes first in each row). Those five offsets are
    // dropped, so the edge wears no faster than its neighbours, and the weights sum to less than 1.
    const int32_t g = at(n, k, 10, 0);
    const std::vector<int32_t>& indices = brushIndices[size_t(g)];
    const std::vector<float>& weights = brushWeights[size_t(g)];
    ASSERT_EQ(indices.size(), 20u);
    const float droppedWeight = 0.071071f + 2 * 0.056352f + 2 * 0.027147f;
    EXPECT_NEAR(sum(weights), 1.0f - droppedWeight, 1e-5f);
    // The row oy = 0 (after two rows of four): ox = -2, -1, 0 on face 0, then ox = +2 on face 1's column 1.
    EXPECT_EQ(indices[8], at(n, k - 2, 10, 0));
    EXPECT_EQ(indices[10], g);
    EXPECT_EQ(indices[11], at(n, 1, 10, 1));
    EXPECT_NEAR(weights[10], 0.106606f, 1e-6f);
    EXPECT_NEAR(weights[11], 0.035535f, 1e-6f);
    for (const int32_t v : indices) EXPECT_NE(v, at(n, 0, 10, 1)) << "face 1's copy of the centre";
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
    // From face 0's corner (0, 0), going left then down and going straight down both reach face 5's
    // (0, K). (-1, -1) comes first in the template, so that vertex carries the diagonal weight.
    const int32_t g = at(n, 0, 0, 0);
    const std::vector<int32_t>& indices = brushIndices[size_t(g)];
    const int32_t shared = at(n, 0, k, 5);
    ASSERT_EQ(downNeighbour(vertices, n, leftNeighbour(vertices, n, g)), shared);
    ASSERT_EQ(downNeighbour(vertices, n, g), shared);
    const auto found = std::find(indices.begin(), indices.end(), shared);
    ASSERT_NE(found, indices.end());
    EXPECT_NEAR(brushWeights[size_t(g)][size_t(found - indices.begin())], 0.056352f, 1e-6f);
}
