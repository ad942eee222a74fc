#include "planet/Normals.h"

#include <glm/geometric.hpp>

#include "planet/CubeSphere.h"
#include "planet/EdgeCopies.h"

void computeNormals(std::span<Vertex> vertices, std::span<const uint32_t> indices, int32_t n) {
    for (Vertex& v : vertices) v.normal = glm::vec3(0.0f);

    // Only the grid triangles: the seam triangles after them would tie each edge copy to the next face.
    addTriangleNormals(vertices, indices.first(size_t(gridIndexCount(n))));
    sumOverEdgeCopies(vertices, n);
    for (Vertex& v : vertices) v.normal = v.normal / glm::length(v.normal);
}

void addTriangleNormals(std::span<Vertex> vertices, std::span<const uint32_t> triangles) {
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        const glm::vec3 p0 = vertices[i0].position;
        // Unnormalised, so each triangle weighs by its area.
        const glm::vec3 normal = glm::cross(vertices[i1].position - p0, vertices[i2].position - p0);
        vertices[i0].normal += normal;
        vertices[i1].normal += normal;
        vertices[i2].normal += normal;
    }
}

void sumOverEdgeCopies(std::span<Vertex> vertices, int32_t n) {
    forEachBorderVertex(n, [&](int32_t v) {
        const PointCopies copies = copiesOfPoint(v, n);
        if (copies.vertices[0] != v) return; // the point is summed from its canonical copy
        glm::vec3 sum = vertices[size_t(copies.vertices[0])].normal;
        for (int32_t k = 1; k < copies.count; ++k) sum += vertices[size_t(copies.vertices[k])].normal;
        for (int32_t k = 0; k < copies.count; ++k) vertices[size_t(copies.vertices[k])].normal = sum;
    });
}
