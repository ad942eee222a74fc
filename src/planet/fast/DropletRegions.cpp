#include "planet/fast/DropletRegions.h"

#include <algorithm>
#include <array>

#include <glm/geometric.hpp>

#include "planet/FaceFrames.h"

namespace fast {

namespace {

// The faces in an order where each touches the next, and the first three meet at a corner (as the last
// three do): two threads then get three faces each around opposite corners.
constexpr std::array<int32_t, 6> kFaceOrder = {0, 1, 4, 2, 3, 5};

// A block as a cap of the unit sphere that holds it: its centre and radius, as chords. A block's edges
// are lines on the cube face, so great circles on the sphere: the block is convex there, and the point
// of it furthest from the centre is a corner.
struct BlockCap {
    glm::dvec3 centre{0.0};
    double radius = 0;
};

glm::dvec3 onSphere(const FaceFrame& f, double column, double row) {
    const double step = 1.0 / double(kRegionBlocksAcross);
    return glm::normalize(glm::dvec3(f.origin) + glm::dvec3(f.columnAxis) * (column * step) +
                          glm::dvec3(f.rowAxis) * (row * step));
}

BlockCap capOf(int32_t block) {
    const int32_t face = block / (kRegionBlocksAcross * kRegionBlocksAcross);
    const int32_t row = block / kRegionBlocksAcross % kRegionBlocksAcross;
    const int32_t column = block % kRegionBlocksAcross;
    const FaceFrame& f = kFaceFrames[face];
    BlockCap cap{onSphere(f, column + 0.5, row + 0.5), 0.0};
    for (int32_t corner = 0; corner < 4; ++corner)
        cap.radius = std::max(cap.radius,
                              glm::distance(cap.centre, onSphere(f, column + corner % 2, row + corner / 2)));
    // The droplets' centres are worked out in float, a little off the sphere and the block's edges.
    cap.radius = cap.radius * 1.001 + 1e-5;
    return cap;
}

// The blocks face after face in kFaceOrder, each face's rows back and forth: neighbours in this order
// are neighbours on the planet, so a run of it is one piece.
std::vector<int32_t> blockOrder() {
    std::vector<int32_t> order;
    order.reserve(kRegionBlocks);
    for (int32_t face : kFaceOrder)
        for (int32_t row = 0; row < kRegionBlocksAcross; ++row)
            for (int32_t k = 0; k < kRegionBlocksAcross; ++k) {
                const int32_t column = row % 2 == 0 ? k : kRegionBlocksAcross - 1 - k;
                order.push_back((face * kRegionBlocksAcross + row) * kRegionBlocksAcross + column);
            }
    return order;
}

void findBorders(DropletRegions& regions) {
    for (int32_t b = 0; b < kRegionBlocks; ++b) {
        regions.border[size_t(b)] = 0;
        for (int32_t k = regions.nearFirst[size_t(b)]; k < regions.nearFirst[size_t(b) + 1]; ++k)
            if (regions.owner[size_t(regions.nearBlocks[size_t(k)])] != regions.owner[size_t(b)]) {
                regions.border[size_t(b)] = 1;
                break;
            }
    }
}

} // namespace

DropletRegions makeDropletRegions(int32_t n, double near, unsigned threads) {
    DropletRegions regions;
    regions.n = n;
    regions.near = near;
    regions.threads = std::max(1u, threads);
    regions.owner.assign(kRegionBlocks, 0);
    regions.border.assign(kRegionBlocks, 0);
    regions.cost.assign(kRegionBlocks, 1.0);
    std::vector<BlockCap> caps;
    for (int32_t b = 0; b < kRegionBlocks; ++b) caps.push_back(capOf(b));
    for (int32_t b = 0; b < kRegionBlocks; ++b) {
        regions.nearFirst.push_back(int32_t(regions.nearBlocks.size()));
        for (int32_t c = 0; c < kRegionBlocks; ++c)
            if (glm::distance(caps[size_t(b)].centre, caps[size_t(c)].centre) <
                near + caps[size_t(b)].radius + caps[size_t(c)].radius)
                regions.nearBlocks.push_back(c);
    }
    regions.nearFirst.push_back(int32_t(regions.nearBlocks.size()));
    shareRegions(regions);
    return regions;
}

bool shareRegions(DropletRegions& regions) {
    static const std::vector<int32_t> order = blockOrder();
    double total = 0;
    for (double c : regions.cost) total += c;
    bool changed = false;
    double before = 0;
    for (int32_t b : order) {
        // The thread whose share of the total this block's middle falls in.
        const double middle = before + 0.5 * regions.cost[size_t(b)];
        const unsigned thread =
            total > 0 ? std::min(regions.threads - 1, unsigned(middle / total * double(regions.threads))) : 0;
        before += regions.cost[size_t(b)];
        changed |= regions.owner[size_t(b)] != thread;
        regions.owner[size_t(b)] = uint16_t(thread);
    }
    findBorders(regions);
    return changed;
}

} // namespace fast
