#pragma once
// Reading the planet's surface at any direction: the cube face the direction passes through, its
// fractional grid coordinates there, and the height bilinearly interpolated from the four vertices of
// that grid cell.
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>

#include "gpu/Vertex.h"

struct FacePoint {
    int32_t face = 0;
    float column = 0.0f; // 0 ... N - 1
    float row = 0.0f;    // 0 ... N - 1
};

// `direction` need not be unit length but must not be zero.
FacePoint facePointOf(glm::vec3 direction, int32_t n);

// Height (distance from the centre) of the surface in `direction`.
float sampleHeight(std::span<const Vertex> vertices, int32_t n, glm::vec3 direction);
