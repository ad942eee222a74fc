#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/Normals.h"

namespace {

// The outward axis of each cube face.
constexpr glm::vec3 kFaceAxis[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};

struct Sphere {
    int32_t n;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    explicit Sphere(int32_t detail) : n(detail) {
        buildVertices(vertices, indices, n);
        buildIndices(vertices, n, indices);
    }
    int32_t at(int32_t face, int32_t column, int32_t row) const { return face * n * n + row * n + column; }
    void computeNormals() { ::computeNormals(vertices, indices, n); }
    std::vector<glm::vec3> normals() const {
        std::vector<glm::vec3> result;
        for (const Vertex& v : vertices) result.push_back(v.normal);
        return result;
    }
};

} // namespace

TEST(Normals, SmallestSphereTakesEachFacesOwnNormal) {
    Sphere sphere(2);
    sphere.computeNormals();
    // Each corner copy gets its face's axis, not the diagonal of the cube corner.
    for (const Vertex& v : sphere.vertices)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(v.normal[axis], kFaceAxis[v.face][axis])
                << "vertex " << v.index << " axis " << axis;
}

TEST(Normals, TrianglesWeighByArea) {
    // Face 0 of the smallest sphere, reshaped: triangle (2, 1, 0) has normal (0, 0, -1) of length 1,
    // triangle (3, 1, 2) has (-2, -2, -1) of length 3. Vertex 1 is in both.
    Sphere sphere(2);
    const glm::vec3 face0[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, -2}};
    for (int i = 0; i < 4; ++i) sphere.vertices[i].position = face0[i];
    sphere.computeNormals();

    const float third = 1.0f / 3.0f, diagonal = 1.0f / std::sqrt(3.0f);
    const glm::vec3 expected[4] = {{0, 0, -1},
                                   {-diagonal, -diagonal, -diagonal},
                                   {-diagonal, -diagonal, -diagonal},
                                   {-2 * third, -2 * third, -third}};
    for (int i = 0; i < 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(sphere.vertices[i].normal[axis], expected[i][axis])
                << "vertex " << i << " axis " << axis;
}

TEST(Normals, UnitAndOutwardOnAnUndisplacedSphere) {
    for (int32_t n : {3, 8}) {
        Sphere sphere(n);
        sphere.computeNormals();
        for (const Vertex& v : sphere.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-6f) << "N " << n << " vertex " << v.index;
            EXPECT_GT(glm::dot(v.normal, v.position), 0.5f) << "N " << n << " vertex " << v.index;
        }
    }
}

TEST(Normals, RunningTwiceGivesTheSameNormals) {
    Sphere sphere(6);
    for (Vertex& v : sphere.vertices) v.position *= 1.0f + 0.05f * float(v.index % 7); // a rough surface
    sphere.computeNormals();
    const std::vector<glm::vec3> once = sphere.normals();
    sphere.computeNormals();
    EXPECT_EQ(sphere.normals(), once);
}

TEST(Normals, MovingOneVertexChangesOnlyItsNeighbourhood) {
    Sphere sphere(8);
    sphere.computeNormals();
    const std::vector<glm::vec3> before = sphere.normals();

    const int32_t face = 0, column = 3, row = 4;
    sphere.vertices[sphere.at(face, column, row)].position *= 0.9f;
    sphere.computeNormals();

    for (const Vertex& v : sphere.vertices) {
        const int32_t distance = std::max(std::abs(v.column - column), std::abs(v.row - row));
        if (v.face != face || distance > 1) {
            EXPECT_EQ(v.normal, before[v.index]) << "far vertex " << v.index;
        }
    }
    for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int32_t i = sphere.at(face, column + dc, row + dr);
        EXPECT_NE(sphere.vertices[i].normal, before[i]) << "neighbour " << i;
    }
}

TEST(Normals, EdgeCopiesIgnoreTheNextFace) {
    Sphere flat(3);
    flat.computeNormals();
    const std::vector<glm::vec3> undisplaced = flat.normals();

    // Lifting face 1 opens the seams between it and its neighbours; face 0 must not notice.
    Sphere lifted(3);
    for (Vertex& v : lifted.vertices)
        if (v.face == 1) v.position *= 1.5f;
    lifted.computeNormals();
    for (const Vertex& v : lifted.vertices) {
        if (v.face == 0) {
            EXPECT_EQ(v.normal, undisplaced[v.index]) << "vertex " << v.index;
        }
    }

    // Two copies of one edge point, one per face, each leaning toward its own face.
    const int32_t onFace0 = flat.at(0, 2, 1), onFace1 = flat.at(1, 0, 1);
    const glm::vec3 n0 = flat.vertices[onFace0].normal, n1 = flat.vertices[onFace1].normal;
    EXPECT_NEAR(glm::distance(flat.vertices[onFace0].position, flat.vertices[onFace1].position), 0.0f, 1e-6f);
    EXPECT_GT(glm::dot(n0, kFaceAxis[0]), glm::dot(n0, kFaceAxis[1]));
    EXPECT_GT(glm::dot(n1, kFaceAxis[1]), glm::dot(n1, kFaceAxis[0]));
}
