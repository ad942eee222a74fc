#include "planet/DropletCrossing.h"

#include <algorithm>
#include <cmath>

#include "planet/FaceEdges.h"

namespace {

// A place on the new face's last column or row would lie in the zero-width cell beyond it, which the
// droplets never enter: such a place moves to the largest float below it.
DropletPosition insideNewFace(FacePlace<float> p, float k) {
    const float below = std::nextafter(k, 0.0f);
    return {std::clamp(p.column, 0.0f, below), std::clamp(p.row, 0.0f, below), p.face};
}

// The crossing of one edge: `along` and `beyond` as pastEdge takes them, and how a step (dx, dy) on the
// face left moves them (dAlong, dBeyond).
struct EdgeCrossing {
    float along, beyond, dAlong, dBeyond;
};

// Lands past the edge by its rule, and turns `direction` with the neighbour's frame: the unfolded faces
// are one plane, so a droplet keeps its heading over the edge instead of taking the new face's rows
// and columns for the old one's.
template <typename Rule>
DropletPosition crossBy(Rule edge, int32_t face, EdgeCrossing c, float k, DropletDirection* direction) {
    const FacePlace<float> at = pastEdge(edge, face, c.along, c.beyond, k);
    if (direction) {
        // pastEdge is affine in (along, beyond); its two unit steps give the turn (each a +-1 in one
        // coordinate and 0 in the other, rounded so that the float arithmetic leaves exactly that).
        const float alongStep = c.along < k / 2.0f ? 1.0f : -1.0f;
        const FacePlace<float> a = pastEdge(edge, face, c.along + alongStep, c.beyond, k);
        const FacePlace<float> b = pastEdge(edge, face, c.along, c.beyond + 1.0f, k);
        const float ax = std::round(a.column - at.column) * alongStep;
        const float ay = std::round(a.row - at.row) * alongStep;
        const float bx = std::round(b.column - at.column), by = std::round(b.row - at.row);
        direction->dx = ax * c.dAlong + bx * c.dBeyond;
        direction->dy = ay * c.dAlong + by * c.dBeyond;
    }
    return insideNewFace(at, k);
}

} // namespace

std::optional<DropletPosition> crossFaceEdge(float x, float y, int32_t face, int32_t n,
                                             DropletDirection* direction) {
    const float k = float(n - 1);
    const int32_t outside = int32_t(x < 0) + int32_t(y < 0) + int32_t(x >= k) + int32_t(y >= k);
    if (outside >= 2) return std::nullopt; // past a cube corner
    if (outside == 0) return DropletPosition{x, y, face};

    // Past exactly one edge (on the last column or row counts as past it, by 0).
    const float dx = direction ? direction->dx : 0.0f, dy = direction ? direction->dy : 0.0f;
    if (y >= k) return crossBy(overTopEdge<float>, face, {x, y - k, dx, dy}, k, direction);
    if (y < 0) return crossBy(underBottomEdge<float>, face, {x, -y, dx, -dy}, k, direction);
    if (x < 0) return crossBy(beforeLeftEdge<float>, face, {y, -x, dy, -dx}, k, direction);
    return crossBy(pastRightEdge<float>, face, {y, x - k, dy, dx}, k, direction);
}
