#pragma once
// The planet's surface colour as the planet shader picks it (Resources/Shaders/fragment.glsl), on the
// CPU and unlit: the palette that exported meshes carry as vertex colours. Keep the two in step.
#include <glm/vec3.hpp>

#include "planet/PlanetSettings.h"

// `position` on the mesh's unit-radius scale (its length is the height, 1.0 = sea level) and the vertex
// normal, both in the planet's own frame. Steepness is 1 - dot(normal, radial direction).
// Components are not limited to [0, 1]: colours may be set above full intensity.
glm::vec3 surfaceColour(const PlanetSettings& settings, glm::vec3 position, glm::vec3 normal);
