#include "planet/fast/DropletReach.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "planet/DropletPhysics.h"
#include "planet/FaceFrames.h"
#include "planet/GridPlace.h"

namespace fast {

double dropletTouch(int32_t n, int32_t brushReach) {
    // The cell's corners (two steps from the base, itself within one step and a half of the droplet), and
    // the brush (walked, at most `reach` steps each way). One per cent more for rounding.
    const double steps = 4.0 + 2.0 * double(brushReach);
    return 1.01 * steps * 2.0 / double(std::max(1, n - 1));
}

double dropletReach(int32_t n, int32_t lifetime, int32_t brushReach) {
    // Its lifetime of steps, then what it touches where it stops.
    return 1.01 * double(std::max(0, lifetime)) * 2.0 / double(std::max(1, n - 1)) +
           dropletTouch(n, brushReach);
}

glm::vec3 dropletCentre(int32_t n, Random15 random) {
    return dropletCentre(n, dropletFirstPlace(n, random));
}

glm::vec3 dropletCentre(int32_t n, DropletPosition p) {
    const FaceFrame& f = kFaceFrames[p.face];
    const float step = 1.0f / float(n - 1);
    return glm::normalize(f.origin + f.columnAxis * (p.x * step) + f.rowAxis * (p.y * step));
}

} // namespace fast
