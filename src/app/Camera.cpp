#include "app/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "gpu/ModelMatrix.h"

glm::mat4 computeViewMatrix(const glm::vec3& cameraPos, const glm::vec3& cameraFront,
                            const glm::vec3& cameraUp) {
    return glm::lookAtRH(cameraPos, cameraPos + cameraFront, cameraUp);
}

glm::mat4 computeProjectionMatrix(float fovDegrees, int framebufferWidth, int framebufferHeight,
                                  float nearPlane, float farPlane) {
    // glm's right-handed perspective with clip depth -1..1, written out: glm asserts on a zero aspect
    // ratio in debug builds, and a minimised window reports 0 x 0. The aspect ratio 0/0 then makes the
    // projection non-finite, which draws nothing and harms nothing.
    const float aspect = float(framebufferWidth) / float(framebufferHeight);
    const float tanHalfFov = std::tan(fovDegrees * kDegreesToRadians * 0.5f);
    glm::mat4 projection(0.0f);
    projection[0][0] = 1.0f / (aspect * tanHalfFov);
    projection[1][1] = 1.0f / tanHalfFov;
    projection[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    projection[2][3] = -1.0f;
    projection[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    return projection;
}

void keepPlanetBeyond(float nearestZ, glm::vec3& position) {
    position.z = std::min(position.z, nearestZ);
}

void applyNavigationKeys(const NavigationKeys& k, float deltaTime, float nearestZ, glm::vec3& position,
                         glm::vec3& rotation) {
    const float step = 0.05f * deltaTime * 60.0f;
    const float turn = deltaTime * 60.0f;
    if (k.w)
        position.z -= step;
    else if (k.s && position.z < nearestZ)
        position.z = std::min(position.z + step, nearestZ);

    if (k.a)
        position.x -= step;
    else if (k.d)
        position.x += step;

    // Vertical moves and the y turn share one group: while X or Z is held, Q and E do nothing.
    if (k.x)
        position.y -= step;
    else if (k.z)
        position.y += step;
    else if (k.q)
        rotation.y -= turn;
    else if (k.e)
        rotation.y += turn;

    if (k.c)
        rotation.x -= turn;
    else if (k.v)
        rotation.x += turn;

    if (k.r)
        rotation.z -= turn;
    else if (k.f)
        rotation.z += turn;
}
