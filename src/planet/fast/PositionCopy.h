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
// is v's position.
struct VertexPositions {
    std::span<Vertex> vertices;
    glm::vec3* at(int32_t v) const { return &vertices[size_t(v)].position; }
};
struct CopiedPositions {
    std::span<CopiedPosition> copy;
    glm::vec3* at(int32_t v) const { return &copy[size_t(v)].position; }
};
// Either of the two, `stride` bytes from one position to the next: what the droplets on several threads
// run on, the window's vertices or batch mode's positions alone.
struct StridedPositions {
    std::byte* first = nullptr;
    size_t stride = 0;
    size_t count = 0;
    glm::vec3* at(int32_t v) const { return reinterpret_cast<glm::vec3*>(first + size_t(v) * stride); }
    size_t size() const { return count; }
};
StridedPositions stridedPositionsOf(std::span<Vertex> vertices);
StridedPositions stridedPositionsOf(std::span<CopiedPosition> positions);

// Where the notes of `moved` stood before some droplets ran (MovedVertices.h), so that what those
// droplets moved can be found.
struct MovedSince {
    size_t vertices = 0;
    size_t squareCentres = 0;
};

inline MovedSince movedSoFar(const MovedVertices& moved) {
    return {moved.vertices.size(), moved.squareCentres.size()};
}

// Marks in `copy` what `moved` noted after `since` (a vertex, or a brush's square of moved.squareReach
// around its centre inside a face) for writeBackMarked. `n` is the grid's detail.
void markMoved(PositionCopy& copy, int32_t n, const MovedVertices& moved, MovedSince since);

// Gives each marked vertex the copy's position, once, and clears the marks. Precondition: the copy and
// the vertices differ only at marked vertices.
void writeBackMarked(PositionCopy& copy, std::span<Vertex> vertices);

// Gives every vertex the copy's position, and clears the marks.
void writeBackAll(PositionCopy& copy, std::span<Vertex> vertices);

} // namespace fast
