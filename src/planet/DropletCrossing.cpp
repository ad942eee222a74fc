#include "planet/DropletCrossing.h"

#include <cmath>

#include "planet/FaceEdges.h"

namespace {

DropletPosition positionAt(FacePlace<float> p) {
    return {p.column, p.row, p.face};
}

// A step a hair short of the edge, -ulp(N)/2 < x < 0, gives x + N == N after rounding: past the new
// face's last column. The droplet stays on that face's edge cell instead.
float ringColumnFrom(float x, float size) {
    const float column = x + size;
    return column < size ? column : std::nextafter(size, 0.0f);
}

DropletPosition beforeFirstColumn(DropletPosition p, float k, float size) {
    DropletPosition crossed = positionAt(beforeLeftEdge(p.face, p.y, k));
    if (isRingFace(p.face)) crossed.x = ringColumnFrom(p.x, size);
    return crossed;
}

DropletPosition pastLastColumn(DropletPosition p, float k, float size) {
    DropletPosition crossed = positionAt(pastRightEdge(p.face, p.y, k));
    if (isRingFace(p.face)) crossed.x = p.x - size;
    return crossed;
}

} // namespace

std::optional<DropletPosition> crossFaceEdge(float x, float y, int32_t face, int32_t n) {
    const float k = float(n - 1);
    const float size = float(n);
    const int32_t outside = int32_t(x < 0) + int32_t(y < 0) + int32_t(x >= k) + int32_t(y >= k);
    if (outside >= 2) return std::nullopt; // past a cube corner

    // Each rule sees what the one before left.
    DropletPosition p{x, y, face};
    if (outside == 0) return p;
    if (p.y >= size) p = positionAt(overTopEdge(p.face, p.x, k));
    if (p.y < 0) p = positionAt(underBottomEdge(p.face, p.x, k));
    if (p.x < 0)
        p = beforeFirstColumn(p, k, size);
    else if (p.x >= size)
        p = pastLastColumn(p, k, size);
    return p;
}
