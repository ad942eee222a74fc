#pragma once
// Reading the planet's surface at any direction: the cube face the direction passes through, its
// fractional grid coordinates there, and the height bilinearly interpolated from the four vertices of
// that grid cell.
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "gpu/Vertex.h"

struct FacePoint {
    int32_t face = 0;
    float column = 0.0f; // 0 ... N - 1
    float row = 0.0f;    // 0 ... N - 1
};

// `direction` need not be unit length but must not be zero.
FacePoint facePointOf(glm::vec3 direction, int32_t n);

// Each vertex's height (distance from the centre), in vertex order: what sampleHeight reads.
std::vector<float> vertexHeights(std::span<const Vertex> vertices);

// Height of the surface in `direction`, from the vertex heights of a grid of detail n.
float sampleHeight(std::span<const float> heights, int32_t n, glm::vec3 direction);
