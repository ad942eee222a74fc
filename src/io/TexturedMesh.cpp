#include "io/TexturedMesh.h"

#include <array>
#include <unordered_map>

namespace {

// What a point of a cut triangle is, so that the triangles sharing it share its vertex: a vertex of the
// mesh, the point where the seam crosses the edge between two of them, or a pole point (one a triangle).
enum class PointKind : uint8_t { Vertex, EdgeCrossing, Pole };

struct Point {
    Vertex vertex;
    PointKind kind = PointKind::Vertex;
    uint32_t a = 0, b = 0; // the mesh vertex, or the edge's ends with a < b
};

// A polygon of at most five points: a triangle cut by the seam or split at a pole.
struct Polygon {
    std::array<Point, 5> points;
    int count = 0;
    void add(const Point& p) { points[size_t(count++)] = p; }
};

Vertex mix(const Vertex& p, const Vertex& q, float t) {
    Vertex v = p;
    v.position = p.position + (q.position - p.position) * t;
    v.colour = p.colour + (q.colour - p.colour) * t;
    v.normal = p.normal + (q.normal - p.normal) * t;
    v.texCoord = p.texCoord + (q.texCoord - p.texCoord) * t;
    return v;
}

bool onPolarAxis(glm::vec3 p) {
    return p.x == 0.0f && p.z == 0.0f;
}

bool onSeam(glm::vec3 p) {
    return p.x == 0.0f && p.z < 0.0f;
}

int sideOf(float x) {
    return x < 0.0f ? -1 : x > 0.0f ? 1 : 0;
}

// Twice the signed area of (origin, p, q) seen along y.
double areaAlongY(glm::vec3 p, glm::vec3 q) {
    return double(p.x) * q.z - double(p.z) * q.x;
}

// Where the plane x = 0 crosses the edge of mesh vertices a and b (of opposite sides), worked out from the
// lower-numbered end so that both triangles of the edge get the same point.
Point edgeCrossing(const Point& p, const Point& q) {
    const Point& lo = p.a < q.a ? p : q;
    const Point& hi = p.a < q.a ? q : p;
    const float t = lo.vertex.position.x / (lo.vertex.position.x - hi.vertex.position.x);
    Point crossing{mix(lo.vertex, hi.vertex, t), PointKind::EdgeCrossing, lo.a, hi.a};
    crossing.vertex.position.x = 0.0f;
    return crossing;
}

class Builder {
public:
    explicit Builder(std::span<const Vertex> vertices) : mVertices(vertices), mOwn(vertices.size(), kNone) {}

    void addTriangle(uint32_t i0, uint32_t i1, uint32_t i2) {
        const std::array<Point, 3> corners{pointOf(i0), pointOf(i1), pointOf(i2)};
        Polygon triangle;
        for (const Point& p : corners) triangle.add(p);
        splitAtPole(triangle);
    }

    TexturedMesh take() { return std::move(mMesh); }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    Point pointOf(uint32_t index) const { return {mVertices[index], PointKind::Vertex, index, index}; }

    // A triangle holding the polar axis (seen along y, its edges included) is split into three at the
    // pole, the degenerate ones left out.
    void splitAtPole(const Polygon& t) {
        const glm::vec3 a = t.points[0].vertex.position, b = t.points[1].vertex.position,
                        c = t.points[2].vertex.position;
        const double wa = areaAlongY(b, c), wb = areaAlongY(c, a), wc = areaAlongY(a, b);
        const double sum = wa + wb + wc;
        const bool holdsPole =
            sum != 0.0 && ((wa >= 0.0 && wb >= 0.0 && wc >= 0.0) || (wa <= 0.0 && wb <= 0.0 && wc <= 0.0));
        if (!holdsPole) return cutAtSeam(t);
        Point pole = t.points[0];
        pole.kind = PointKind::Pole;
        const Vertex ab =
            mix(t.points[0].vertex, t.points[1].vertex, float(wb / (wa + wb == 0.0 ? 1.0 : wa + wb)));
        pole.vertex = mix(ab, t.points[2].vertex, float(wc / sum));
        pole.vertex.position.x = pole.vertex.position.z = 0.0f;
        // The weight of the corner each piece of the fan leaves out: 0 when the pole is on that piece's edge.
        const std::array<double, 3> opposite{wc, wa, wb};
        for (int k = 0; k < 3; ++k) {
            if (opposite[size_t(k)] == 0.0) continue;
            Polygon piece;
            piece.add(t.points[size_t(k)]);
            piece.add(t.points[size_t((k + 1) % 3)]);
            piece.add(pole);
            cutAtSeam(piece);
        }
    }

