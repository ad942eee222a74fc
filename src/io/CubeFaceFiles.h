#pragma once
// The six cube-face images an export writes from one prefix: their names, which vertex each pixel shows,
// and the writing of all six, none put in place unless all are written.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "io/FileResult.h"
#include "planet/GridPlace.h"

class AtomicFile;

inline constexpr int kCubeFaceCount = 6;

// Said in each face image's description.
inline constexpr const char* kCubeFaceLayout =
    "One cube face as seen from outside the planet; its top row is toward +y on faces 0 to 3, +z on face "
    "4 and -z on face 5.";

// The name of face `face`'s image from the prefix.
using FacePathOf = std::string (*)(const std::string& prefix, int face);
// <prefix>_face3.png: the height faces' names, and the pattern the maps' faces follow (SurfaceMaps.h).
std::string cubeFacePath(const std::string& prefix, int face);

// Where pixel (x, y) of face `face`'s image, `size` pixels across, lies on the face's grid of that size
// (y = 0 at the top): seen from outside, a face's columns run right to left and its rows bottom to top.
inline GridPlace gridPlaceOfPixel(int32_t size, int face, int32_t x, int32_t y) {
    return {size - 1 - x, size - 1 - y, face};
}

// The vertex that pixel (x, y) of a face image shows, on a grid of detail n, with a pixel a vertex.
inline size_t faceVertexIndex(int32_t n, int face, int32_t x, int32_t y) {
    const GridPlace place = gridPlaceOfPixel(n, face, x, y);
    return size_t(place.face) * size_t(n) * size_t(n) + size_t(place.row) * size_t(n) + size_t(place.column);
}

// Pixels across each face image: `faceSize` (as Export.h's kCubeFaceSizeRange), or n, the mesh's detail,
// for kFaceSizeOfMesh.
int32_t faceImageSize(int32_t faceSize, int32_t n);

// "" when `faceSize` is kFaceSizeOfMesh or within kCubeFaceSizeRange, else the problem.
std::string faceSizeProblem(int32_t faceSize);

// Writes the six images with `writeFace(face, file)` (which returns "" or the problem), then puts all six
// in place: a failure leaves every target as it was. `summary` follows "Wrote <first> to <last>: ".
FileResult writeCubeFaceFiles(const std::string& prefix, FacePathOf pathOf,
                              const std::function<std::string(int face, AtomicFile& file)>& writeFace,
                              const std::string& summary);
