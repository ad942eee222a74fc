#pragma once
// Where the pixels of a cube-face image of any size look. An image `size` pixels across cuts its face
// into size x size equal squares of the face coordinates (-1 to 1 along each face axis) and shows the
// surface at their centres, -1 + (2i + 1) / size along each axis, so the six images tile the cube with
// no pixel on two faces. A centre is pushed onto the sphere as the grid's points are (CubeSphere.cpp:
// the cube point scaled to unit length), and the columns and rows run as in the images of a pixel a
// vertex (gridPlaceOfPixel).
#include <cstddef>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "io/CubeFaceFiles.h"
#include "planet/FaceFrames.h"

// The unit direction of pixel (x, y)'s centre (y = 0 at the top) in face `face`'s image. Preconditions:
// 0 <= face < 6, size >= 1, 0 <= x, y < size.
inline glm::vec3 facePixelDirection(int face, int32_t size, int32_t x, int32_t y) {
    const FaceFrame& f = kFaceFrames[face];
    const GridPlace place = gridPlaceOfPixel(size, face, x, y);
    // The frame's axes are 2 long: a centre's face coordinate c lies (c + 1) / 2 of the way along.
    const float across = 2.0f * float(size);
    const glm::vec3 point = f.origin + f.columnAxis * (float(2 * place.column + 1) / across) +
                            f.rowAxis * (float(2 * place.row + 1) / across);
    return point / glm::length(point);
}

// The directions of row `y`'s pixel centres, handed to `use(x, direction)` one by one. Preconditions as
// facePixelDirection's.
template <class Use> void forEachDirectionOfFaceRow(int face, int32_t size, int32_t y, Use use) {
    for (int32_t x = 0; x < size; ++x) use(size_t(x), facePixelDirection(face, size, x, y));
}
