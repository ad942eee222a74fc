// The copies of an edge or corner point as one point of the surface: which vertices they are, one
// position and one normal on every copy after generation and after erosion, on both paths, and the rest of
// the planet as it was before the copies were joined.
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"
#include "planet/PlanetModel.h"
#include "planet/Random.h"
#include "planet/fast/Normals.h"

namespace {

const char* pathName(ComputePath path) {
    return path == ComputePath::Fast ? "fast" : "reference";
}

class PlanetCase : public testing::Test {};

// The first copy of a point that differs from its canonical copy in position or normal, or "".
std::string firstSplitPoint(const std::vector<Vertex>& vertices, int32_t n) {
    std::string split;
    forEachBorderVertex(n, [&](int32_t v) {
        const PointCopies copies = copiesOfPoint(v, n);
        const Vertex& canonical = vertices[size_t(copies.vertices[0])];
        const Vertex& copy = vertices[size_t(v)];
        if (!split.empty()) return;
        if (std::memcmp(&canonical.position, &copy.position, sizeof(glm::vec3)) != 0)
            split = "position of vertex " + std::to_string(v);
        else if (std::memcmp(&canonical.normal, &copy.normal, sizeof(glm::vec3)) != 0)
            split = "normal of vertex " + std::to_string(v);
    });
    return split;
}

int32_t stepsFromFaceBorder(const Vertex& v, int32_t n) {
    return std::min({v.column, v.row, n - 1 - v.column, n - 1 - v.row});
}

// FNV-1a over the positions of the vertices at least `positionSteps` from every face border and the
// normals of those at least `normalSteps` from it, in index order.
uint64_t hashAwayFromBorders(const std::vector<Vertex>& vertices, int32_t n, int32_t positionSteps,
                             int32_t normalSteps) {
    uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&h](const glm::vec3& value) {
        unsigned char bytes[sizeof(glm::vec3)];
        std::memcpy(bytes, &value, sizeof bytes);
        for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    };
    for (const Vertex& v : vertices) {
        const int32_t steps = stepsFromFaceBorder(v, n);
        if (steps >= positionSteps) mix(v.position);
        if (steps >= normalSteps) mix(v.normal);
    }
    return h;
}

} // namespace

TEST(CopiesOfPoint, EveryEdgePointHasTwoCopiesAndEveryCubeCornerThree) {
    for (const int32_t n : {2, 3, 4, 7, 40}) {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        buildVertices(vertices, indices, n);
        int32_t edgePoints = 0, cornerPoints = 0;
        forEachBorderVertex(n, [&](int32_t v) {
            const PointCopies copies = copiesOfPoint(v, n);
            ASSERT_TRUE(copies.count == 2 || copies.count == 3) << "N " << n << " vertex " << v;
            std::set<int32_t> faces;
            for (int32_t k = 0; k < copies.count; ++k) {
                const int32_t c = copies.vertices[k];
                faces.insert(vertices[size_t(c)].face);
                if (k > 0) {
                    EXPECT_LT(copies.vertices[k - 1], c) << "ascending, N " << n << " vertex " << v;
                }
                // Every copy names the same copies.
                const PointCopies back = copiesOfPoint(c, n);
                ASSERT_EQ(back.count, copies.count) << "N " << n << " vertex " << v << " copy " << c;
                for (int32_t j = 0; j < copies.count; ++j)
                    EXPECT_EQ(back.vertices[j], copies.vertices[j]) << "N " << n << " vertex " << v;
                EXPECT_EQ(std::memcmp(&vertices[size_t(c)].position, &vertices[size_t(v)].position,
                                      sizeof(glm::vec3)),
                          0)
                    << "one position, N " << n << " vertex " << v << " copy " << c;
            }
            EXPECT_EQ(int32_t(faces.size()), copies.count) << "one copy a face, N " << n << " vertex " << v;
            if (copies.vertices[0] == v) ++(copies.count == 3 ? cornerPoints : edgePoints);
        });
        EXPECT_EQ(cornerPoints, 8) << "N " << n;
        EXPECT_EQ(edgePoints, 12 * (n - 2)) << "N " << n;
    }
}

TEST(CopiesOfPoint, AwayFromTheFaceBordersAVertexIsItsOwnPoint) {
    const int32_t n = 6;
    for (const GridPlace p : {GridPlace{1, 1, 0}, GridPlace{4, 4, 3}, GridPlace{2, 3, 5}}) {
        const PointCopies copies = copiesOfPoint(p, n);
        EXPECT_EQ(copies.count, 1);
        EXPECT_EQ(copies.vertices[0], vertexAt(n, p));
        EXPECT_EQ(canonicalCopy(p, n), vertexAt(n, p));
    }
}

