#pragma once
// The fixed camera and the keyboard's effect on the planet's transform.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

glm::mat4 computeViewMatrix(const glm::vec3& cameraPos, const glm::vec3& cameraFront,
                            const glm::vec3& cameraUp);
// Right-handed perspective, clip depth -1..1; aspect = width / height in single precision.
glm::mat4 computeProjectionMatrix(float fovDegrees, int framebufferWidth, int framebufferHeight,
                                  float nearPlane, float farPlane);

// Which navigation keys are down this frame.
struct NavigationKeys {
    bool w = false, s = false, a = false, d = false, x = false, z = false, q = false, e = false;
    bool c = false, v = false, r = false, f = false;
};

// Moves and turns the planet: 3 units and 60 degrees per second of deltaTime. Five key groups; within a
// group only the first key held acts (W/S; A/D; X/Z/Q/E; C/V; R/F).
void applyNavigationKeys(const NavigationKeys& keys, float deltaTime, glm::vec3& position,
                         glm::vec3& rotation);
