#pragma once
// A test terrain for droplets: hills, valleys under the sea (1.01) and, where `plateau`, a perfectly
// level tableland above it, on which a droplet finds no slope and draws a fresh direction.
#include <cmath>
#include <cstdint>
#include <vector>

#include "planet/CubeSphere.h"
#include "planet/DropletPhysics.h"

inline std::vector<Vertex> terrain(int32_t n, bool plateau) {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    buildVertices(vertices, indices, n);
    for (Vertex& v : vertices) {
        const glm::vec3 p = v.position;
        const float hills = 1.03f + 0.04f * std::sin(6.0f * p.x + 1.0f) * std::cos(5.0f * p.y) +
                            0.01f * std::sin(13.0f * p.z);
        setVertexHeight(vertices, v.index, plateau && p.y > 0.3f ? 1.05f : hills);
    }
    // Every copy of a border point with one position, as the planet keeps them.
    for (Vertex& v : vertices) v.position = vertices[size_t(canonicalCopy(v.index, n))].position;
    return vertices;
}
