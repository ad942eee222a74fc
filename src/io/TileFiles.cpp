/*
 * Lists the files of every wanted tile in one flat vector, tile after tile, and hands it to the
 * file group writer with a callback that writes one tile a turn. The turn number picks the tile's
 * place, and a running row count carried between turns joins the tiles' progress into one.
 */
#include "io/TileFiles.h"

#include "io/FileGroup.h"

std::string tileSetName(const std::vector<std::string>& firstNames, const std::vector<std::string>& lastNames,
                        size_t tileCount) {
    std::string first, last;
    for (size_t k = 0; k < firstNames.size(); ++k) {
        first += (k == 0 ? "" : ", ") + firstNames[k];
        last += (k == 0 ? "" : ", ") + lastNames[k];
    }
    if (tileCount == 1) return first;
    return std::to_string(tileCount) + " tiles, " + first + " to " + last;
}

FileResult writeTiles(const ImageTiling& tiling, int32_t width, int32_t height, const TileNames& names,
                      const TileWriter& write, const std::string& summary, const PngProgress& progress) {
    const std::vector<TilePlace> places = tilesToWrite(tiling);
    std::vector<std::string> paths;
    for (const TilePlace& place : places) {
        const std::vector<std::string> files = names(place);
        paths.insert(paths.end(), files.begin(), files.end());
    }
    // The group is split evenly by this number, so a tile with more or fewer files would shift the
    // files of later turns.
    const size_t perTile = paths.size() / places.size();
    // Rows of every tile together: the tiles of one column of the layout add up to the image's height.
    int64_t rowsInAll = 0;
    for (const TilePlace& place : places) rowsInAll += tileWindow(width, height, tiling.layout, place).height;
    int64_t rowsBefore = 0;
    const auto writeTile = [&](size_t turn, std::span<AtomicFile* const> files) {
        const TilePlace place = places[turn];
        const PixelWindow window = tileWindow(width, height, tiling.layout, place);
        const PngProgress tileProgress = [&](int32_t rows, int32_t) {
            // Scaled to the image's height: with 8 tiles of 500 rows in a 1000-row image, row 250
            // of the third tile reports (1000 + 250) * 1000 / 4000 = 312.
            if (progress) progress(int32_t((rowsBefore + rows) * height / rowsInAll), height);
        };
        std::string problem = write(files, window, place, progress ? tileProgress : PngProgress());
        rowsBefore += window.height;
        return problem;
    };
    return writeFileGroupInTurns(
        paths, perTile, writeTile,
        "Wrote " + tileSetName(names(places.front()), names(places.back()), places.size()) + ": " + summary);
}
