#pragma once
// Cutting an image into tiles: the rectangle of pixels each tile covers and the name it is written under.
// A tile's pixels are exactly the whole image's there, so the tiles laid side by side are the image.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "planet/SettingsLimits.h"

// A rectangle of an image's pixels: columns [x, x + width) and rows [y, y + height), (0, 0) the top left.
struct PixelWindow {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The whole of a width x height image.
inline PixelWindow wholeImage(int32_t width, int32_t height) {
    return {0, 0, width, height};
}

// How many tiles across and down an image is cut into (--tiles 4x2: 4 columns, 2 rows).
struct TileLayout {
    int32_t columns = 1;
    int32_t rows = 1;
};
inline constexpr Range<int32_t> kTileCountRange{1, 64};

// One tile: its row (0 the top) and column (0 the left).
struct TilePlace {
    int32_t row = 0;
    int32_t column = 0;
};

// The tiles an export writes: all of the layout's, or (`only`) one of them.
struct ImageTiling {
    TileLayout layout;
    std::optional<TilePlace> only;
};

// The tiles of `tiling` in the order they are written: row by row from the top, each row from the left.
std::vector<TilePlace> tilesToWrite(const ImageTiling& tiling);

// The pixels of tile `place` of a width x height image: column c covers [floor(c W / C), floor((c + 1) W /
// C)), row r likewise [floor(r H / R), floor((r + 1) H / R)), so tiles differ by a pixel at most and the
// wider ones fall where the remainder lands. Preconditions: tileLayoutProblem is "" and the place is
// within the layout.
PixelWindow tileWindow(int32_t width, int32_t height, TileLayout layout, TilePlace place);

// "" when `layout` can cut a width x height image (1 to 64 tiles each way, and at least a pixel each),
// else the problem in words.
std::string tileLayoutProblem(TileLayout layout, int32_t width, int32_t height);

// The name tile `place` of `path` is written under: the stem, _r<row>_c<column>, then the extension
// ("h.png" gives "h_r0_c3.png"; a name without an extension gets the suffix at its end).
std::string tilePath(const std::string& path, TilePlace place);

// "4x2" as a layout, "1,3" as a place (row 1, column 3): whole numbers only, nothing around them;
// nullopt otherwise. The ranges are checked by tileLayoutProblem and the caller.
std::optional<TileLayout> readTileLayout(const std::string& text);
std::optional<TilePlace> readTilePlace(const std::string& text);

// "tile r1 c3 of 4 x 2: columns 1536 to 2047 and rows 512 to 1023 of the 2048 x 1024 image": what a tile's
// texts say of its place.
std::string tileDescription(TilePlace place, TileLayout layout, PixelWindow window, int32_t width,
                            int32_t height);
