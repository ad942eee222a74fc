#pragma once
// The files a planet is written to: what the "Planet Tools" buttons and batch mode's options both call,
// so a file is made, limited and reported the same way wherever it is asked for. Every file goes through
// AtomicFile; running out of memory on the way is reported like any other failure and loses nothing.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/Export.h"
#include "io/FileResult.h"
#include "io/Png16.h"
#include "io/SurfaceMaps.h"
#include "planet/PlanetModel.h"
#include "planet/PlanetPart.h"

enum class MeshFormat { Glb, Obj, Ply, Stl };

// The format a mesh file's extension names (.glb, .obj, .ply, .stl, in any case), or nullopt.
std::optional<MeshFormat> meshFormatOf(const std::string& path);

// What an export reads. The settings are a copy (the controls may go on changing the planet's while a
// file is written on another thread); the vertices are not, so nothing may change them until the export
// has ended. The window keeps its index array on the GPU alone: empty indices stand for the grid's own.
// Batch mode's planet may be positions alone: the height exports read them as they are, and the files
// that need normals get vertex records made from them for the time of the export.
struct ExportSource {
    PlanetSettings settings;
    std::span<const Vertex> vertices;
    std::span<const uint32_t> indices;
    PointPositions positions; // the grid's; the vertices' when empty
    // The erosion maps when they hold every droplet so far (PlanetModel::erosionMapsComplete), and the
    // uneroded positions the wear is measured from (all-zero maps, and no positions, while recording
    // before the first droplet); null and empty otherwise.
    const ErosionMaps* erosionMaps = nullptr;
    std::span<const glm::vec3> uneroded;
    // The runs of vertices built when only part of the grid was (PlanetMesh::built, TilePlanet.h): then the
    // equirectangular images' tiles alone can be written, and no index array is needed.
    std::span<const VertexRange> built = {};
};

// The planet as it is now, erosion included.
ExportSource exportSourceOf(const PlanetModel& planet);
// A part of an uneroded planet (PlanetPart.h): only the equirectangular images' tiles that read its points
// can be written of it. Both must outlive the source.
ExportSource exportSourceOf(const PlanetSettings& settings, const PlanetPart& part);

// Each writes the source; "No planet to export yet" when it has no vertices. The heightmap writers tell
// `progress` the rows done as they go (from the calling thread). The equirectangular images, given a
// `tiling`, are written as its tiles instead (Export.h's exportHeightmapTiles and the others), all of
// them or none.
// `weld`: the planet as one closed surface (WeldedMesh.h) rather than the grid; STL is always welded.
// `layout`: the file's size and up axis (MeshPlacement.h); a GLB is refused with up z.
// `textureWidth` above 0 (within kHeightmapWidthRange): the GLB, OBJ or PLY textured with maps this wide
// (PlanetMesh::textureWidth); STL is never textured.
FileResult writeMesh(const ExportSource& source, const std::string& path, MeshFormat format,
                     bool weld = false, const MeshLayout& layout = {}, int32_t textureWidth = 0);
// The format from the name's extension.
FileResult writeMesh(const ExportSource& source, const std::string& path, bool weld = false,
                     const MeshLayout& layout = {}, int32_t textureWidth = 0);
// `width` within kHeightmapWidthRange.
FileResult writeHeightmap(const ExportSource& source, const std::string& path, int32_t width,
                          const PngProgress& progress = nullptr,
                          const std::optional<ImageTiling>& tiling = std::nullopt);
// The heights as a Float32 GeoTIFF, and as raw 16-bit numbers with their side file (Export.h); `width`
// within kHeightmapWidthRange.
FileResult writeGeoTiff(const ExportSource& source, const std::string& path, int32_t width,
                        const PngProgress& progress = nullptr,
                        const std::optional<ImageTiling>& tiling = std::nullopt);
FileResult writeRaw16(const ExportSource& source, const std::string& path, int32_t width,
                      const PngProgress& progress = nullptr,
                      const std::optional<ImageTiling>& tiling = std::nullopt);
// `faceSize`: pixels across each face image, kFaceSizeOfMesh (a pixel a vertex) or within
// kCubeFaceSizeRange (Export.h).
FileResult writeCubeFaces(const ExportSource& source, const std::string& pathPrefix,
                          int32_t faceSize = kFaceSizeOfMesh, const PngProgress& progress = nullptr);
// The colour or normal map, equirectangular (`width` within kHeightmapWidthRange) or as six cube faces.
FileResult writeSurfaceMap(const ExportSource& source, const std::string& path, SurfaceMap map, int32_t width,
                           const PngProgress& progress = nullptr,
                           const std::optional<ImageTiling>& tiling = std::nullopt);
FileResult writeSurfaceFaces(const ExportSource& source, const std::string& pathPrefix, SurfaceMap map,
                             int32_t faceSize = kFaceSizeOfMesh, const PngProgress& progress = nullptr);
// <prefix>_flow.png, _wear.png and _deposit.png (ErosionMapExport.h), `width` within kHeightmapWidthRange;
// refused with a word on what to do when the source has no erosion maps.
FileResult writeErosionMaps(const ExportSource& source, const std::string& prefix, int32_t width,
                            const PngProgress& progress = nullptr,
                            const std::optional<ImageTiling>& tiling = std::nullopt);
// The same maps as Float32 GeoTIFFs: <prefix>_flow.tif, _wear.tif and _deposit.tif, refused as above.
FileResult writeErosionGeoTiffs(const ExportSource& source, const std::string& prefix, int32_t width,
                                const PngProgress& progress = nullptr,
                                const std::optional<ImageTiling>& tiling = std::nullopt);
