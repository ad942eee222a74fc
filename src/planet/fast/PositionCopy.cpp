/*
 * Moves positions from the vertices into the compact copy and back, and lays one strided view over
 * either array. copyPositions comes first, since it sizes what the write-backs index by vertex
 * number without a check. Both write-backs leave the marks clear, so the copy serves the next
 * batches without being filled again.
 */
#include "planet/fast/PositionCopy.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace fast {

void copyPositions(std::span<const Vertex> vertices, PositionCopy& copy) {
    copy.positions.resize(vertices.size());
    // Rounds up to whole words: 65 vertices take two. assign also zeroes marks left from an
    // earlier use.
    copy.marked.assign((vertices.size() + 63) / 64, 0);
    for (size_t i = 0; i < vertices.size(); ++i) copy.positions[i] = {vertices[i].position, 0.0f};
}

StridedPositions stridedPositionsOf(std::span<Vertex> vertices) {
    return {reinterpret_cast<std::byte*>(vertices.data()) + offsetof(Vertex, position), sizeof(Vertex),
            vertices.size()};
}

StridedPositions stridedPositionsOf(std::span<CopiedPosition> positions) {
    return {reinterpret_cast<std::byte*>(positions.data()) + offsetof(CopiedPosition, position),
            sizeof(CopiedPosition), positions.size()};
}

bool positionsInStep(std::span<const Vertex> vertices, const PositionCopy& copy) {
    if (copy.positions.size() != vertices.size()) return false;
    // Compares bytes, not floats: 0.0 and -0.0 count as different, a NaN equals its own bit
    // pattern.
    for (size_t i = 0; i < vertices.size(); ++i)
        if (std::memcmp(&copy.positions[i].position, &vertices[i].position, sizeof(glm::vec3)) != 0)
            return false;
    return true;
}

void writeBackMarked(PositionCopy& copy, std::span<Vertex> vertices) {
    uint64_t* bits = copy.marked.data();
    const size_t words = copy.marked.size();
    const CopiedPosition* from = copy.positions.data();
    constexpr size_t kAhead = 8; // words: the marked vertices there are asked for while these are written
    for (size_t word = 0; word < words; ++word) {
        if (word + kAhead < words && bits[word + kAhead] != 0) {
            const uint64_t ahead = bits[word + kAhead];
            const size_t base = (word + kAhead) * 64;
            // The lowest and highest set bits bound the stretch to prefetch: bits 3 and 10 give
            // vertices base + 3 to base + 10.
            const char* first =
                reinterpret_cast<const char*>(&vertices[base + size_t(std::countr_zero(ahead))]);
            const char* last =
                reinterpret_cast<const char*>(&vertices[base + 63 - size_t(std::countl_zero(ahead))]);
            for (const char* line = first; line < last + sizeof(Vertex); line += 64)
                __builtin_prefetch(line, 1);
        }
        // w &= w - 1 drops the lowest set bit, so binary 1010 visits vertices 1 and 3 of the word,
        // then stops.
        for (uint64_t w = bits[word]; w != 0; w &= w - 1) {
            const size_t v = word * 64 + size_t(std::countr_zero(w));
            vertices[v].position = from[v].position;
        }
        bits[word] = 0;
    }
}

void writeBackAll(PositionCopy& copy, std::span<Vertex> vertices) {
    for (size_t v = 0; v < vertices.size(); ++v) vertices[v].position = copy.positions[v].position;
    std::fill(copy.marked.begin(), copy.marked.end(), 0);
}

} // namespace fast
