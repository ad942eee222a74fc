#include "planet/fast/MovedVertices.h"

namespace fast {

void resetMovedVertices(MovedVertices& moved, size_t vertexCount) {
    moved.vertices.clear();
    moved.squareCentres.clear();
    moved.everything = false;
    moved.affected.assign((vertexCount + 63) / 64, 0);
}

void keepMovedVerticesBounded(MovedVertices& moved, size_t vertexCount, int32_t reach) {
    moved.squareReach = reach;
    // A square counts as a row of its vertices: a droplet's brush moves a cell a step, so the squares of
    // one droplet overlap but for about a row each. Counted whole, one frame's droplets at detail 300
    // would pass for more vertices than the planet has, and every normal would be recomputed.
    const size_t side = size_t(2 * reach + 1);
    if (moved.vertices.size() + moved.squareCentres.size() * side > vertexCount) {
        moved.vertices.clear();
        moved.squareCentres.clear();
        moved.everything = true;
    }
}

} // namespace fast
