#pragma once
// Float32 GeoTIFFs written through GDAL: one band of real values on the equirectangular grid, georeferenced
// in longitude and latitude on a sphere, for GIS tools (QGIS, gdalinfo) to open where they belong. Rows
// are filled by bands across the cores and handed to GDAL in order, so no whole image is held in memory,
// and the file is the same bytes whatever the number of threads (docs/design.md, "Determinism").
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "io/ImageTiles.h"
#include "io/Png16.h"

class AtomicFile;

struct GeoTiffImage {
    int32_t width = 0;           // the whole sphere's 360 degrees of longitude
    int32_t height = 0;          // its 180 degrees of latitude, the top row at 90 north
    PixelWindow window;          // the pixels the file holds: the whole image, or one tile of it
    float sphereRadius = 1.0f;   // of the coordinate system's sphere, in the file's units
    std::string bandDescription; // what a value is, in words
    // GDAL metadata items of the file ("PLANET_RADIUS", "2.5"), in the order given.
    std::vector<std::pair<std::string, std::string>> metadata;
};

// Fills the window's `window.width` values of its row `y` (0 = its top row). Called from several threads at
// once, each with its own row: it must only read shared data.
using FloatRowFiller = std::function<void(int32_t y, float* values)>;

// The coordinate system of the images: geographic longitude and latitude in degrees on a sphere of
// `radius`, as a PROJ string ("+proj=longlat +R=2.5 +no_defs"), the radius in the fewest digits that
// read back as the same float.
std::string sphereProjText(float radius);

// Writes the whole GeoTIFF (strips of 16 rows, DEFLATE with the floating-point predictor, compressed on the
// worker threads) to `file`'s temporary file through
// GDAL: the window of the grid, with its geotransform (pixel is area: the window's top-left corner, at
// -180, 90 for the whole image; pixels 360 / width by 180 / height degrees, as the whole image's), the
// sphere's coordinate system, the band's description and the metadata. "" or the problem in GDAL's words.
// Preconditions: image.width and image.height above 0, the window within them and not empty,
// sphereRadius above 0, nothing written to `file` yet.
std::string writeFloatGeoTiff(AtomicFile& file, const GeoTiffImage& image, const FloatRowFiller& fillRow,
                              const PngProgress& progress = nullptr);
