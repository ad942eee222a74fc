// The grid steps computed from a place, the compact brush and the parallel cube-sphere build, each
// against the reference code it stands in for.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/ErosionBrush.h"
#include "planet/GridPlace.h"
#include "planet/fast/CubeSphere.h"
#include "planet/fast/ErosionBrush.h"

namespace {

std::vector<Vertex> gridOf(int32_t n) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildVertices(vertices, indices, n);
    return vertices;
}

TEST(GridPlace, StepsMatchTheNeighbourLookupsEverywhere) {
    for (int32_t n : {2, 3, 7}) {
        const std::vector<Vertex> vertices = gridOf(n);
        for (int32_t v = 0; v < int32_t(vertices.size()); ++v) {
            const GridPlace p = placeOf(n, v);
            ASSERT_EQ(vertexAt(n, p), v);
            ASSERT_EQ(vertexAt(n, stepUp(p, n)), upNeighbour(vertices, n, v)) << "n " << n << " vertex " << v;
            ASSERT_EQ(vertexAt(n, stepDown(p, n)), downNeighbour(vertices, n, v))
                << "n " << n << " vertex " << v;
            ASSERT_EQ(vertexAt(n, stepLeft(p, n)), leftNeighbour(vertices, n, v))
                << "n " << n << " vertex " << v;
            ASSERT_EQ(vertexAt(n, stepRight(p, n)), rightNeighbour(vertices, n, v))
                << "n " << n << " vertex " << v;
        }
    }
}

// Radii whose template reaches 0, 1, 2 and 4 steps, on grids where the edge band is thin, where it
// covers whole faces, and where the template is wider than a face.
TEST(CompactBrush, EveryVertexGetsTheReferencePairsInOrder) {
    for (float radius : {0.5f, 1.5f, 3.0f, 4.5f})
        for (int32_t n : {2, 3, 6, 11}) {
            const std::vector<Vertex> vertices = gridOf(n);
            BrushIndices indices;
            BrushWeights weights;
            buildErosionBrush(vertices, n, radius, indices, weights);
            const fast::CompactBrush brush = fast::buildErosionBrush(n, radius);
            for (int32_t v = 0; v < int32_t(vertices.size()); ++v) {
                const std::vector<fast::BrushEntry> entries = fast::brushEntries(brush, v);
                ASSERT_EQ(entries.size(), indices[size_t(v)].size())
                    << "radius " << radius << " n " << n << " vertex " << v;
                for (size_t k = 0; k < entries.size(); ++k) {
                    ASSERT_EQ(entries[k].vertex, indices[size_t(v)][k]) << "radius " << radius << " n " << n;
                    ASSERT_EQ(std::memcmp(&entries[k].weight, &weights[size_t(v)][k], sizeof(float)), 0);
                }
            }
        }
}

TEST(CompactBrush, StoresListsOnlyNearFaceEdges) {
    const fast::CompactBrush brush = fast::buildErosionBrush(1000, 3.0f);
    EXPECT_EQ(brush.reach, 2);
    EXPECT_TRUE(fast::brushIsTemplate(brush, 2, 997));
    EXPECT_FALSE(fast::brushIsTemplate(brush, 1, 500));
    EXPECT_FALSE(fast::brushIsTemplate(brush, 500, 998));
    // Two rows at each end of a face and two columns at each side of the rows between: 7984 of 10^6.
    EXPECT_EQ(brush.edgeCounts.size(), 6u * 7984u);
}

// The parallel droplets note only what a template brush holds beyond the last one: what is new must be
// exactly that, for every pair of template centres a move of two or fewer apart, and nothing may pass
// for such a move that is not one (another face, further along a row).
TEST(CompactBrush, TemplateStepsNewSinceAMoveAreWhatTheLastTemplateLacked) {
    for (float radius : {0.5f, 1.5f, 3.0f, 4.5f})
        for (int32_t n : {4, 6, 11, 14}) {
            const fast::CompactBrush brush = fast::buildErosionBrush(n, radius);
            std::vector<int32_t> centres;
            for (int32_t v = 0; v < 6 * n * n; ++v) {
                const GridPlace p = placeOf(n, v);
                if (fast::brushIsTemplate(brush, p.column, p.row)) centres.push_back(v);
            }
            const auto templateAt = [&](int32_t centre) {
                std::set<int32_t> vertices;
                for (const int32_t step : brush.templateSteps) vertices.insert(centre + step);
                return vertices;
            };
            for (const int32_t previous : centres)
                for (const int32_t centre : centres) {
                    const GridPlace a = placeOf(n, previous), b = placeOf(n, centre);
                    const bool shortMove =
                        brush.reach >= 1 && n > 2 * fast::CompactBrush::kTemplateMove && a.face == b.face &&
                        std::abs(a.column - b.column) <= fast::CompactBrush::kTemplateMove &&
                        std::abs(a.row - b.row) <= fast::CompactBrush::kTemplateMove;
                    const std::vector<int32_t>* steps = fast::templateStepsNewSince(brush, previous, centre);
                    ASSERT_EQ(steps != nullptr, shortMove)
                        << "radius " << radius << " n " << n << " from " << previous << " to " << centre;
                    if (!steps) continue;
                    std::set<int32_t> expected = templateAt(centre);
                    for (const int32_t v : templateAt(previous)) expected.erase(v);
                    std::set<int32_t> got;
                    for (const int32_t step : *steps) got.insert(centre + step);
                    ASSERT_EQ(got.size(), steps->size()) << "each once";
                    ASSERT_EQ(got, expected)
                        << "radius " << radius << " n " << n << " from " << previous << " to " << centre;
                }
        }
}

TEST(CubeSphereFast, BuildsTheReferenceArraysAlsoIntoUsedStorage) {
    std::vector<Vertex> fastVertices;
    std::vector<uint32_t> fastIndices;
    for (int32_t n : {17, 2, 3, 4, 17}) { // a bigger planet's storage first, then smaller ones into it
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        buildVertices(vertices, indices, n);
        buildIndices(vertices, n, indices);
        fast::buildVertices(fastVertices, n);
        fast::buildIndices(n, fastIndices);
        ASSERT_EQ(fastVertices.size(), vertices.size());
        EXPECT_EQ(std::memcmp(fastVertices.data(), vertices.data(), vertices.size() * sizeof(Vertex)), 0)
            << "n " << n;
        EXPECT_EQ(fastIndices, indices) << "n " << n;
    }
}

} // namespace
