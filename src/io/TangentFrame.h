#pragma once
// The tangent frame of the smooth sphere in the equirectangular layout (Equirectangular.h): the frame a UV
// sphere with that layout has, which tangent-space normal maps are written in and textured meshes carry.
// OpenGL's convention (green up): +X toward increasing u (east, right in the image), +Y toward the top
// of the image (north), +Z out of the surface.
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "io/Equirectangular.h"

struct TangentFrame {
    glm::vec3 tangent{1.0f, 0.0f, 0.0f};   // east: d/dlon, at unit length
    glm::vec3 bitangent{0.0f, 1.0f, 0.0f}; // north: cross(normal, tangent)
    glm::vec3 normal{0.0f, 0.0f, 1.0f};    // the radial direction
};

// Unit east at a longitude, (cos lon, 0, -sin lon): it depends on the longitude alone.
inline glm::vec3 eastAt(double longitude) {
    return {float(std::cos(longitude)), 0.0f, float(-std::sin(longitude))};
}

// The frame at `direction` with east taken at `longitude`: for a vertex at a pole, where east is
// undefined, the longitude its texture coordinate gives it. Precondition: direction is not zero.
inline TangentFrame sphereFrame(glm::vec3 direction, double longitude) {
    TangentFrame frame;
    frame.normal = glm::normalize(direction);
    frame.tangent = eastAt(longitude);
    frame.bitangent = glm::cross(frame.normal, frame.tangent);
    return frame;
}

// The frame at `direction`, east at its own longitude (longitudeOf: 0 on the polar axis, so a pole has
// the frame of longitude 0). Precondition: direction is not zero.
inline TangentFrame sphereFrame(glm::vec3 direction) {
    return sphereFrame(direction, longitudeOf(direction));
}

// A unit vector given in the planet's frame, in the tangent frame's coordinates.
inline glm::vec3 toTangentSpace(const TangentFrame& frame, glm::vec3 v) {
    return {glm::dot(v, frame.tangent), glm::dot(v, frame.bitangent), glm::dot(v, frame.normal)};
}
