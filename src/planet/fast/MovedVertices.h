#pragma once
// What the fast droplets moved since it was last taken, noted cheaply while they run, for the normals
// and the upload that follow (fast/Normals.h takes it).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fast {

// Single vertices (may repeat), and the centres of brushes that lay inside their face, each of which
// moved vertices within `squareReach` rows and columns of it.
struct MovedVertices {
    std::vector<int32_t> vertices;
    std::vector<int32_t> squareCentres;
    int32_t squareReach = 0;
    // Set instead of listing more than there are vertices (batches run without taking the list): then
    // everything counts as moved.
    bool everything = false;
    std::vector<uint64_t> affected; // scratch of takeAffectedRanges: one bit per vertex, clear between uses
};

// Sizes `moved` for a new grid of `vertexCount` vertices, with nothing moved.
void resetMovedVertices(MovedVertices& moved, size_t vertexCount);

// Before more droplets note what they move with brushes of `reach`: once the notes would outnumber the
// vertices, everything counts as moved and the notes start again.
void keepMovedVerticesBounded(MovedVertices& moved, size_t vertexCount, int32_t reach);

} // namespace fast
