#pragma once
// The erosion maps as images: where water flowed, where material was worn away, where it was laid down;
// three 16-bit greyscale equirectangular PNGs, <prefix>_flow.png, <prefix>_wear.png and
// <prefix>_deposit.png, written together or not at all. Each maps 0 to 0 and its largest value to 65535,
// linearly, and says that value in its "Scale" text.
#include <cstdint>
#include <string>

#include "io/Export.h"
#include "planet/ErosionMaps.h"

// The three files' names from the prefix, in the order flow, wear, deposit.
std::string erosionMapPath(const std::string& prefix, int map);
inline constexpr int kErosionMapCount = 3;

// `maps` is pointMaps of the mesh's vertices. `width` within kHeightmapWidthRange; `progress` counts the
// rows of all three together.
FileResult exportErosionMaps(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                             int32_t width, const PngProgress& progress = nullptr);

// The same maps as Float32 GeoTIFFs (GeoTiff.h) with their real values rather than greys: the flow as it
// is, the wear and the deposit in the units of the heights (at Planet Radius). <prefix>_flow.tif,
// _wear.tif and _deposit.tif, written together or not at all, on the grid and the sphere of the heights'
// GeoTIFF. `width` within kHeightmapWidthRange; `progress` counts the rows of all three together.
std::string erosionGeoTiffPath(const std::string& prefix, int map);
FileResult exportErosionGeoTiffs(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                                 int32_t width, const PngProgress& progress = nullptr);

// Either set cut into tiles (ImageTiles.h): tilePath of each map's name for each tile
// (<prefix>_flow_r0_c0.png ...), one group of all of them: all or none. Each tile keeps the whole map's
// Scale (the PNGs) and largest value (the GeoTIFFs). Preconditions as above (the layout is checked).
FileResult exportErosionMapTiles(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                                 int32_t width, const ImageTiling& tiling,
                                 const PngProgress& progress = nullptr);
FileResult exportErosionGeoTiffTiles(const std::string& prefix, const PlanetMesh& mesh, const PointMaps& maps,
                                     int32_t width, const ImageTiling& tiling,
                                     const PngProgress& progress = nullptr);
