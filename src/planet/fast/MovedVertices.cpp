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
    const size_t side = size_t(2 * reach + 1);
    if (moved.vertices.size() + moved.squareCentres.size() * side * side > vertexCount) {
        moved.vertices.clear();
        moved.squareCentres.clear();
        moved.everything = true;
    }
}

} // namespace fast
