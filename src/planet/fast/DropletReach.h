#pragma once
// How far a droplet's work can reach from where it starts: droplets whose balls do not meet touch
// different vertices, so the parallel droplets (ParallelDroplets.h) may run them at once.
#include <cstdint>

#include <glm/vec3.hpp>

#include "planet/DropletPhysics.h"
#include "planet/Random.h"

namespace fast {

// The radius of the ball, as a chord of the unit sphere, that holds all a droplet touches around its
// start. A grid step is at most 2 / (N - 1) long on the cube (across a face edge too: the crossing
// unfolds the neighbouring face), and the sphere is the cube's points scaled to unit length, which moves
// no two of them further apart.
double dropletReach(int32_t n, int32_t lifetime, int32_t brushReach);
// The radius of the ball, as a chord of the unit sphere, that holds all a droplet touches around one
// place it passes (dropletCentre of it): the corners of the cell there and its brush. dropletReach of a
// lifetime of 0.
double dropletTouch(int32_t n, int32_t brushReach);

// Where a droplet that starts from `random` begins, on the unit sphere: its first place on the cube,
// pushed out. Arithmetic alone: the droplets' memory is not touched before they run. n is at least 2.
glm::vec3 dropletCentre(int32_t n, Random15 random);
// The same from its first place on the cube (dropletFirstPlace).
glm::vec3 dropletCentre(int32_t n, DropletPosition first);

} // namespace fast
