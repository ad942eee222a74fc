#pragma once
// A mesh with texture coordinates in the maps' equirectangular layout (Equirectangular.h), so that the
// colour and normal maps lie on it as they lie on the planet. The image's left and right edges meet at
// the +-180 degree meridian (the seam, x = 0 on the -z side): every triangle the seam crosses is cut
// there, and the points on the seam are kept twice, at u = 0 for the triangles west of it and u = 1 for
// those east of it. A pole has no longitude: a triangle holding one is split at it, and each triangle
// with a pole corner has a copy of its own there, at the mean u of its other corners. No triangle spans
// more than half the image, and the surface keeps its shape (every point added lies on its triangle).
#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

#include "io/TangentFrame.h"
#include "planet/Vertex.h"

struct TexturedMesh {
    std::vector<Vertex> vertices; // the mesh's own, the copies and the points added, interpolated
    std::vector<glm::vec2> uvs;   // each vertex's (fraction across, fraction down from the top)
    std::vector<uint32_t> indices;
};

// Preconditions: no vertex at the centre; indices in range and a whole number of triangles.
TexturedMesh texturedMesh(std::span<const Vertex> vertices, std::span<const uint32_t> indices);

// The tangent frame a textured vertex carries: the sphere's at its position, east at the longitude its
// u gives it (a pole copy's east follows its triangle).
inline TangentFrame vertexFrame(const Vertex& vertex, glm::vec2 uv) {
    return sphereFrame(vertex.position, longitudeAcross(uv.x));
}
