#include "planet/NormalsFast.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "planet/GridPlace.h"
#include "planet/ParallelFor.h"

namespace {

// The full pass takes the cells of a face row by row, column by column, and in each cell the triangles
// (v(a, j+1), v(a+1, j), v(a, j)) then (v(a+1, j+1), v(a+1, j), v(a, j+1)). Vertex (c, r) meets, in that
// order: the second triangle of cell (c-1, r-1), both of (c, r-1), both of (c-1, r), the first of (c, r).
glm::vec3 vertexNormal(const Vertex* face, int32_t n, int32_t c, int32_t r) {
    auto at = [face, n](int32_t column, int32_t row) { return face[row * n + column].position; };
    glm::vec3 sum(0.0f);
    auto add = [&sum](glm::vec3 p0, glm::vec3 p1, glm::vec3 p2) { sum += glm::cross(p1 - p0, p2 - p0); };
    const glm::vec3 p = at(c, r);
    if (r > 0) {
        if (c > 0) add(p, at(c, r - 1), at(c - 1, r));
        if (c < n - 1) {
            add(p, at(c + 1, r - 1), at(c, r - 1));
            add(at(c + 1, r), at(c + 1, r - 1), p);
        }
    }
    if (r < n - 1) {
        if (c > 0) {
            add(at(c - 1, r + 1), p, at(c - 1, r));
            add(at(c, r + 1), p, at(c - 1, r + 1));
        }
        if (c < n - 1) add(at(c, r + 1), at(c + 1, r), p);
    }
    return sum / glm::length(sum);
}

void recomputeRange(std::span<Vertex> vertices, int32_t n, int32_t first, int32_t end) {
    const int32_t perFace = n * n;
    for (int32_t v = first; v < end; ++v) {
        const int32_t face = v / perFace, inFace = v % perFace;
        vertices[size_t(v)].normal =
            vertexNormal(vertices.data() + size_t(face) * size_t(perFace), n, inFace % n, inFace / n);
    }
}

// Sets bits [first, end).
void markRun(std::vector<uint64_t>& bits, int32_t first, int32_t end) {
    size_t word = size_t(first) >> 6;
    const size_t lastWord = size_t(end - 1) >> 6;
    const uint64_t firstMask = ~uint64_t(0) << (uint32_t(first) & 63u);
    const uint64_t endMask = ~uint64_t(0) >> (63u - (uint32_t(end - 1) & 63u));
    if (word == lastWord) {
        bits[word] |= firstMask & endMask;
        return;
    }
    bits[word++] |= firstMask;
    while (word < lastWord) bits[word++] = ~uint64_t(0);
    bits[lastWord] |= endMask;
}

} // namespace

void computeNormalsAcrossCores(std::span<Vertex> vertices, int32_t n) {
    const size_t rows = size_t(6) * size_t(n);
    parallelFor(rows, 16, [&](size_t firstRow, size_t endRow) {
        recomputeRange(vertices, n, int32_t(firstRow) * n, int32_t(endRow) * n);
    });
}

std::vector<VertexRange> takeAffectedRanges(MovedVertices& moved, int32_t n, int32_t joinGap) {
    // One bit per vertex; scanning the words afterwards gives the runs in order.
    const size_t vertexCount = size_t(6) * size_t(n) * size_t(n);
    std::vector<uint64_t>& bits = moved.affected;
    auto mark = [&bits](int32_t v) { bits[size_t(v) >> 6] |= uint64_t(1) << (uint32_t(v) & 63u); };
    for (const int32_t v : moved.vertices) {
        const GridPlace p = placeOf(n, v);
        // The vertices of the six triangles around (c, r): itself and six of its eight neighbours.
        const bool left = p.column > 0, right = p.column<n - 1, down = p.row> 0, up = p.row < n - 1;
        mark(v);
        if (left) mark(v - 1);
        if (right) mark(v + 1);
        if (down) mark(v - n);
        if (up) mark(v + n);
        if (left && up) mark(v + n - 1);
        if (right && down) mark(v - n + 1);
    }
    // A square of moved vertices, grown by one (its triangles' other corners) within the face.
    const int32_t reach = moved.squareReach + 1;
    for (const int32_t centre : moved.squareCentres) {
        const GridPlace p = placeOf(n, centre);
        const int32_t firstColumn = std::max(0, p.column - reach),
                      lastColumn = std::min(n - 1, p.column + reach);
        const int32_t lastRow = std::min(n - 1, p.row + reach);
        for (int32_t row = std::max(0, p.row - reach); row <= lastRow; ++row)
            markRun(bits, vertexAt(n, {firstColumn, row, p.face}),
                    vertexAt(n, {lastColumn, row, p.face}) + 1);
    }
    moved.vertices.clear();
    moved.squareCentres.clear();

    std::vector<VertexRange> ranges;
    int32_t runStart = -1;
    auto closeRun = [&](int32_t end) {
        if (!ranges.empty() && runStart - ranges.back().end <= joinGap)
            ranges.back().end = end;
        else
            ranges.push_back({runStart, end});
        runStart = -1;
    };
    for (size_t w = 0; w < bits.size(); ++w) {
        const uint64_t word = bits[w];
        if (word) bits[w] = 0;
        const int32_t wordStart = int32_t(w * 64);
        // Alternately find the next one (a run starts) and the next zero (it ends) within the word.
        for (uint32_t bit = 0; bit < 64;) {
            const uint64_t rest = (runStart < 0 ? word : ~word) >> bit;
            if (rest == 0) break;
            bit += uint32_t(__builtin_ctzll(rest));
            if (runStart < 0)
                runStart = wordStart + int32_t(bit);
            else
                closeRun(wordStart + int32_t(bit));
        }
    }
    if (runStart >= 0) closeRun(int32_t(vertexCount));
    return ranges;
}

void recomputeNormals(std::span<Vertex> vertices, int32_t n, std::span<const VertexRange> ranges) {
    parallelFor(ranges.size(), 256, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) recomputeRange(vertices, n, ranges[i].first, ranges[i].end);
    });
}
