#include "planet/fast/Normals.h"

#include <algorithm>
#include <type_traits>

#include <glm/geometric.hpp>

#include "planet/EdgeCopies.h"
#include "planet/GridPlace.h"
#include "planet/GridSize.h"
#include "planet/ParallelFor.h"
#include "planet/fast/Prefetch.h"

namespace fast {

namespace {

// The full pass takes the cells of a face row by row, column by column, and in each cell (a, j) the
// triangles (v(a, j+1), v(a+1, j), v(a, j)) then (v(a+1, j+1), v(a+1, j), v(a, j+1)). Vertex (c, r) meets,
// in that order: the second triangle of cell (c-1, r-1), both of (c, r-1), both of (c-1, r), the first of
// (c, r). So a vertex row needs the triangles of the cell row below it and of the one above it.
struct CellRowTriangles {
    std::vector<glm::vec3> first, second; // by cell column

    explicit CellRowTriangles(int32_t n) : first(size_t(n)), second(size_t(n)) {}
};

// The positions are read from `Item`s: the vertices themselves, or the droplets' copy of their positions
// (PositionCopy.h), which holds the same floats in a quarter of the memory.

// The unnormalised normals of the two triangles of cell (a, j), as the full pass computes them.
template <typename Item> glm::vec3 firstTriangle(const Item* face, int32_t n, int32_t a, int32_t j) {
    const Item* low = face + size_t(j) * size_t(n);
    const glm::vec3 p01 = low[a + n].position;
    return glm::cross(low[a + 1].position - p01, low[a].position - p01);
}
template <typename Item> glm::vec3 secondTriangle(const Item* face, int32_t n, int32_t a, int32_t j) {
    const Item* high = face + size_t(j + 1) * size_t(n);
    const glm::vec3 p11 = high[a + 1].position;
    return glm::cross(high[a + 1 - n].position - p11, high[a].position - p11);
}

// The unnormalised triangle normals of cells [a0, a1) of cell row j, as the full pass computes them.
template <typename Item>
void computeCellRow(const Item* face, int32_t n, int32_t j, int32_t a0, int32_t a1, CellRowTriangles& t) {
    const Item* low = face + size_t(j) * size_t(n);
    const Item* high = low + n;
    for (int32_t a = a0; a < a1; ++a) {
        const glm::vec3 p00 = low[a].position, p10 = low[a + 1].position;
        const glm::vec3 p01 = high[a].position, p11 = high[a + 1].position;
        t.first[size_t(a)] = glm::cross(p10 - p01, p00 - p01);
        t.second[size_t(a)] = glm::cross(p10 - p11, p01 - p11);
    }
}

// The unnormalised sum over the grid triangles of one face around vertex (c, r), in sumRowSegment's order.
template <typename Item> glm::vec3 faceSum(std::span<const Item> items, int32_t n, GridPlace p) {
    const Item* face = items.data() + size_t(p.face) * size_t(n) * size_t(n);
    const int32_t c = p.column, r = p.row;
    glm::vec3 sum(0.0f);
    if (r > 0) {
        if (c > 0) sum += secondTriangle(face, n, c - 1, r - 1);
        if (c < n - 1) {
            sum += firstTriangle(face, n, c, r - 1);
            sum += secondTriangle(face, n, c, r - 1);
        }
    }
    if (r < n - 1) {
        if (c > 0) {
            sum += firstTriangle(face, n, c - 1, r);
            sum += secondTriangle(face, n, c - 1, r);
        }
        if (c < n - 1) sum += firstTriangle(face, n, c, r);
    }
    return sum;
}

// An edge or corner point's normal: its copies' face sums added in ascending index, as the reference
// adds them (EdgeCopies.h). `ownSum` is the face sum of the copy at p, already known.
template <typename Item>
glm::vec3 pointNormal(std::span<const Item> items, int32_t n, GridPlace p, glm::vec3 ownSum) {
    const PointCopies copies = copiesOfPoint(p, n);
    const int32_t own = vertexAt(n, p);
    auto sumOf = [&](int32_t copy) { return copy == own ? ownSum : faceSum(items, n, placeOf(n, copy)); };
    glm::vec3 sum = sumOf(copies.vertices[0]);
    for (int32_t k = 1; k < copies.count; ++k) sum += sumOf(copies.vertices[k]);
    return sum / glm::length(sum);
}

// Gives the border vertices among [c0, c1) of row r of `face` their point's normal; sumRowSegment has
// just left them their own face's sum.
template <typename Item>
void setBorderNormals(std::span<Vertex> vertices, std::span<const Item> items, int32_t n, int32_t face,
                      int32_t r, int32_t c0, int32_t c1) {
    auto set = [&](int32_t c) {
        glm::vec3& normal = vertices[size_t(vertexAt(n, {c, r, face}))].normal;
        normal = pointNormal(items, n, {c, r, face}, normal);
    };
    if (r == 0 || r == n - 1) {
        for (int32_t c = c0; c < c1; ++c) set(c);
        return;
    }
    if (c0 == 0) set(0);
    if (c1 == n) set(n - 1);
}

// Normals of vertices [c0, c1) of row r from the cell rows below and above it (null at the face's edge).
void sumRowSegment(Vertex* face, int32_t n, int32_t r, int32_t c0, int32_t c1, const CellRowTriangles* below,
                   const CellRowTriangles* above) {
    Vertex* row = face + size_t(r) * size_t(n);
    for (int32_t c = c0; c < c1; ++c) {
        glm::vec3 sum(0.0f);
        if (below) {
            if (c > 0) sum += below->second[size_t(c - 1)];
            if (c < n - 1) {
                sum += below->first[size_t(c)];
                sum += below->second[size_t(c)];
            }
        }
        if (above) {
            if (c > 0) {
                sum += above->first[size_t(c - 1)];
                sum += above->second[size_t(c - 1)];
            }
            if (c < n - 1) sum += above->first[size_t(c)];
        }
        // A border vertex keeps its face's sum for setBorderNormals, which adds the other faces'.
        const bool border = r == 0 || r == n - 1 || c == 0 || c == n - 1;
        row[c].normal = border ? sum : sum / glm::length(sum);
    }
}

// Rows [firstRow, endRow) of the whole grid, counted across the faces; each cell row's triangles are
// computed once and serve the vertex rows on both sides of it.
void recomputeRows(std::span<Vertex> vertices, int32_t n, int32_t firstRow, int32_t endRow) {
    CellRowTriangles a(n), b(n);
    CellRowTriangles *below = &a, *above = &b;
    for (int32_t g = firstRow; g < endRow; ++g) {
        const int32_t r = g % n;
        Vertex* face = vertices.data() + size_t(g / n) * size_t(n) * size_t(n);
        if (r > 0 && g == firstRow) computeCellRow(face, n, r - 1, 0, n - 1, *below);
        if (r < n - 1) computeCellRow(face, n, r, 0, n - 1, *above);
        sumRowSegment(face, n, r, 0, n, r > 0 ? below : nullptr, r < n - 1 ? above : nullptr);
        setBorderNormals(vertices, std::span<const Vertex>(vertices), n, g / n, r, 0, n);
        std::swap(below, above);
    }
}

// One cell row's triangles, computed cell by cell as vertex rows ask for them and kept while the rows
// being recomputed move upward: the row then serves the vertex rows on both sides of it.
struct CellRowCache {
    int32_t face = -1, row = -1;
    CellRowTriangles triangles;
    std::vector<uint8_t> ready; // by cell column
    std::vector<int32_t> readyColumns;

