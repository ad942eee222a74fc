#pragma once
// The projection of the whole-planet images (heightmap, colour and normal maps): longitude 0 (the middle
// column) faces +z, longitude grows eastward toward +x, the top row is the +y pole: the planet as seen
// from outside, not mirrored. Pixel centres are sampled.
#include <cmath>
#include <cstdint>
#include <glm/vec3.hpp>
#include <numbers>
#include <string>
#include <vector>

// Said in each image's description.
inline constexpr const char* kEquirectangularLayout =
    "Equirectangular: the middle column faces +z, east is to the right (toward +x), the top row is the "
    "+y pole.";

// An image's size and the sines and cosines of its columns' longitudes, the same on every row, so
// worked out once an image.
struct EquirectangularGrid {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<double> sine, cosine;
};

// width x width / 2.
EquirectangularGrid equirectangularGrid(int32_t width);

// "" when `width` is within kHeightmapWidthRange, else the problem, naming the image (`what`).
std::string equirectangularWidthProblem(int32_t width, const std::string& what);

// The directions of the pixel centres of row `y`, handed to `use(x, direction)` one by one.
template <class Use> void forEachDirectionOfRow(const EquirectangularGrid& grid, int32_t y, Use use) {
    const double pi = std::numbers::pi;
    const double latitude = pi / 2.0 - (double(y) + 0.5) / grid.height * pi;
    const double cosLatitude = std::cos(latitude), sinLatitude = std::sin(latitude);
    for (size_t x = 0; x < grid.sine.size(); ++x)
        use(x, glm::vec3(float(cosLatitude * grid.sine[x]), float(sinLatitude),
                         float(cosLatitude * grid.cosine[x])));
}
