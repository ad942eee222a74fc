#include "io/Equirectangular.h"

#include "io/Export.h"

EquirectangularGrid equirectangularGrid(int32_t width) {
    const double pi = std::numbers::pi;
    EquirectangularGrid grid{width, width / 2, {}, {}};
    grid.sine.reserve(size_t(width));
    grid.cosine.reserve(size_t(width));
    for (int32_t x = 0; x < width; ++x) {
        const double longitude = (double(x) + 0.5) / width * 2.0 * pi - pi;
        grid.sine.push_back(std::sin(longitude));
        grid.cosine.push_back(std::cos(longitude));
    }
    return grid;
}

std::string equirectangularWidthProblem(int32_t width, const std::string& what) {
    if (width >= kHeightmapWidthRange.lo && width <= kHeightmapWidthRange.hi) return {};
    return "the " + what + " width must be between " + std::to_string(kHeightmapWidthRange.lo) + " and " +
           std::to_string(kHeightmapWidthRange.hi) + ", not " + std::to_string(width);
}
