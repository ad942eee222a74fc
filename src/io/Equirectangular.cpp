/*
 * Works out the sine and cosine of each window column's longitude, which forEachDirectionOfRow
 * combines with a row's latitude, and checks image widths.
 */
#include "io/Equirectangular.h"

#include "io/Export.h"

EquirectangularGrid equirectangularGrid(int32_t width) {
    return equirectangularGrid(width, wholeImage(width, width / 2));
}

EquirectangularGrid equirectangularGrid(int32_t width, PixelWindow window) {
    const double pi = std::numbers::pi;
    EquirectangularGrid grid{width, width / 2, window, {}, {}};
    grid.sine.reserve(size_t(window.width));
    grid.cosine.reserve(size_t(window.width));
    for (int32_t x = window.x; x < window.x + window.width; ++x) {
        // x counts from the whole image's left edge, so a tile's columns keep the longitudes they
        // have in the full image. The half takes the pixel's centre: width 4 gives -3/4, -1/4, 1/4
        // and 3/4 of pi.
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