    // A triangle the seam crosses is cut along it into the part west of it and the part east of it.
    void cutAtSeam(const Polygon& t) {
        bool crossed = false;
        for (int k = 0; k < 3; ++k) {
            const Point& p = t.points[size_t(k)];
            const Point& q = t.points[size_t((k + 1) % 3)];
            if (sideOf(p.vertex.position.x) * sideOf(q.vertex.position.x) < 0 &&
                edgeCrossing(p, q).vertex.position.z < 0.0f)
                crossed = true;
        }
        if (!crossed) return emit(t);
        Polygon west, east;
        for (int k = 0; k < 3; ++k) {
            const Point& p = t.points[size_t(k)];
            const Point& q = t.points[size_t((k + 1) % 3)];
            const int side = sideOf(p.vertex.position.x);
            if (side <= 0) west.add(p);
            if (side >= 0) east.add(p);
            if (side * sideOf(q.vertex.position.x) < 0) {
                const Point crossing = edgeCrossing(p, q);
                west.add(crossing);
                east.add(crossing);
            }
        }
        for (const Polygon* part : {&west, &east})
            for (int k = 1; k + 1 < part->count; ++k) {
                Polygon piece;
                for (int j : {0, k, k + 1}) piece.add(part->points[size_t(j)]);
                emit(piece);
            }
    }

    // A triangle that neither crosses the seam nor holds a pole inside it, with its texture coordinates.
    void emit(const Polygon& t) {
        // Which edge of the image a corner on the seam takes: the side the other corners are on.
        int side = 0;
        for (int k = 0; k < 3; ++k)
            if (side == 0) side = sideOf(t.points[size_t(k)].vertex.position.x);
        std::array<float, 3> u{};
        float sum = 0.0f;
        int counted = 0;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 p = t.points[size_t(k)].vertex.position;
            if (onPolarAxis(p)) continue;
            u[size_t(k)] = onSeam(p) ? (side > 0 ? 1.0f : 0.0f) : float(imageFractionAcross(longitudeOf(p)));
            sum += u[size_t(k)];
            ++counted;
        }
        for (int k = 0; k < 3; ++k) {
            const Point& point = t.points[size_t(k)];
            const bool pole = onPolarAxis(point.vertex.position);
            if (pole) u[size_t(k)] = counted > 0 ? sum / float(counted) : 0.5f;
            mMesh.indices.push_back(vertexOf(point, u[size_t(k)], pole, side > 0));
        }
    }

    // The vertex of a point at `u`: the mesh vertex's one when it is not on the seam or a pole, one per
    // edge of the image for a point on the seam, and a new one each time for a pole.
    uint32_t vertexOf(const Point& point, float u, bool pole, bool east) {
        const glm::vec3 p = point.vertex.position;
        if (pole) return add(point.vertex, u);
        if (point.kind == PointKind::Vertex && !onSeam(p)) {
            uint32_t& own = mOwn[point.a];
            if (own == kNone) own = add(point.vertex, u);
            return own;
        }
        const uint64_t key = (uint64_t(point.a) << 32) | point.b;
        auto& copies = mSeamPoints[east ? 1 : 0];
        const auto [found, added] = copies.try_emplace(key, 0u);
        if (added) found->second = add(point.vertex, u);
        return found->second;
    }

    uint32_t add(const Vertex& vertex, float u) {
        mMesh.vertices.push_back(vertex);
        mMesh.uvs.emplace_back(u, float(imageFractionDown(latitudeOf(vertex.position))));
        return uint32_t(mMesh.vertices.size() - 1);
    }

    std::span<const Vertex> mVertices;
    std::vector<uint32_t> mOwn; // each mesh vertex's one off the seam and the poles
    // The vertices of the points on the seam, west (u = 0) and east (u = 1), by their ends: a mesh vertex
    // is its own two ends.
    std::array<std::unordered_map<uint64_t, uint32_t>, 2> mSeamPoints;
    TexturedMesh mMesh;
};

} // namespace

TexturedMesh texturedMesh(std::span<const Vertex> vertices, std::span<const uint32_t> indices) {
    Builder builder(vertices);
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        builder.addTriangle(indices[t], indices[t + 1], indices[t + 2]);
    return builder.take();
}
