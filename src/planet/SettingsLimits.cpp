/*
 * Replaces each non-finite float with the value held before, a vector one component at a time.
 */
#include "planet/SettingsLimits.h"

#include <cmath>

float finiteOr(float typed, float before) {
    return std::isfinite(typed) ? typed : before;
}

glm::vec3 finiteOr(glm::vec3 typed, glm::vec3 before) {
    return {finiteOr(typed.x, before.x), finiteOr(typed.y, before.y), finiteOr(typed.z, before.z)};
}
