#include "io/Palette.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {

// The shader's constants.
constexpr float kSeaLevel = 1.0f;
constexpr float kDeepWater = 0.08f;
constexpr float kFlatHeightScale = 0.2f;

glm::vec3 mix(glm::vec3 a, glm::vec3 b, float t) {
    return a * (1.0f - t) + b * t;
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A smoothstep that degrades to a hard step when its width is zero.
float blendStep(float edge, float width, float x) {
    if (width <= 0.0f) return x >= edge ? 1.0f : 0.0f;
    return smoothstep(edge - width, edge + width, x);
}

glm::vec3 waterColour(const PlanetSettings& s, float depth) {
    const float t = std::clamp(depth / kDeepWater, 0.0f, 1.0f);
    return mix(s.shallowOceanCol, s.deepOceanCol, std::sqrt(t));
}

glm::vec3 landColour(const PlanetSettings& s, float height, float steepness) {
    glm::vec3 colour = mix(s.shoreCol, s.grassCol, blendStep(s.shoreHeight, s.shoreBlend * 0.5f, height));
    const float flatLimit = kSeaLevel + s.maxFlatHeight * kFlatHeightScale;
    colour = mix(colour, s.steepCol, blendStep(flatLimit, s.steepBlend * kFlatHeightScale * 0.5f, height));
    const float steep = blendStep(s.steepThreshold, s.steepBlend * 0.5f, steepness);
    return mix(colour, s.steepCol, steep);
}

float steepnessOf(glm::vec3 up, glm::vec3 normal) {
    // A vertex without a normal counts as flat, where the shader would have nothing to draw.
    const float normalLength = glm::length(normal);
    const glm::vec3 n = normalLength > 0.0f ? normal / normalLength : up;
    return 1.0f - std::clamp(glm::dot(n, up), 0.0f, 1.0f);
}

} // namespace

glm::vec3 surfaceColour(const PlanetSettings& s, glm::vec3 position, glm::vec3 normal) {
    const float height = glm::length(position);
    const glm::vec3 up = height > 0.0f ? position / height : glm::vec3(0.0f);
    if (s.erosionTest != 0) return glm::vec3(steepnessOf(up, normal));

    const float waterWeight = 1.0f - blendStep(kSeaLevel, s.oceanBlend * 0.5f, height);
    // Most of a planet is wholly land or wholly water, where the mix would give that side's colour
    // unchanged (up to the sign of a zero): the other side is not worked out.
    if (waterWeight == 0.0f) return landColour(s, height, steepnessOf(up, normal));
    if (waterWeight == 1.0f) return waterColour(s, kSeaLevel - height);
    return mix(landColour(s, height, steepnessOf(up, normal)), waterColour(s, kSeaLevel - height),
               waterWeight);
}
