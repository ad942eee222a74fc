#pragma once
// The fixed camera and the keyboard's effect on the planet's transform.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// The camera stands here looking down -z, and never moves: zooming moves the planet.
constexpr glm::vec3 kCameraPosition{0.0f, 0.0f, 5.0f};
constexpr float kNearPlane = 0.1f;
// How far the planet's highest point stays from the camera: past the near plane, so the near surface
// is never cut away, and close enough that the surface fills the window.
constexpr float kSurfaceMargin = 1.5f * kNearPlane;

// The nearest the planet's centre may come along z, for a planet whose highest point lies `surfaceReach`
// from its centre (its largest vertex length times its radius): what keys, wheel and radius all keep.
constexpr float nearestPlanetZ(float surfaceReach) {
    return kCameraPosition.z - surfaceReach - kSurfaceMargin;
}
// Pushes the planet back out to `nearestZ` when it is nearer (a radius raised while zoomed in).
void keepPlanetBeyond(float nearestZ, glm::vec3& position);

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
// group only the first key held acts (W/S; A/D; X/Z/Q/E; C/V; R/F). S stops the planet at `nearestZ`.
void applyNavigationKeys(const NavigationKeys& keys, float deltaTime, float nearestZ, glm::vec3& position,
                         glm::vec3& rotation);
