/*
 * Cuts an image into a grid of tiles, and reads, checks, names and describes those tiles. Text
 * becomes a layout or a place through readPair, which judges its form alone; tileLayoutProblem has
 * to pass before tileWindow is called, since the window arithmetic checks nothing itself. Both
 * edges of a window come from the same cutAt, so neighbouring tiles meet without a gap or an
 * overlap. Nothing here keeps state or touches a file.
 */
#include "io/ImageTiles.h"

#include <charconv>

namespace {

// [floor(k total / count), floor((k + 1) total / count)), in 64 bits: 65536 * 64 fits either way.
int32_t cutAt(int32_t total, int32_t count, int32_t k) {
    // Multiplying before dividing spreads the remainder: 10 pixels in 3 tiles are cut at 0, 3, 6
    // and 10, for widths of 3, 3 and 4. With k == count the result is `total`, so the last tile
    // ends at the image's edge.
    return int32_t(int64_t(total) * k / count);
}

// A whole number from 0 up written with digits alone, the whole of `text`.
std::optional<int32_t> readCount(std::string_view text) {
    int32_t value = 0;
    // Nine digits at most keep the value within int32_t (999999999), so the result of from_chars
    // needs no check.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Two whole numbers either side of `separator`.
std::optional<std::pair<int32_t, int32_t>> readPair(const std::string& text, char separator) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return std::nullopt;
    const std::optional<int32_t> first = readCount(std::string_view(text).substr(0, at));
    // The split is at the first separator, so "4x2x1" leaves "2x1" here, which readCount refuses
    // for its x.
    const std::optional<int32_t> second = readCount(std::string_view(text).substr(at + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

} // namespace

std::vector<TilePlace> tilesToWrite(const ImageTiling& tiling) {
    // The single place is returned as given, not checked against the layout.
    if (tiling.only) return {*tiling.only};
    std::vector<TilePlace> places;
    for (int32_t row = 0; row < tiling.layout.rows; ++row)
        for (int32_t column = 0; column < tiling.layout.columns; ++column) places.push_back({row, column});
    return places;
}

PixelWindow tileWindow(int32_t width, int32_t height, TileLayout layout, TilePlace place) {
    const int32_t x = cutAt(width, layout.columns, place.column);
    const int32_t y = cutAt(height, layout.rows, place.row);
    return {x, y, cutAt(width, layout.columns, place.column + 1) - x,
            cutAt(height, layout.rows, place.row + 1) - y};
}

std::string tileLayoutProblem(TileLayout layout, int32_t width, int32_t height) {
    const auto outside = [](int32_t count) {
        return count < kTileCountRange.lo || count > kTileCountRange.hi;
    };
    if (outside(layout.columns) || outside(layout.rows))
        return "the tiles across and down must each be from " + std::to_string(kTileCountRange.lo) + " to " +
               std::to_string(kTileCountRange.hi) + ", not " + std::to_string(layout.columns) + " and " +
               std::to_string(layout.rows);
    // With no more tiles than pixels each way, consecutive cuts lie at least a pixel apart. 5
    // tiles of 4 pixels would have their first cuts at 0 and 0, an empty tile.
    if (layout.columns > width || layout.rows > height)
        return std::to_string(layout.columns) + " x " + std::to_string(layout.rows) + " tiles of a " +
               std::to_string(width) + " x " + std::to_string(height) +
               " image would leave a tile without a pixel";
    return {};
}

std::string tilePath(const std::string& path, TilePlace place) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot that starts the name (".png") or stands in the folders is not an extension's.
    const size_t stemEnd = dot == std::string::npos || dot <= nameStart ? path.size() : dot;
    // For "a.b/map" the dot is at 1 and the name starts at 4, so the suffix goes to the end:
    // "a.b/map_r0_c3".
    return path.substr(0, stemEnd) + "_r" + std::to_string(place.row) + "_c" + std::to_string(place.column) +
           path.substr(stemEnd);
}

std::optional<TileLayout> readTileLayout(const std::string& text) {
    const auto pair = readPair(text, 'x');
    if (!pair) return std::nullopt;
    return TileLayout{pair->first, pair->second};
}

std::optional<TilePlace> readTilePlace(const std::string& text) {
    const auto pair = readPair(text, ',');
    if (!pair) return std::nullopt;
    return TilePlace{pair->first, pair->second};
}

// The ends are named inclusively while the window is half-open, hence the - 1: x = 3 and width = 3
// read "columns 3 to 5".
std::string tileDescription(TilePlace place, TileLayout layout, PixelWindow window, int32_t width,
                            int32_t height) {
    return "tile r" + std::to_string(place.row) + " c" + std::to_string(place.column) + " of " +
           std::to_string(layout.columns) + " x " + std::to_string(layout.rows) + ": columns " +
           std::to_string(window.x) + " to " + std::to_string(window.x + window.width - 1) + " and rows " +
           std::to_string(window.y) + " to " + std::to_string(window.y + window.height - 1) + " of the " +
           std::to_string(width) + " x " + std::to_string(height) + " image";
}
