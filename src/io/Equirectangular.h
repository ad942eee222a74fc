#pragma once
// The projection of the whole-planet images (heightmap, colour and normal maps): longitude 0 (the middle
// column) faces +z, longitude grows eastward toward +x, the top row is the +y pole: the planet as seen
// from outside, not mirrored. Pixel centres are sampled.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/vec3.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "io/ImageTiles.h"

// Said in each image's description.
inline constexpr const char* kEquirectangularLayout =
    "Equirectangular: the middle column faces +z, east is to the right (toward +x), the top row is the "
    "+y pole.";

// The longitude of a direction, -pi ... pi, 0 toward +z and growing toward +x: atan2(x, z), and 0 on
// the polar axis (x = z = 0), where it is undefined.
inline double longitudeOf(glm::vec3 d) {
    if (d.x == 0.0f && d.z == 0.0f) return 0.0;
    return std::atan2(double(d.x), double(d.z));
}

// The latitude, -pi/2 ... pi/2, +y the north pole. Precondition: d is not zero.
inline double latitudeOf(glm::vec3 d) {
    const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return std::asin(std::clamp(double(d.y) / length, -1.0, 1.0));
}

// Where a longitude and latitude fall in the image, as fractions: across from the left edge (0.5 +
// lon / 2 pi) and down from the top edge (0.5 - lat / pi). A pixel's centre is at ((x + 0.5) / width,
// (y + 0.5) / height).
inline double imageFractionAcross(double longitude) {
    return 0.5 + longitude / (2.0 * std::numbers::pi);
}
inline double imageFractionDown(double latitude) {
    return 0.5 - latitude / std::numbers::pi;
}
// The longitude at a fraction across: the inverse of imageFractionAcross.
inline double longitudeAcross(double fraction) {
    return (fraction - 0.5) * 2.0 * std::numbers::pi;
}

// An image's size, the pixels of it that are filled (all of them, or one tile's), and the sines and
// cosines of those columns' longitudes, the same on every row, so worked out once an image.
struct EquirectangularGrid {
    int32_t width = 0;                // the whole image's: 360 degrees of longitude
    int32_t height = 0;               // 180 degrees of latitude
    PixelWindow window;               // the pixels filled, within the image
    std::vector<double> sine, cosine; // of the window's columns
};

// width x width / 2, all of it.
EquirectangularGrid equirectangularGrid(int32_t width);
// The window of it alone. Precondition: `window` lies within the width x width / 2 image.
EquirectangularGrid equirectangularGrid(int32_t width, PixelWindow window);

// "" when `width` is within kHeightmapWidthRange, else the problem, naming the image (`what`).
std::string equirectangularWidthProblem(int32_t width, const std::string& what);

// The directions of the pixel centres of the window's row `y` (0 its top row), handed to `use(x,
// direction)` one by one, x counted from the window's left edge.
template <class Use> void forEachDirectionOfRow(const EquirectangularGrid& grid, int32_t y, Use use) {
    const double pi = std::numbers::pi;
    const double latitude = pi / 2.0 - (double(grid.window.y + y) + 0.5) / grid.height * pi;
    const double cosLatitude = std::cos(latitude), sinLatitude = std::sin(latitude);
    for (size_t x = 0; x < grid.sine.size(); ++x)
        use(x, glm::vec3(float(cosLatitude * grid.sine[x]), float(sinLatitude),
                         float(cosLatitude * grid.cosine[x])));
}
