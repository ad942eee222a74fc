#pragma once
// What the mesh exporters share: the check that a mesh is a whole planet grid, the mesh they write of
// it (the grid or the welded surface), the per-vertex values they write, and little-endian packing for the
// binary formats.
#include <bit>
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

class AtomicFile;

#include "io/Export.h"
#include "io/WeldedMesh.h"

// "" when `mesh` holds a whole planet (6 N^2 vertices, the grid's number of whole triangles, indices in
// range), else the problem in words.
std::string planetMeshProblem(const PlanetMesh& mesh);

// The positions of the grid: mesh.positions, or the vertices' when it has none.
PointPositions gridPositions(const PlanetMesh& mesh);
// "" when the grid's positions are a whole planet grid (6 N^2 of them), else the problem in words: all
// that the height exports need of a mesh.
std::string planetGridProblem(const PlanetMesh& mesh);

// What a writer writes of `grid`: the grid itself, or when grid.welded asks for it the welded surface,
// which `welded` then holds. For a grid planetMeshProblem has found nothing wrong with.
PlanetMesh meshToWrite(const PlanetMesh& grid, WeldedMesh& welded);

// Planet Radius of the mesh's settings (1 without settings): exports are at the size the planet is shown.
float exportRadius(const PlanetMesh& mesh);

// How the mesh's layout places it in its file: at exportRadius, or scaled so that its largest
// bounding-box extent is the print size; turned to its up axis. For a mesh with vertices.
MeshPlacement meshPlacement(const PlanetMesh& mesh);

// The vertex normal at unit length; the radial direction where the normal is zero.
glm::vec3 unitNormal(const Vertex& vertex);

// A vertex's position and normal as written (at the default placement of a radius 1 planet, the
// position and unit normal as they are).
inline glm::vec3 exportedPosition(const Vertex& vertex, const MeshPlacement& placement) {
    return turnedUp(vertex.position * placement.scale, placement.up);
}
inline glm::vec3 exportedNormal(const Vertex& vertex, const MeshPlacement& placement) {
    return turnedUp(unitNormal(vertex), placement.up);
}

// The palette colour of a vertex (Palette.h) limited to [0, 1]: what a display shows.
glm::vec3 displayColour(const PlanetMesh& mesh, const Vertex& vertex);
// The same at any point of the surface: its position and normal as the shader has them between vertices,
// and the vertex colour it multiplies by.
glm::vec3 displayColour(const PlanetMesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec3 vertexColour);

struct HeightRange {
    float lowest = 0.0f;
    float highest = 0.0f;
};
HeightRange heightRange(const PlanetMesh& mesh);

// A float in 9 significant digits, which read back as the same float: the heights and scales the image
// exports state ("%.9g": "0.688413441", "1").
std::string exactFloatText(float value);
// What an exported height is, as each image says it: "the distance from the planet's centre, 2.5 being
// the undisplaced sphere" (the radius with ".0" when whole: "1.0").
std::string heightMeaning(float radius);

// "540000 vertices, 1079996 triangles", and " (welded)" after a welded mesh's.
std::string meshSummary(const PlanetMesh& mesh);

// A path's last part, as a file beside it names it.
std::string fileNameOf(const std::string& path);

// The colour map and the tangent-space normal map of `grid` at its textureWidth, into two members of a
// file group; "" or the problem. Precondition: planetMeshProblem(grid) is "".
std::string writeTextureMaps(AtomicFile& colourMap, AtomicFile& normalMap, const PlanetMesh& grid);

// "" when grid.textureWidth is a width the maps may have, else the problem in words.
std::string textureWidthProblem(const PlanetMesh& grid);
// planetMeshProblem, else textureWidthProblem.
std::string texturedMeshProblem(const PlanetMesh& grid);

// "9932 vertices, 20444 triangles (welded), textured with 256 x 128 maps".
std::string texturedSummary(const PlanetMesh& grid, size_t vertexCount, size_t indexCount);

inline char* putU32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = char((value >> (8 * i)) & 0xff);
    return out + 4;
}
inline char* putF32(char* out, float value) {
    return putU32(out, std::bit_cast<uint32_t>(value));
}
