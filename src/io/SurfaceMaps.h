#pragma once
// Colour and normal maps of the planet, 8-bit RGB PNGs: the whole planet in the heightmap's
// equirectangular projection (sampled between the vertices as the planet shader interpolates them), or
// the six cube faces, laid out as the height faces, with a pixel a vertex or sampled as the maps are at a
// size of their own.
//
// Colour: what the planet shader gives the surface for the current colouring, unlit, limited to [0, 1]
// and written as sRGB (the palette's values are what the screen shows). Normal: the unit surface normal
// in the planet's own frame, each channel 0.5 + 0.5 n (128 is 0), no colour space. Tangent-space normal:
// the same normal in the smooth sphere's tangent frame at the pixel (TangentFrame.h, OpenGL's convention:
// red east, green north, blue out), encoded the same way: what engines and Blender's normal-map node read.
#include <cstdint>
#include <string>

#include "io/CubeFaceFiles.h"
#include "io/Export.h"
#include "io/FileResult.h"
#include "io/Png16.h"

class AtomicFile;

enum class SurfaceMap { Colour, Normal, TangentNormal };

// "colour map", "normal map" or "tangent-space normal map", as messages name them.
const char* surfaceMapName(SurfaceMap map);

// Width within kHeightmapWidthRange; the height is half.
FileResult exportSurfaceMap(const std::string& path, const PlanetMesh& mesh, SurfaceMap map, int32_t width,
                            const PngProgress& progress = nullptr);

// The same map cut into tiles (ImageTiles.h), tilePath(path, place) each, as one group: all or none; a tile's
// pixels are the whole map's there. The mesh may be part-built (PlanetMesh::built) where the tiles sample
// it. Preconditions as exportSurfaceMap's (the layout is checked: a failure when it cannot cut the map).
FileResult exportSurfaceMapTiles(const std::string& path, const PlanetMesh& mesh, SurfaceMap map,
                                 int32_t width, const ImageTiling& tiling,
                                 const PngProgress& progress = nullptr);

// The same equirectangular PNG into `file` (a member of a file group, FileGroup.h) or into memory
// (`png`, the file's bytes); "" or the problem. Preconditions: planetMeshProblem(mesh) is "" and `width`
// is within kHeightmapWidthRange.
std::string writeSurfaceMapPng(AtomicFile& file, const PlanetMesh& mesh, SurfaceMap map, int32_t width,
                               const PngProgress& progress = nullptr);
std::string writeSurfaceMapPng(std::string& png, const PlanetMesh& mesh, SurfaceMap map, int32_t width);

// <prefix>_colour_face0.png ... _face5.png, or <prefix>_normal_face0.png ... (either normal map): `faceSize`
// pixels across as the height faces (Export.h's exportCubeFaces), a pixel a vertex by default. `progress`
// counts the rows of all six together (6 times the size in all).
FileResult exportSurfaceFaces(const std::string& pathPrefix, const PlanetMesh& mesh, SurfaceMap map,
                              int32_t faceSize = kFaceSizeOfMesh, const PngProgress& progress = nullptr);

// The names of the maps' images from one prefix: the window's <prefix>_colour.png and
// <prefix>_normal.png, and the faces' <prefix>_colour_face3.png and <prefix>_normal_face3.png, apart from
// the height faces' <prefix>_face3.png. Both normal maps have the normal map's names.
std::string surfaceMapPath(const std::string& prefix, SurfaceMap map);
std::string colourFacePath(const std::string& prefix, int face);
std::string normalFacePath(const std::string& prefix, int face);
FacePathOf surfaceFacePath(SurfaceMap map);
