#pragma once
// The vertices' positions alone, 16 bytes each: what the fast droplets on one thread read and write. A
// droplet reads the corners of the cells it passes and wears its brush around them; in the 60-byte
// vertices a brush row of seven vertices spans seven or eight cache lines, here two, and the whole copy is
// a quarter of the vertex array, so much more of it stays in the caches. The droplets move the copy's
// positions and mark what they moved; the marked positions go back to the vertices as the same floats
// when the vertices are next needed (writeBackMarked), so the vertices come out bit for bit as if they
// had been moved themselves (docs/design.md, "Determinism"), and a vertex many batches moved is written
// once.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "planet/Vertex.h"
#include "planet/fast/MovedVertices.h"

namespace fast {

// The float after the position keeps a four-float load (erodePositions) inside the entry and inside one
// cache line; it is never read as a value.
struct alignas(16) CopiedPosition {
    glm::vec3 position{0.0f};
    float unused = 0.0f;
};

struct PositionCopy {
    std::vector<CopiedPosition> positions;
    std::vector<uint64_t> marked; // one bit per vertex: moved in the copy, not yet in the vertices
};

// Makes `copy` hold the positions of `vertices`, nothing marked. May throw std::bad_alloc.
void copyPositions(std::span<const Vertex> vertices, PositionCopy& copy);

// True when `copy` holds exactly the positions of `vertices`, bit for bit.
bool positionsInStep(std::span<const Vertex> vertices, const PositionCopy& copy);

// Where the droplets read and write positions (DirectPositions in FastTerrain.h takes either): `at(v)`
// is v's position; markVertex and markSquare hear what the droplets note as moved (MovedVertices.h).
struct VertexPositions {
    std::span<Vertex> vertices;
    glm::vec3* at(int32_t v) const { return &vertices[size_t(v)].position; }
    void markVertex(int32_t) const {}
    void markSquare(int32_t, int32_t) const {}
};

// The copy's positions, each one noted as moved also marked in `marked` (PositionCopy::marked) for
// writeBackMarked, at once: a second pass over the notes would read them all again. `n` is the grid's
// detail.
struct CopiedPositions {
    std::span<CopiedPosition> copy;
    uint64_t* marked;
    int32_t n;

    glm::vec3* at(int32_t v) const { return &copy[size_t(v)].position; }
    void markVertex(int32_t v) const { marked[size_t(v) / 64] |= uint64_t(1) << (size_t(v) % 64); }
    // The square of `reach` rows and columns around `centre`, inside its face.
    void markSquare(int32_t centre, int32_t reach) const {
        const size_t side = size_t(2 * reach + 1);
        size_t first = size_t(centre - reach * n - reach);
        if (side >= 64) {
            for (size_t dy = 0; dy < side; ++dy, first += size_t(n))
                for (size_t k = 0; k < side; ++k) markVertex(int32_t(first + k));
            return;
        }
        // A row spans one word or two: a shifted mask each.
        const uint64_t row = (uint64_t(1) << side) - 1;
        for (size_t dy = 0; dy < side; ++dy, first += size_t(n)) {
            const size_t word = first / 64, bit = first % 64;
            marked[word] |= row << bit;
            if (bit + side > 64) marked[word + 1] |= row >> (64 - bit);
        }
    }
};
// Either of the two, `stride` bytes from one position to the next: what the droplets on several threads
// run on, the window's vertices or batch mode's positions alone.
struct StridedPositions {
    std::byte* first = nullptr;
    size_t stride = 0;
    size_t count = 0;
    glm::vec3* at(int32_t v) const { return reinterpret_cast<glm::vec3*>(first + size_t(v) * stride); }
    size_t size() const { return count; }
    void markVertex(int32_t) const {}
    void markSquare(int32_t, int32_t) const {}
};
// Positions with no vertex array behind them (batch mode's positions alone): nothing to write back, so
// nothing is marked.
struct UnmarkedPositions {
    std::span<CopiedPosition> copy;
    glm::vec3* at(int32_t v) const { return &copy[size_t(v)].position; }
    void markVertex(int32_t) const {}
    void markSquare(int32_t, int32_t) const {}
};
StridedPositions stridedPositionsOf(std::span<Vertex> vertices);
StridedPositions stridedPositionsOf(std::span<CopiedPosition> positions);

// Gives each marked vertex the copy's position, once, and clears the marks. Precondition: the copy and
// the vertices differ only at marked vertices.
void writeBackMarked(PositionCopy& copy, std::span<Vertex> vertices);

// Gives every vertex the copy's position, and clears the marks.
void writeBackAll(PositionCopy& copy, std::span<Vertex> vertices);

} // namespace fast
