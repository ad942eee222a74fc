#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"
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

TEST(Normals, SmallestSphereGivesEachCubeCornerOneNormalFromItsThreeFaces) {
    Sphere sphere(2);
    sphere.computeNormals();
    // Every vertex is a copy of a cube corner. The point's normal leans toward the cube's diagonal there,
    // not toward the axis of the face the copy sits on, and its three copies carry it bit for bit.
    for (const Vertex& v : sphere.vertices) {
        const glm::vec3 diagonal = glm::sign(v.position) / std::sqrt(3.0f);
        EXPECT_GT(glm::dot(v.normal, diagonal), 0.9f) << "vertex " << v.index;
        EXPECT_LT(glm::dot(v.normal, kFaceAxis[v.face]), 0.9f) << "vertex " << v.index;
        const PointCopies copies = copiesOfPoint(v.index, 2);
        ASSERT_EQ(copies.count, 3);
        for (int32_t k = 0; k < copies.count; ++k)
            EXPECT_EQ(
                std::memcmp(&v.normal, &sphere.vertices[size_t(copies.vertices[k])].normal, sizeof v.normal),
                0)
                << "vertex " << v.index << " copy " << copies.vertices[k];
    }
}

TEST(Normals, TrianglesWeighByArea) {
    // Face 0 of N = 4 laid on the plane z = 0 at (column, row), with vertex (2, 1) lowered to z = -2.
    // Around vertex (1, 1) four triangles keep normal (0, 0, -1) of length 1, and two tilt: (-2, -2, -1)
    // of length 3 and (-2, 0, -1) of length sqrt(5). Weighed by area the sum is (-4, -2, -6). Only the
    // face's inside is looked at: its border no longer meets the other faces.
    Sphere sphere(4);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            sphere.vertices[size_t(sphere.at(0, column, row))].position = {float(column), float(row), 0.0f};
    sphere.vertices[size_t(sphere.at(0, 2, 1))].position.z = -2.0f;
    sphere.computeNormals();

    const glm::vec3 expected = glm::vec3(-2, -1, -3) / std::sqrt(14.0f);
    const glm::vec3 normal = sphere.vertices[size_t(sphere.at(0, 1, 1))].normal;
    for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(normal[axis], expected[axis]) << "axis " << axis;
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

TEST(Normals, EdgeCopiesShareTheNormalOfEveryFaceAroundThem) {
    const int32_t n = 5, k = n - 1;
    Sphere flat(n);
    flat.computeNormals();

    // Lifting the +x side (face 1 and the copies of its border: one position a point) tilts the
    // triangles of face 0 next to that edge; face 0 further in must not notice.
    Sphere lifted(n);
    for (Vertex& v : lifted.vertices) {
        const glm::vec3 p = v.position;
        if (p.x >= std::fabs(p.y) && p.x >= std::fabs(p.z)) v.position *= 1.5f;
    }
    lifted.computeNormals();
    for (const Vertex& v : lifted.vertices)
        if (v.face == 0 && v.column <= k - 2) {
            EXPECT_EQ(v.normal, flat.vertices[size_t(v.index)].normal) << "vertex " << v.index;
        }

    // One edge point, one copy on each face: both carry one normal, bit for bit, and on the undisplaced
    // sphere it leans toward neither face.
    for (const Sphere* sphere : {&flat, &lifted}) {
        const glm::vec3 n0 = sphere->vertices[size_t(sphere->at(0, k, 2))].normal;
        const glm::vec3 n1 = sphere->vertices[size_t(sphere->at(1, 0, 2))].normal;
        EXPECT_EQ(std::memcmp(&n0, &n1, sizeof n0), 0);
    }
    const glm::vec3 edge = flat.vertices[size_t(flat.at(0, k, 2))].normal;
    EXPECT_NEAR(glm::dot(edge, kFaceAxis[0]), glm::dot(edge, kFaceAxis[1]), 1e-6f);
    EXPECT_NE(lifted.vertices[size_t(lifted.at(0, k, 2))].normal, edge);
}
