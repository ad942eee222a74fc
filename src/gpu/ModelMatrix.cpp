/*
 * Builds a model matrix by multiplying each step onto the right of the last, so the calls stand in
 * the reverse of the order a point meets them.
 */
#include "gpu/ModelMatrix.h"

#include <glm/gtc/matrix_transform.hpp>

glm::mat4 composeModelMatrix(const glm::vec3& position, const glm::vec3& rotation, const glm::vec3& scale) {
    glm::mat4 m(1.0f);
    m = glm::translate(m, position);
    m = glm::rotate(m, rotation.x * kDegreesToRadians, glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, rotation.y * kDegreesToRadians, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, rotation.z * kDegreesToRadians, glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::scale(m, scale);
    return m;
}