    explicit CellRowCache(int32_t n) : triangles(n), ready(size_t(n), 0) {}

    void reset(int32_t f, int32_t r) {
        for (int32_t a : readyColumns) ready[size_t(a)] = 0;
        readyColumns.clear();
        face = f;
        row = r;
    }
    // Cells [a0, a1) of this row, computing the ones not yet known.
    template <typename Item>
    const CellRowTriangles& cells(const Item* faceItems, int32_t n, int32_t a0, int32_t a1) {
        for (int32_t a = a0; a < a1;) {
            if (ready[size_t(a)]) {
                ++a;
                continue;
            }
            int32_t end = a + 1;
            while (end < a1 && !ready[size_t(end)]) ++end;
            computeCellRow(faceItems, n, row, a, end, triangles);
            for (int32_t k = a; k < end; ++k) {
                ready[size_t(k)] = 1;
                readyColumns.push_back(k);
            }
            a = end;
        }
        return triangles;
    }
};

// The vertices [first, end), row segment by row segment, with two cell rows kept between segments; the
// positions read from `items`. With `copyPositions` each vertex of the range also takes its item's
// position.
template <typename Item>
void recomputeRange(std::span<Vertex> vertices, std::span<const Item> items, int32_t n, int32_t first,
                    int32_t end, CellRowCache& one, CellRowCache& other, bool copyPositions) {
    const int32_t perFace = n * n;
    auto cached = [&](int32_t f, int32_t r) -> CellRowCache* {
        if (one.face == f && one.row == r) return &one;
        if (other.face == f && other.row == r) return &other;
        return nullptr;
    };
    // The cache holding cell row r of face f, reusing the one that is not `keep` when neither holds it.
    auto rowCache = [&](int32_t f, int32_t r, const CellRowCache* keep) -> CellRowCache& {
        if (CellRowCache* c = cached(f, r)) return *c;
        CellRowCache& spare = &one == keep ? other : one;
        spare.reset(f, r);
        return spare;
    };
    for (int32_t v = first; v < end;) {
        const int32_t f = v / perFace, inFace = v % perFace, r = inFace / n, c0 = inFace % n;
        const int32_t c1 = std::min(n, c0 + (end - v));
        Vertex* face = vertices.data() + size_t(f) * size_t(perFace);
        const Item* faceItems = items.data() + size_t(f) * size_t(perFace);
        const int32_t a0 = std::max(0, c0 - 1), a1 = std::min(n - 1, c1);
        const CellRowTriangles* below = nullptr;
        const CellRowTriangles* above = nullptr;
        CellRowCache* belowCache = nullptr;
        if (r > 0) {
            belowCache = &rowCache(f, r - 1, cached(f, r)); // keeping the row above, if held
            below = &belowCache->cells(faceItems, n, a0, a1);
        }
        if (r < n - 1) above = &rowCache(f, r, belowCache).cells(faceItems, n, a0, a1);
        sumRowSegment(face, n, r, c0, c1, below, above);
        setBorderNormals(vertices, items, n, f, r, c0, c1);
        if (copyPositions) {
            Vertex* row = face + size_t(r) * size_t(n);
            const Item* from = faceItems + size_t(r) * size_t(n);
            for (int32_t c = c0; c < c1; ++c) row[c].position = from[c].position;
        }
        v += c1 - c0;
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

// A border vertex's normal is its point's: where one copy is marked, all are. Marking them once over
// the borders costs less than looking up copies for every moved vertex near one.
void markCopiesOfMarkedBorders(std::vector<uint64_t>& bits, int32_t n) {
    auto marked = [&bits](int32_t v) { return (bits[size_t(v) >> 6] >> (uint32_t(v) & 63u)) & 1u; };
    auto mark = [&bits](int32_t v) { bits[size_t(v) >> 6] |= uint64_t(1) << (uint32_t(v) & 63u); };
    forEachBorderVertex(n, [&](int32_t v) {
        if (!marked(v)) return;
        const PointCopies copies = copiesOfPoint(v, n);
        for (int32_t k = 0; k < copies.count; ++k) mark(copies.vertices[k]);
    });
}

// Places of vertices by multiplying with reciprocals instead of dividing (a frame's moved vertices are
// many): the double product's quotient is off by at most one, which the checks put right.
struct PlaceFinder {
    int32_t n, perFace;
    double perN, perFaceInverse;

    explicit PlaceFinder(int32_t detail)
        : n(detail), perFace(detail * detail), perN(1.0 / detail),
          perFaceInverse(1.0 / (double(detail) * detail)) {}

    static int32_t quotient(int32_t x, int32_t divisor, double inverse) {
        int32_t q = int32_t(double(x) * inverse);
        if (int64_t(q) * divisor > x)
            --q;
        else if (int64_t(q + 1) * divisor <= x)
            ++q;
        return q;
    }
    GridPlace place(int32_t v) const {
        const int32_t face = quotient(v, perFace, perFaceInverse), inFace = v - face * perFace;
        const int32_t row = quotient(inFace, n, perN);
        return {inFace - row * n, row, face};
    }
};

// Sets bits [first, first + width), width < 64: one shifted mask a word.
void markShortRun(std::vector<uint64_t>& bits, size_t first, size_t width) {
    const uint64_t run = (uint64_t(1) << width) - 1;
    const size_t word = first / 64, bit = first % 64;
    bits[word] |= run << bit;
    if (bit + width > 64) bits[word + 1] |= run >> (64 - bit);
}

} // namespace

void computeNormals(std::span<Vertex> vertices, int32_t n) {
    parallelFor(size_t(6) * size_t(n), 16, [&](size_t firstRow, size_t endRow) {
        recomputeRows(vertices, n, int32_t(firstRow), int32_t(endRow));
    });
}

std::vector<VertexRange> takeAffectedRanges(MovedVertices& moved, int32_t n, int32_t joinGap) {
    // One bit per vertex; scanning the words afterwards gives the runs in order.
    const size_t vertexCount = size_t(gridVertexCount(n));
    if (moved.everything) {
        moved.vertices.clear();
        moved.squareCentres.clear();
        moved.everything = false;
        return {{0, int32_t(vertexCount)}};
    }
    std::vector<uint64_t>& bits = moved.affected;
    auto mark = [&bits](int32_t v) { bits[size_t(v) >> 6] |= uint64_t(1) << (uint32_t(v) & 63u); };
    const PlaceFinder places(n);
    for (const int32_t v : moved.vertices) {
        const GridPlace p = places.place(v);
        // The vertices of the six triangles around (c, r): itself and six of its eight neighbours.
        const bool left = p.column > 0, right = p.column < n - 1;
        const bool down = p.row > 0, up = p.row < n - 1;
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
        const GridPlace p = places.place(centre);
        const int32_t firstColumn = std::max(0, p.column - reach),
                      lastColumn = std::min(n - 1, p.column + reach);
        const int32_t lastRow = std::min(n - 1, p.row + reach);
        const int32_t width = lastColumn - firstColumn + 1;
        for (int32_t row = std::max(0, p.row - reach); row <= lastRow; ++row) {
            const int32_t first = vertexAt(n, {firstColumn, row, p.face});
            if (width < 64)
                markShortRun(bits, size_t(first), size_t(width));
            else
                markRun(bits, first, first + width);
        }
    }
    markCopiesOfMarkedBorders(bits, n);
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

std::vector<VertexRange> joinRanges(std::span<const VertexRange> ranges, int32_t joinGap) {
    std::vector<VertexRange> joined;
    for (const VertexRange& r : ranges) {
        if (!joined.empty() && r.first - joined.back().end <= joinGap)
            joined.back().end = r.end;
        else
            joined.push_back(r);
    }
    return joined;
}

namespace {

// A frame's runs are short pieces of rows here and there (a brush's width): each is asked for a few runs
// ahead, or each would wait on memory in turn.
constexpr size_t kRunsAhead = 4;

// Asks for what recomputeRange reads and writes for run r (of its first row, if it is longer): the run's
// cells in the rows on both sides of it and in its own row from `items`, and its vertices for writing.
template <typename Item>
void prefetchRun(std::span<const Item> items, std::span<Vertex> vertices, int32_t n, const VertexRange& r) {
    const size_t row = size_t(n), first = size_t(r.first), end = std::min(size_t(r.end), first + row);
    const Item* at = items.data();
    if (first > row) prefetchSpan(at + first - row - 1, at + end - row + 1, PrefetchFor::Reading);
    if (end + row + 1 <= items.size())
        prefetchSpan(at + first + row - 1, at + end + row + 1, PrefetchFor::Reading);
    if constexpr (!std::is_same_v<Item, Vertex>) prefetchSpan(at + first, at + end, PrefetchFor::Reading);
    prefetchSpan(vertices.data() + first, vertices.data() + end, PrefetchFor::Writing);
}

template <typename Item>
void recomputeRuns(std::span<Vertex> vertices, std::span<const Item> items, int32_t n,
                   std::span<const VertexRange> ranges, bool copyPositions) {
    parallelFor(ranges.size(), 256, [&](size_t first, size_t end) {
        CellRowCache one(n), other(n);
        for (size_t i = first; i < std::min(end, first + kRunsAhead); ++i)
            prefetchRun(items, vertices, n, ranges[i]);
        for (size_t i = first; i < end; ++i) {
            if (i + kRunsAhead < end) prefetchRun(items, vertices, n, ranges[i + kRunsAhead]);
            recomputeRange(vertices, items, n, ranges[i].first, ranges[i].end, one, other, copyPositions);
        }
    });
}

} // namespace

void recomputeNormals(std::span<Vertex> vertices, int32_t n, std::span<const VertexRange> ranges) {
    recomputeRuns(vertices, std::span<const Vertex>(vertices), n, ranges, false);
}

void recomputeNormalsFromCopy(std::span<Vertex> vertices, PositionCopy& copy, int32_t n,
                              std::span<const VertexRange> ranges) {
    recomputeRuns(vertices, std::span<const CopiedPosition>(copy.positions), n, ranges, true);
    // Every vertex the copy marked lay in a run and took the copy's position.
    std::fill(copy.marked.begin(), copy.marked.end(), 0);
}

} // namespace fast
