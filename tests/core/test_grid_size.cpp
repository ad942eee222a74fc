#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/GridSize.h"
#include "planet/fast/CubeSphere.h"

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// At the largest batch detail the sizes are worked out without building anything: the vertex indices
// still fit 32 bits, the index count and the byte sizes do not.
static_assert(gridVertexCount(8192) == 402'653'184 && gridVertexCount(8192) < kInt32Max);
static_assert(totalTriangleCount(8192) == 805'306'364);
static_assert(totalIndexCount(8192) == 2'415'919'092 && totalIndexCount(8192) > kInt32Max);
static_assert(weldedVertexCount(8192) == 402'554'888);
static_assert(weldedTriangleCount(8192) == 805'109'772);
static_assert(8192 <= kLargestIndexableDetail);

// The counts at a detail, as written out by hand from the grid's shape.
struct Sizes {
    const char* name;
    int32_t n;
    int64_t vertices, gridIndices, seamIndices, triangles, weldedVertices;
};

const Sizes kSizes[] = {
    {"the smallest grid: the cube's corners", 2, 24, 36, 96, 44, 8},
    {"one point inside each face", 3, 54, 144, 168, 104, 26},
    {"the default detail", 300, 540'000, 3'218'436, 21'552, 1'079'996, 536'408},
    {"the window's largest", 1000, 6'000'000, 35'928'036, 71'952, 11'999'996, 5'988'008},
    {"the largest batch detail", 8192, 402'653'184, 2'415'329'316, 589'776, 805'306'364, 402'554'888},
    {"the largest whose indices fit", 18918, 2'147'344'344, 12'882'704'004, 1'362'048, 4'294'688'684,
     2'147'117'336},
};

TEST(GridSize, CountsAtEachDetailAreTheGridsOwnIn64Bits) {
    for (const Sizes& s : kSizes) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(gridVertexCount(s.n), s.vertices);
        EXPECT_EQ(gridIndexCount(s.n), s.gridIndices);
        EXPECT_EQ(seamIndexCount(s.n), s.seamIndices);
        EXPECT_EQ(totalIndexCount(s.n), s.gridIndices + s.seamIndices);
        EXPECT_EQ(totalTriangleCount(s.n), s.triangles);
        EXPECT_EQ(weldedVertexCount(s.n), s.weldedVertices);
        EXPECT_EQ(weldedTriangleCount(s.n) * 3, s.gridIndices);
        EXPECT_EQ(cellRowIndexCount(s.n) * 6 * (s.n - 1), s.gridIndices);
    }
}

// The sizes describe the arrays the builders make, and the list streamed a band at a time is the list
// built whole, index for index.
TEST(GridSize, TheBuiltGridAndItsBandsHaveThoseSizes) {
    for (int32_t n : {2, 3, 4, 17}) {
        SCOPED_TRACE(n);
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        fast::buildVertices(vertices, n);
        fast::buildIndices(n, indices);
        EXPECT_EQ(int64_t(vertices.size()), gridVertexCount(n));
        ASSERT_EQ(int64_t(indices.size()), totalIndexCount(n));

        std::vector<uint32_t> streamed(size_t(totalIndexCount(n)), UINT32_MAX);
        for (int64_t row = 0; row < 6 * int64_t(n - 1); ++row)
            fast::buildCellRowIndices(n, row, streamed.data() + row * cellRowIndexCount(n));
        fast::buildSeamIndices(n, streamed.data() + gridIndexCount(n));
        EXPECT_EQ(streamed, indices);
    }
}

} // namespace