using OnePoint = PlanetCase;

TEST_F(OnePoint, AGeneratedPlanetGivesEveryCopyOnePositionAndOneNormal) {
    for (const ComputePath path : {ComputePath::Reference, ComputePath::Fast})
        for (const int32_t n : {2, 3, 5, 17, 40}) {
            PlanetModel planet(path);
            planet.settings.meshDetail = n;
            planet.generate();
            EXPECT_EQ(firstSplitPoint(planet.vertices, n), "") << pathName(path) << ", N " << n;
        }
}

TEST_F(OnePoint, ErosionKeepsEveryCopyAtOnePositionAndOneNormal) {
    struct Case {
        const char* name;
        int32_t detail;
        int32_t batches;
        int32_t dropletsPerBatch;
    };
    // Small grids, so that most droplets reach an edge or a corner.
    const Case cases[] = {
        {"detail 3", 3, 2, 500},
        {"detail 5", 5, 4, 1000},
        {"detail 17", 17, 10, 2000},
        {"detail 40", 40, 10, 2000},
    };
    for (const Case& c : cases)
        for (const ComputePath path : {ComputePath::Reference, ComputePath::Fast}) {
            PlanetModel planet(path);
            planet.settings.meshDetail = c.detail;
            planet.settings.dropletsPerBatch = c.dropletsPerBatch;
            planet.generate();
            const std::vector<Vertex> generated = planet.vertices;
            std::vector<VertexRange> changed;
            for (int32_t b = 0; b < c.batches; ++b) {
                ASSERT_TRUE(planet.erodeArrays(changed));
                ASSERT_EQ(firstSplitPoint(planet.vertices, c.detail), "")
                    << c.name << ", " << pathName(path) << ", batch " << b;
            }
            // Some edge point moved, or the case shows nothing.
            int32_t movedEdgeVertices = 0;
            forEachBorderVertex(c.detail, [&](int32_t v) {
                movedEdgeVertices += generated[size_t(v)].position != planet.vertices[size_t(v)].position;
            });
            EXPECT_GT(movedEdgeVertices, 0) << c.name << ", " << pathName(path);

            // The normals the batches left, copies included, are what a full pass gives.
            std::vector<Vertex> full = planet.vertices;
            fast::computeNormals(full, c.detail);
            for (size_t v = 0; v < full.size(); ++v)
                ASSERT_EQ(std::memcmp(&full[v].normal, &planet.vertices[v].normal, sizeof(glm::vec3)), 0)
                    << c.name << ", " << pathName(path) << ", vertex " << v;
        }
}

TEST_F(OnePoint, AwayFromTheEdgesThePlanetIsAsBeforeTheCopiesWereJoined) {
    // Hashes of the planet as it came out before the copies of an edge point were joined, over the
    // vertices far enough from every face border. Joining moves the copies by their last bits and
    // changes their normals; an inside vertex next to a border sums triangles that touch it, so its
    // normal may change too (one step). Under erosion a difference can travel with the first droplet
    // that reads it: at most its lifetime in cells (one a step), plus its cell and the brush's reach of
    // two, plus the normals' ring: K = lifetime + 4. Later droplets that read the changed terrain carry
    // it further, so the eroded case runs one short batch of short-lived droplets on a large grid.
    struct Case {
        const char* name;
        int32_t detail;
        int32_t lifetime;
        int32_t batches;
        int32_t positionSteps, normalSteps;
        uint64_t hash;
    };
    const Case cases[] = {
        {"generated, detail 40", 40, 30, 0, 1, 2, 0x2b73655cee4e6f21ULL},
        {"one batch of 2000 eight-step droplets, detail 100", 100, 8, 1, 12, 12, 0x3c316e7cee7bdcdaULL},
    };
    for (const Case& c : cases)
        for (const ComputePath path : {ComputePath::Reference, ComputePath::Fast}) {
            PlanetModel planet(path);
            planet.settings.meshDetail = c.detail;
            planet.settings.maxDropletLifetime = c.lifetime;
            planet.generate();
            std::vector<VertexRange> changed;
            for (int32_t b = 0; b < c.batches; ++b) ASSERT_TRUE(planet.erodeArrays(changed));
            EXPECT_EQ(hashAwayFromBorders(planet.vertices, c.detail, c.positionSteps, c.normalSteps), c.hash)
                << c.name << ", " << pathName(path);
            // The copies did change: the same hash over every vertex would not hold.
            EXPECT_NE(hashAwayFromBorders(planet.vertices, c.detail, 0, 0), c.hash) << c.name;
        }
}
