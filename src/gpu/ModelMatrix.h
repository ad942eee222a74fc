#pragma once
// Translate x RotateX x RotateY x RotateZ x Scale, angles in degrees: applied to a point, it scales
// first, turns about Z, then Y, then X, and translates last.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

constexpr float kDegreesToRadians = 0.017453292f;

glm::mat4 composeModelMatrix(const glm::vec3& position, const glm::vec3& rotation, const glm::vec3& scale);
