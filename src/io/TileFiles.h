#pragma once
// Writing an image as tiles (ImageTiles.h): every tile asked for, all put in place or none, one tile's
// files open at a time.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "io/FileResult.h"
#include "io/ImageTiles.h"
#include "io/Png16.h"

class AtomicFile;

// The files of one tile of an image (the PNG, or the raw file and its side file), in the order `write`
// takes them.
using TileNames = std::function<std::vector<std::string>(TilePlace place)>;
// Writes one tile's files, the pixels of `window`, telling `progress` its rows as a whole image's writer
// would; "" or the problem.
using TileWriter = std::function<std::string(std::span<AtomicFile* const> files, PixelWindow window,
                                             TilePlace place, const PngProgress& progress)>;

// The tiles of `tiling` of a width x height image, as one file group (FileGroup.h). `progress` counts the
// rows of every tile together. {true, "Wrote " + the first and last names + ": " + summary} when all are in
// place. Preconditions: tileLayoutProblem(tiling.layout, width, height) is "", `only` within the layout,
// and `names` gives each tile the same number of files.
FileResult writeTiles(const ImageTiling& tiling, int32_t width, int32_t height, const TileNames& names,
                      const TileWriter& write, const std::string& summary, const PngProgress& progress);

// The message's list of what a set of tiles is: "h_r0_c0.png" alone, or "8 tiles, h_r0_c0.png to
// h_r1_c3.png".
std::string tileSetName(const std::vector<std::string>& firstNames, const std::vector<std::string>& lastNames,
                        size_t tileCount);
