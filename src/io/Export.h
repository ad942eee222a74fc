#pragma once
// Exports of the current planet with its erosion baked in. Every file is written under a temporary
// name and renamed, so a failure never leaves a broken file at the target path.
#include <cstdint>
#include <span>
#include <string>

#include "io/FileResult.h"
#include "io/ImageTiles.h"
#include "io/MeshPlacement.h"
#include "io/Png16.h"
#include "planet/PlanetSettings.h"
#include "planet/PointPositions.h"
#include "planet/SettingsLimits.h"
#include "planet/Vertex.h"
#include "planet/VertexRange.h"

struct PlanetMesh {
    std::span<const Vertex> vertices;
    std::span<const uint32_t> indices;
    int32_t meshDetail = 0;
    const PlanetSettings* settings = nullptr; // palette for vertex colours
    bool welded = false;    // written as one closed surface (WeldedMesh.h) rather than the grid as it is
    MeshLayout layout = {}; // the mesh files' size and up axis; the heightmaps and maps ignore it
    // Above 0: the GLB, OBJ and PLY carry texture coordinates (TexturedMesh.h) and the colour and
    // tangent-space normal maps, equirectangular and this wide (within kHeightmapWidthRange).
    int32_t textureWidth = 0;
    // The runs of vertices that hold a built vertex when only part of the grid was built (a tile's points,
    // TilePlanet.h): the rest of `vertices` is never read. Empty: every vertex is built. Only the
    // equirectangular images' tiles take a part-built grid.
    std::span<const VertexRange> built = {};
    // The grid's positions, all that the height exports read (they need neither vertices nor indices):
    // the vertices' when empty.
    PointPositions positions = {};
};

// The files beside a textured OBJ or PLY, named from its stem (the path less its extension):
// <stem>.mtl (the OBJ's alone), <stem>_colour.png and <stem>_normal.png.
struct TextureFiles {
    std::string material, colourMap, normalMap;
};
TextureFiles textureFilesOf(const std::string& meshPath);

// Textured (mesh.textureWidth), the GLB embeds the maps; the OBJ (with its .mtl) and the PLY are written
// with them beside, all or none: <stem>.mtl, <stem>_colour.png and <stem>_normal.png. A GLB refuses a
// layout with up z (glbUpProblem).
FileResult exportGlb(const std::string& path, const PlanetMesh& mesh);
FileResult exportObj(const std::string& path, const PlanetMesh& mesh);
FileResult exportPly(const std::string& path, const PlanetMesh& mesh);
// Binary STL, always welded: slicers and mesh tools want a closed surface.
FileResult exportStl(const std::string& path, const PlanetMesh& mesh);
// The widths a heightmap may have; its height is half. The window's field and batch mode's option hold
// to this range too.
inline constexpr Range<int32_t> kHeightmapWidthRange{2, 65536};

// 16-bit greyscale, equirectangular, width x width/2, bilinear sampling of the cube-sphere.
FileResult exportHeightmap(const std::string& path, const PlanetMesh& mesh, int32_t width,
                           const PngProgress& progress = nullptr);
// The same greys as the heightmap of that width, as raw numbers for terrain importers: 16-bit unsigned,
// little-endian, row-major from the top row, no header. Beside it, <path>.json (raw16DescriptionPath) says
// the size, the byte order, the layout and the heights that 0 and 65535 stand for; the two are written
// together or not at all. `width` within kHeightmapWidthRange.
FileResult exportRaw16(const std::string& path, const PlanetMesh& mesh, int32_t width,
                       const PngProgress& progress = nullptr);
std::string raw16DescriptionPath(const std::string& path);
// The heights themselves as a Float32 GeoTIFF (GeoTiff.h) on the heightmap's grid and sampling: each value
// is the surface's distance from the centre in the units of the mesh exports (Planet Radius being the
// undisplaced sphere), georeferenced in longitude and latitude on a sphere of Planet Radius. `width`
// within kHeightmapWidthRange.
FileResult exportGeoTiff(const std::string& path, const PlanetMesh& mesh, int32_t width,
                         const PngProgress& progress = nullptr);

// The same three cut into tiles (ImageTiles.h), tilePath(path, place) each (a raw tile with its own side
// file, which says its size and where it lies), written as one group: all of them or none. A tile's
// pixels are the whole image's there: the heightmap's and the raw file's greys keep the whole planet's
// height range (the texts and side files say it), and a GeoTIFF tile keeps the pixel size and coordinate
// system with its own corner in its geotransform. A GeoTIFF tile leaves out the planet's lowest and
// highest heights, which a process that builds one tile's part of the planet cannot know (TilePlanet.h),
// so that every tile is the same bytes however it was made. `progress` counts the rows of all the tiles.
// Preconditions as the whole image's, and tileLayoutProblem of the layout at `width` is "" (checked: a
// failure otherwise).
FileResult exportHeightmapTiles(const std::string& path, const PlanetMesh& mesh, int32_t width,
                                const ImageTiling& tiling, const PngProgress& progress = nullptr);
FileResult exportRaw16Tiles(const std::string& path, const PlanetMesh& mesh, int32_t width,
                            const ImageTiling& tiling, const PngProgress& progress = nullptr);
FileResult exportGeoTiffTiles(const std::string& path, const PlanetMesh& mesh, int32_t width,
                              const ImageTiling& tiling, const PngProgress& progress = nullptr);
// The sizes a cube-face image may be given, in pixels across (the window's Face size and batch mode's
// --face-size): the face sampled between the vertices, as the equirectangular images are
// (CubeFacePixels.h). kFaceSizeOfMesh instead gives a pixel a vertex, N x N at Mesh Detail N.
inline constexpr Range<int32_t> kCubeFaceSizeRange{2, 16384};
inline constexpr int32_t kFaceSizeOfMesh = 0;

// Six 16-bit greyscale PNGs, one per cube face: <prefix>_face0.png ... <prefix>_face5.png, `faceSize`
// pixels across (kFaceSizeOfMesh or within kCubeFaceSizeRange; refused otherwise). `progress` counts the
// rows of all six together (6 times the size in all).
FileResult exportCubeFaces(const std::string& pathPrefix, const PlanetMesh& mesh,
                           int32_t faceSize = kFaceSizeOfMesh, const PngProgress& progress = nullptr);
