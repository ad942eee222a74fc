#pragma once
// The grid's positions as the height exports read them: `count` positions `stride` bytes apart, so that
// the same view spans the window's vertex records and batch mode's store of positions alone. It does not
// own them; whatever holds them must outlive it unchanged.
#include <cstddef>
#include <span>

#include <glm/vec3.hpp>

#include "planet/Vertex.h"

struct PointPositions {
    const std::byte* first = nullptr;
    size_t stride = 0;
    size_t count = 0;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Precondition: i < count.
    const glm::vec3& operator[](size_t i) const {
        return *reinterpret_cast<const glm::vec3*>(first + i * stride);
    }
};

inline PointPositions pointPositionsOf(std::span<const Vertex> vertices) {
    return {reinterpret_cast<const std::byte*>(vertices.data()) + offsetof(Vertex, position), sizeof(Vertex),
            vertices.size()};
}
