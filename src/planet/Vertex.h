#pragma once
// The one vertex record. Its bytes are also the vertex-buffer layout the planet shader reads,
// so the field order and offsets are part of the GPU interface (locations 0-3 read the first four).
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct Vertex {
    glm::vec3 position{0.0f}; // offset 0
    glm::vec3 colour{1.0f};   // offset 12
    glm::vec2 texCoord{0.0f}; // offset 24
    glm::vec3 normal{0.0f};   // offset 32
    int32_t index = 0;        // offset 44: own place in the vertex array
    int32_t column = 0;       // offset 48
    int32_t row = 0;          // offset 52
    int32_t face = 0;         // offset 56
};

static_assert(sizeof(Vertex) == 60, "Vertex must stay 60 bytes: it is the GPU layout");
static_assert(offsetof(Vertex, colour) == 12 && offsetof(Vertex, texCoord) == 24 &&
              offsetof(Vertex, normal) == 32 && offsetof(Vertex, index) == 44 &&
              offsetof(Vertex, column) == 48 && offsetof(Vertex, row) == 52 && offsetof(Vertex, face) == 56);
