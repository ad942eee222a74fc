#include "planet/fast/MovedVertices.h"

namespace fast {

void resetMovedVertices(MovedVertices& moved, size_t vertexCount) {
    moved.vertices.clear();
    moved.squareCentres.clear();
    moved.everything = false;
    moved.affected.assign((vertexCount + 63) / 64, 0);
}

} // namespace fast
