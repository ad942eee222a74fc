/*
 * Checks the model matrix through the points it maps rather than through its entries, then the
 * mesh that stores one and the layout of a vertex in memory. Each TransformCase gives a placement,
 * a point and where that point must land, which pins how scale, turns and translation combine. The
 * tests run without a GL context.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "gpu/Mesh.h"
#include "gpu/ModelMatrix.h"

namespace {

struct TransformCase {
    const char* name;
    glm::vec3 position, rotation, scale, point, expected;
};

class ModelMatrix : public testing::TestWithParam<TransformCase> {};

TEST_P(ModelMatrix, MapsPointAsComposedTransform) {
    const TransformCase& c = GetParam();
    const glm::vec4 mapped = composeModelMatrix(c.position, c.rotation, c.scale) * glm::vec4(c.point, 1.0f);
    EXPECT_NEAR(mapped.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(mapped.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(mapped.z, c.expected.z, 1e-6f);
    EXPECT_FLOAT_EQ(mapped.w, 1.0f);
}

// Angles are in degrees. The order of turns shows in the second case: (1, 0, 0) turned about y is
// (0, 0, -1), and then about x (0, 1, 0); x first would end at (0, 0, -1).
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelMatrix,
    testing::Values(
        TransformCase{"XTurnMapsUpToFront", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        TransformCase{"YTurnActsBeforeXTurn", {0, 0, 0}, {90, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        TransformCase{"ScaleActsBeforeRotation", {0, 0, 0}, {0, 0, 90}, {2, 1, 1}, {1, 0, 0}, {0, 2, 0}},
        TransformCase{"TranslationActsLast", {0, 0, -2}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, -2}},
        TransformCase{"IdentityByDefault", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.3f, -2, 5}, {0.3f, -2, 5}}),
    [](const testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST(Mesh, StartsEmptyWithZeroMatrixAndBuildsItsModelMatrixWithoutGl) {
    Mesh mesh; // destroyed without a context: it never created GL names, so it deletes none
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.indexCount, 0u);
    EXPECT_EQ(mesh.vao, 0u);
    EXPECT_EQ(mesh.vbo, 0u);
    EXPECT_EQ(mesh.ebo, 0u);
    // Not the identity: until updateModelMatrix() runs, this matrix maps every point to zero.
    EXPECT_EQ(mesh.modelMatrix, glm::mat4(0.0f));
    EXPECT_EQ(mesh.scale, glm::vec3(1.0f));

    mesh.position = {1, 2, 3};
    mesh.rotation = {10, 20, 30};
    mesh.updateModelMatrix();
    EXPECT_EQ(mesh.modelMatrix, composeModelMatrix(mesh.position, mesh.rotation, mesh.scale));
}

// 12 + 12 + 8 + 12 bytes of vectors and four fields of 4 bytes make 60, with no padding. A field
// inserted or resized shifts the offsets of those after it.
TEST(Vertex, IsSixtyBytesWithTheShaderOffsets) {
    EXPECT_EQ(sizeof(Vertex), 60u);
    EXPECT_EQ(offsetof(Vertex, position), 0u);
    EXPECT_EQ(offsetof(Vertex, colour), 12u);
    EXPECT_EQ(offsetof(Vertex, texCoord), 24u);
    EXPECT_EQ(offsetof(Vertex, normal), 32u);
    EXPECT_EQ(offsetof(Vertex, index), 44u);
    EXPECT_EQ(offsetof(Vertex, column), 48u);
    EXPECT_EQ(offsetof(Vertex, row), 52u);
    EXPECT_EQ(offsetof(Vertex, face), 56u);

    const Vertex v;
    EXPECT_EQ(v.colour, glm::vec3(1.0f));
    EXPECT_EQ(v.texCoord, glm::vec2(0.0f));
    EXPECT_EQ(v.normal, glm::vec3(0.0f));
}

} // namespace
