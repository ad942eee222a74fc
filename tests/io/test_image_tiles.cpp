// The equirectangular images cut into tiles: where each tile lies and what it is called, tiles that laid
// side by side are the whole image pixel for pixel in every format, one group written all or none, and a
// tile written from only the part of the planet it reads, the same bytes as from the whole planet.
#include <bit>
#include <filesystem>
#include <fstream>
#include <gdal.h>
#include <gdal_frmts.h>
#include <nlohmann/json.hpp>
#include <ogr_srs_api.h>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/ErosionMapExport.h"
#include "io/ImageTiles.h"
#include "io/PlanetFiles.h"
#include "io/TileSampling.h"
#include "planet/ComputePath.h"
#include "planet/PlanetPart.h"

using namespace iotest;

namespace {

// --- Where the tiles lie, and their names -------------------------------------------------------------

struct Cut {
    // The expected edges are written out by hand, so the test does not depend on the code that
    // computes them. TileLayout is given as columns, then rows.
    int32_t width, height;
    TileLayout layout;
    std::vector<int32_t> columnStarts, rowStarts; // the tiles' left and top edges, then the image's end
};

// 0, 1, ..., count - 1: a tile a pixel wide each.
std::vector<int32_t> eachPixel(int32_t count) {
    // The loop includes count itself, because the list needs the image's end after the last left
    // edge: eachPixel(64) gives 65 values, 0 to 64.
    std::vector<int32_t> starts;
    for (int32_t k = 0; k <= count; ++k) starts.push_back(k);
    return starts;
}

// The fixture holds no state; it only carries the Cut that each case is run with.
class TileWindows : public testing::TestWithParam<Cut> {};

// Every pixel in exactly one tile, the tiles of a column one width and of a row one height, and the cuts
// at floor(k W / C).
TEST_P(TileWindows, CoverTheImageOnceCutWhereTheRuleSays) {
    const Cut& cut = GetParam();
    // An empty text means the layout can cut this image. The assertion stops here otherwise, since
    // the windows of a refused layout would say nothing.
    ASSERT_EQ(tileLayoutProblem(cut.layout, cut.width, cut.height), "");
    // One counter per pixel, row by row; each tile adds 1 to the pixels of its window.
    std::vector<int> covered(size_t(cut.width) * size_t(cut.height), 0);
    // With no place named in the tiling, tilesToWrite lists every tile of the layout; with one
    // named, as in TileFromPart below, it stands for that tile alone.
    for (const TilePlace& place : tilesToWrite({cut.layout, std::nullopt})) {
        const PixelWindow w = tileWindow(cut.width, cut.height, cut.layout, place);
        // A tile runs from its own start to the next tile's start. For 101 pixels in 3 columns the
        // cuts are floor(101 / 3) = 33 and floor(202 / 3) = 67, so the widths are 33, 34 and 34.
        EXPECT_EQ(w.x, cut.columnStarts[size_t(place.column)]);
        EXPECT_EQ(w.x + w.width, cut.columnStarts[size_t(place.column) + 1]);
        EXPECT_EQ(w.y, cut.rowStarts[size_t(place.row)]);
        EXPECT_EQ(w.y + w.height, cut.rowStarts[size_t(place.row) + 1]);
        for (int32_t y = w.y; y < w.y + w.height; ++y)
            for (int32_t x = w.x; x < w.x + w.width; ++x)
                ++covered[size_t(y) * size_t(cut.width) + size_t(x)];
    }
    // A 0 would be a gap between tiles and a 2 an overlap. The edge checks above look at one tile
    // at a time; this one looks at the image as a whole.
    EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int c) { return c == 1; }));
}

// The sizes mix even and uneven cuts. 10 x 5 in 4 x 3 is uneven both ways: columns at floor(10k /
// 4) = 0, 2, 5, 7, 10 and rows at floor(5k / 3) = 0, 1, 3, 5. The last case is the narrowest
// possible tile, one pixel wide.
INSTANTIATE_TEST_SUITE_P(Cuts, TileWindows,
                         testing::Values(Cut{8, 4, {1, 1}, {0, 8}, {0, 4}},
                                         Cut{101, 50, {3, 2}, {0, 33, 67, 101}, {0, 25, 50}},
                                         Cut{256, 128, {3, 2}, {0, 85, 170, 256}, {0, 64, 128}},
                                         Cut{10, 5, {4, 3}, {0, 2, 5, 7, 10}, {0, 1, 3, 5}},
                                         Cut{64, 32, {64, 1}, eachPixel(64), {0, 32}}),
                         [](const testing::TestParamInfo<Cut>& info) {
                             // GoogleTest wants names of letters, digits and underscores, unique
                             // within the suite, hence words between the numbers: 101By50In3x2.
                             const Cut& c = info.param;
                             return std::to_string(c.width) + "By" + std::to_string(c.height) + "In" +
                                    std::to_string(c.layout.columns) + "x" + std::to_string(c.layout.rows);
                         });

TEST(TileNames, StemThenRowAndColumnThenTheExtension) {
    // TilePlace is row first, then column, the reverse of TileLayout's columns, then rows: {1, 3}
    // is named r1_c3. Swapping them by mistake still compiles, as both are pairs of integers.
    const struct {
        const char* path;
        TilePlace place;
        const char* named;
    } cases[] = {{"h.png", {0, 0}, "h_r0_c0.png"},
                 {"out/h.tif", {1, 3}, "out/h_r1_c3.tif"},
                 {"h.raw", {12, 63}, "h_r12_c63.raw"},
                 {"dir.v2/e_flow.png", {0, 2}, "dir.v2/e_flow_r0_c2.png"},
                 {"dir.v2/noext", {1, 1}, "dir.v2/noext_r1_c1"},
                 {"a.b.png", {0, 1}, "a.b_r0_c1.png"}};
    // The suffix goes before the last dot of the file name only. A dot in a folder name is no
    // extension, so dir.v2/noext gets its suffix at the end, and a.b.png keeps a.b as its stem.
    for (const auto& c : cases) EXPECT_EQ(tilePath(c.path, c.place), c.named) << c.path;
}

TEST(TileLayouts, AreReadAsTypedAndRefusedWhenATileWouldHaveNoPixel) {
    // The expected pair is columns, then rows. Reading is strict: a small x, no spaces, no sign,
    // exactly two numbers; anything else gives no layout rather than a guess.
    const struct {
        const char* typed;
        std::optional<std::pair<int32_t, int32_t>> read;
    } layouts[] = {{"4x2", std::pair{4, 2}}, {"64x1", std::pair{64, 1}}, {"4X2", std::nullopt},
                   {" 4x2", std::nullopt},   {"4x", std::nullopt},       {"x2", std::nullopt},
                   {"4x2x1", std::nullopt},  {"-1x2", std::nullopt},     {"4,2", std::nullopt},
                   {"", std::nullopt}};
    for (const auto& c : layouts) {
        const std::optional<TileLayout> layout = readTileLayout(c.typed);
        EXPECT_EQ(layout.has_value(), c.read.has_value()) << c.typed;
        // The expectation above does not stop the test when it fails, so both optionals must hold
        // a value before either is dereferenced.
        if (layout && c.read) {
            EXPECT_EQ(std::pair(layout->columns, layout->rows), *c.read) << c.typed;
        }
    }
    // The first operand guards the other two: when nothing is read, && stops before the empty
    // optional is dereferenced.
    EXPECT_TRUE(readTilePlace("1,3") && readTilePlace("1,3")->row == 1 && readTilePlace("1,3")->column == 3);
    for (const char* bad : {"1, 3", "1x3", "1,", ",3", "a,b", "1,3,4"})
        EXPECT_FALSE(readTilePlace(bad)) << bad;

    // Two separate rules are tried, the limit of 64 each way and at least one pixel per tile. 65
    // columns of 256 pixels would leave pixels for every tile, so only the limit can refuse them;
    // 5 columns of 4 pixels are within the limit and fail on the pixels.
    const struct {
        TileLayout layout;
        int32_t width;
        const char* said; // "" when it can cut
    } cuts[] = {{{1, 1}, 2, ""},
                {{64, 64}, 128, ""},
                {{0, 1}, 64, "from 1 to 64"},
                {{65, 1}, 256, "from 1 to 64"},
                {{1, 65}, 256, "from 1 to 64"},
                {{5, 1}, 4, "without a pixel"},
                {{1, 3}, 4, "without a pixel"}};
    for (const auto& c : cuts) {
        // The height is half the width, as in the exported images, so {1, 3} at width 4 asks for 3
        // rows of a 2-pixel-high image, while {64, 64} at width 128 just fits with tiles one pixel
        // square.
        const std::string problem = tileLayoutProblem(c.layout, c.width, c.width / 2);
        // Searching for an empty text succeeds in any message, so a layout that should be accepted
        // needs an exact comparison instead of find.
        if (std::string(c.said).empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    }
}

// --- Tiles are the whole image's pixels ----------------------------------------------------------------

// An image's samples, each as its bits: 16-bit greys, the three bytes of an RGB pixel, a float's bits.
struct Samples {
    // The values run row by row from the top left, perPixel of them for each pixel, so a full
    // image has width x height x perPixel. Holding every format as integers lets one exact
    // comparison serve them all.
    int32_t width = 0, height = 0, perPixel = 1;
    std::vector<uint32_t> values;
};

Samples readGreyPng(const std::string& path) {
    const GreyImage image = readPng(path);
    Samples s{int32_t(image.width), int32_t(image.height), 1, {}};
    s.values.assign(image.samples.begin(), image.samples.end());
    return s;
}

Samples readRgb(const std::string& path) {
    const RgbImage image = readRgbPng(path);
    Samples s{int32_t(image.width), int32_t(image.height), 3, {}};
    // The channels of a pixel stay next to each other, in order; stitched relies on this when it
    // copies whole rows.
    for (const glm::ivec3& p : image.pixels)
        for (int k = 0; k < 3; ++k) s.values.push_back(uint32_t(p[k]));
    return s;
}

Samples readRaw(const std::string& path) {
    // The raw file is bare samples with no header, so its size can only come from the JSON file
    // written beside it. Each tile therefore needs its own.
    const nlohmann::json side = nlohmann::json::parse(readFile(raw16DescriptionPath(path)));
    const std::string bytes = readFile(path);
    Samples s{side["width"].get<int32_t>(), side["height"].get<int32_t>(), 1, {}};
    // Low byte first: the bytes 0x34 0x12 become 0x1234. The cast to uint8_t matters where char is
    // signed, since 0xF0 would otherwise widen to 0xFFFFFFF0 and spoil the high bits.
    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
        s.values.push_back(uint32_t(uint8_t(bytes[k])) | uint32_t(uint8_t(bytes[k + 1])) << 8);
    // Ties the two files together: a side file that gave the whole image's size for a tile would
    // fail here.
    EXPECT_EQ(s.values.size(), size_t(s.width) * size_t(s.height)) << path;
    return s;
}

Samples readTiff(const std::string& path) {
    // GDAL opens a format only once its driver is registered; registering it again on later calls
    // does nothing.
    GDALRegister_GTiff();
    Samples s;
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and an empty image returned. Its size of 0 x 0 then makes stitched skip the tile.
    if (dataset == nullptr) {
        ADD_FAILURE() << "GDAL cannot open " << path;
        return s;
    }
    s.width = GDALGetRasterXSize(dataset);
    s.height = GDALGetRasterYSize(dataset);
    std::vector<float> values(size_t(s.width) * size_t(s.height));
    // Bands count from 1. The buffer has the raster's own size, so GDAL copies the samples without
    // resampling them.
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, s.width, s.height, values.data(),
                           s.width, s.height, GDT_Float32, 0, 0),
              CE_None);
    GDALClose(dataset);
    // Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ, and a NaN equals the
    // same NaN.
    for (float v : values) s.values.push_back(std::bit_cast<uint32_t>(v));
    return s;
}

// The tiles' samples laid where their windows say.
Samples stitched(const std::vector<std::pair<PixelWindow, Samples>>& tiles, int32_t width, int32_t height) {
    // The list must not be empty, and all tiles are taken to have the first one's samples per
    // pixel.
    const int perPixel = tiles.front().second.perPixel;
    Samples whole{width, height, perPixel,
                  std::vector<uint32_t>(size_t(width) * size_t(height) * size_t(perPixel))};
    for (const auto& [window, tile] : tiles) {
        EXPECT_EQ(tile.width, window.width);
        EXPECT_EQ(tile.height, window.height);
        // A tile of the wrong size has already failed the test; copying its rows anyway could read
        // past the end of its values. Its place in the image stays zero.
        if (tile.width != window.width || tile.height != window.height) continue;
        // Each row of a tile is copied to its place in the wide image. In the 101-wide image cut 3
        // x 2, the lower right tile starts at x 67, y 25, so its first row goes to sample (25 x
        // 101 + 67) x perPixel = 2592 for greys and 7776 for RGB.
        for (int32_t y = 0; y < window.height; ++y)
            std::copy_n(tile.values.begin() + ptrdiff_t(y) * window.width * perPixel, window.width * perPixel,
                        whole.values.begin() + (ptrdiff_t(window.y + y) * width + window.x) * perPixel);
    }
    return whole;
}

// One image format: how it is written (whole, or tiled), the files it names, and how one file is read.
struct Format {
    const char* name;
    // An empty tiling writes the whole image; a tiling writes its tiles. Both calls get the same
    // source, name and width, so the cut is the only difference between them.
    std::function<FileResult(const ExportSource&, const std::string&, int32_t,
                             const std::optional<ImageTiling>&)>
        write;
    const char* path;                                       // the name given
    // One call may write several files. Each function turns the name given into the path of one of
    // them, before any tile suffix is added.
    std::vector<std::string (*)(const std::string&)> files; // from the name, the files one image is
    Samples (*read)(const std::string& path);
};

// For formats whose image is the file at the very name given.
std::string itself(const std::string& path) {
    return path;
}
// The number picks one of the erosion maps. Between them, flowPng, wearTiff and depositPng read
// back maps 0, 1 and 2 once each, over the two file formats.
std::string flowPng(const std::string& prefix) {
    return erosionMapPath(prefix, 0);
}
std::string depositPng(const std::string& prefix) {
    return erosionMapPath(prefix, 2);
}
std::string wearTiff(const std::string& prefix) {
    return erosionGeoTiffPath(prefix, 1);
}

// The lambdas bring writers with different parameters to the one signature of Format::write; the
// surface maps, for example, also need their kind. A new image format is tested in every layout by
// adding a row here.
const Format kFormats[] = {
    {"HeightmapPng",
     [](auto& s, auto& p, int32_t w, auto& t) { return writeHeightmap(s, p, w, nullptr, t); },
     "h.png",
     {itself},
     readGreyPng},
    {"Raw16",
     [](auto& s, auto& p, int32_t w, auto& t) { return writeRaw16(s, p, w, nullptr, t); },
     "h.raw",
     {itself},
     readRaw},
    {"GeoTiff",
     [](auto& s, auto& p, int32_t w, auto& t) { return writeGeoTiff(s, p, w, nullptr, t); },
     "h.tif",
     {itself},
     readTiff},
    {"ColourMap",
     [](auto& s, auto& p, int32_t w, auto& t) {
         return writeSurfaceMap(s, p, SurfaceMap::Colour, w, nullptr, t);
     },
     "c.png",
     {itself},
     readRgb},
    {"TangentNormalMap",
     [](auto& s, auto& p, int32_t w, auto& t) {
         return writeSurfaceMap(s, p, SurfaceMap::TangentNormal, w, nullptr, t);
     },
     "n.png",
     {itself},
     readRgb},
    {"ErosionPngs",
     [](auto& s, auto& p, int32_t w, auto& t) { return writeErosionMaps(s, p, w, nullptr, t); },
     "e",
     {flowPng, depositPng},
     readGreyPng},
    {"ErosionTiffs",
     [](auto& s, auto& p, int32_t w, auto& t) { return writeErosionGeoTiffs(s, p, w, nullptr, t); },
     "e",
     {wearTiff},
     readTiff},
};

struct Layout {
    const char* name;
    TileLayout layout;
    int32_t width;
};
// 101 halves to a height of 50 and does not divide by 3. 130 pixels in 64 columns make tiles 2
// pixels wide, except the 32nd and the last, which are 3: floor(32 x 130 / 64) = 65 after floor(31
// x 130 / 64) = 62.
const Layout kLayouts[] = {
    {"OneByOne", {1, 1}, 64}, {"ThreeByTwoOf101", {3, 2}, 101}, {"SixtyFourByOne", {64, 1}, 130}};

// A small eroded planet that recorded its erosion maps, shared by every case.
PlanetModel& erodedPlanet() {
    // Built on the first call and kept until the process ends, so the erosion runs once however
    // many cases use it. The tests share this one object and must not change it.
    static PlanetModel* planet = [] {
        auto* model = new PlanetModel(ComputePath::Fast);
        model->settings.meshDetail = 30;
        model->settings.maxErosionDroplets = 3000;
        model->settings.mountainHeight = 8.0f;
        // Set before generate() and the batches, like the settings above, so that the run itself
        // records what the erosion map writers later export.
        model->recordErosionMaps = true;
        model->generate();
        // Each call runs one batch; the loop ends when there is none left. The normals come after
        // it, because they must belong to the eroded surface.
        while (model->simulateBatch()) {
        }
        model->computeNormals();
        return model;
    }();
    return *planet;
}

// Each of the 7 formats runs with each of the 3 layouts, 21 cases in all.
class TilesOfEachFormat : public testing::TestWithParam<std::tuple<Format, Layout>> {};

TEST_P(TilesOfEachFormat, LaidSideBySideAreTheWholeImagesPixelsAndNamedByRowAndColumn) {
    const auto& [format, layout] = GetParam();
    const ExportSource source = exportSourceOf(erodedPlanet());
    // Separate folders let both runs use the same names, and make the count of files at the end
    // meaningful.
    ScratchDir whole, tiled;
    const FileResult one = format.write(source, whole / format.path, layout.width, std::nullopt);
    ASSERT_TRUE(one.ok) << one.message;
    const ImageTiling tiling{layout.layout, std::nullopt};
    const FileResult cut = format.write(source, tiled / format.path, layout.width, tiling);
    ASSERT_TRUE(cut.ok) << cut.message;

    const int32_t height = layout.width / 2;
    const std::vector<TilePlace> places = tilesToWrite(tiling);
    size_t filesPerTile = 0;
    // The order of naming matters: first the file of the image, then the tile suffix on that path,
    // so each erosion map has its own set of tiles.
    for (const auto& file : format.files) {
        SCOPED_TRACE(file(format.path));
        std::vector<std::pair<PixelWindow, Samples>> tiles;
        for (const TilePlace& place : places)
            tiles.emplace_back(tileWindow(layout.width, height, layout.layout, place),
                               format.read(tilePath(file(tiled / format.path), place)));
        const Samples expected = format.read(file(whole / format.path));
        // No tolerance: a tile must sample the same points as the whole image and scale them the
        // same way, or a seam would show between neighbours.
        EXPECT_TRUE(stitched(tiles, layout.width, height).values == expected.values);
        ++filesPerTile;
    }
    // Each tile has as many files as the whole image (the raw file its side file; the erosion maps three):
    // nothing else is left in the folder.
    const size_t perImage = whole.entries().size();
    // Example: a raw image is 2 files, so 3 x 2 tiles must leave 12. A stray temporary file or a
    // missing side file changes the count.
    EXPECT_EQ(tiled.entries().size(), perImage * places.size());
    // Only a lower bound, since not every file is read back: the erosion PNGs check two of their
    // three maps.
    EXPECT_GE(perImage, filesPerTile);
    const std::string last = tilePath(format.files.front()(tiled / format.path), places.back());
    EXPECT_TRUE(std::filesystem::exists(last)) << last;
}

INSTANTIATE_TEST_SUITE_P(FormatsAndLayouts, TilesOfEachFormat,
                         testing::Combine(testing::ValuesIn(kFormats), testing::ValuesIn(kLayouts)),
                         [](const testing::TestParamInfo<std::tuple<Format, Layout>>& info) {
                             // Gives names such as Raw16_ThreeByTwoOf101.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A heightmap tile keeps the whole planet's height range, so its greys are the whole image's; a GeoTIFF tile
// its own corner, the same pixel size and the same sphere.
TEST(Tiles, KeepTheWholeImagesScaleAndGrid) {
    const ExportSource source = exportSourceOf(erodedPlanet());
    ScratchDir dir;
    const ImageTiling tiling{{3, 2}, std::nullopt};
    ASSERT_TRUE(writeHeightmap(source, dir / "h.png", 101).ok);
    ASSERT_TRUE(writeHeightmap(source, dir / "t.png", 101, nullptr, tiling).ok);
    ASSERT_TRUE(writeGeoTiff(source, dir / "h.tif", 101).ok);
    ASSERT_TRUE(writeGeoTiff(source, dir / "t.tif", 101, nullptr, tiling).ok);
    const GreyImage whole = readPng(dir / "h.png");
    GDALRegister_GTiff();
    for (const TilePlace& place : tilesToWrite(tiling)) {
        SCOPED_TRACE(tilePath("t", place));
        const GreyImage tile = readPng(tilePath(dir / "t.png", place));
        // Compared as text, so the range must be written identically. With a range of its own, a
        // tile would stretch its greys differently from its neighbours.
        EXPECT_EQ(tile.texts.at("MinHeight"), whole.texts.at("MinHeight"));
        EXPECT_EQ(tile.texts.at("MaxHeight"), whole.texts.at("MaxHeight"));
        EXPECT_NE(tile.texts.at("Tile").find("of the 101 x 50 image"), std::string::npos);

        const PixelWindow w = tileWindow(101, 50, tiling.layout, place);
        GDALDatasetH dataset = GDALOpen(tilePath(dir / "t.tif", place).c_str(), GA_ReadOnly);
        ASSERT_NE(dataset, nullptr);
        double transform[6] = {};
        EXPECT_EQ(GDALGetGeoTransform(dataset, transform), CE_None);
        // GDAL's order: west edge, pixel width, rotation, north edge, rotation, pixel height,
        // which is negative as rows run south. The tile at x 67, y 25 has its west edge at -180 +
        // 67 x 360 / 101, about 58.81 degrees, and its north edge at 90 - 25 x 3.6 = 0.
        const double expected[6] = {-180.0 + w.x * (360.0 / 101), 360.0 / 101, 0.0,
                                    90.0 - w.y * (180.0 / 50),    0.0,         -180.0 / 50};
        for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(transform[k], expected[k]) << "geotransform " << k;
        // The loop above allows a few units of rounding. This one does not, so a pixel size worked
        // out again from the tile's own edges could fail.
        EXPECT_EQ(transform[1], 360.0 / 101) << "the whole image's pixel size, exactly";
        // The reference belongs to the dataset: it is not freed here and must not be used after
        // GDALClose.
        OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset);
        ASSERT_NE(srs, nullptr);
        EXPECT_TRUE(OSRIsGeographic(srs));
        EXPECT_EQ(OSRGetSemiMinor(srs, nullptr), 1.0);
        GDALClose(dataset);
    }
}

// The group is all or none: one tile that cannot be put in place (a folder holds its name) leaves no other
// tile behind, and the files that stood at the tiles' names before keep their bytes.
TEST(Tiles, AreAllWrittenOrNone) {
    const ExportSource source = exportSourceOf(erodedPlanet());
    ScratchDir dir;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // export starts. This name and the folder's below are both among the six tiles of the 3 x 2
    // layout.
    std::ofstream(dir / "h_r0_c0.png") << "before";
    std::filesystem::create_directory(dir / "h_r1_c2.png");
    const FileResult result =
        writeHeightmap(source, dir / "h.png", 101, nullptr, ImageTiling{{3, 2}, std::nullopt});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("h_r1_c2.png"), std::string::npos) << result.message;
    // The exact list also rules out temporary files left by the failed export.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"h_r0_c0.png", "h_r1_c2.png"}));
    EXPECT_EQ(readFile(dir / "h_r0_c0.png"), "before");

    // 33 rows are within the limit of 64, but a 64-wide image is only 32 pixels high. The writer
    // itself must refuse this, not just tileLayoutProblem when called directly.
    const FileResult tooMany =
        writeGeoTiff(source, dir / "g.tif", 64, nullptr, ImageTiling{{1, 33}, std::nullopt});
    EXPECT_FALSE(tooMany.ok);
    EXPECT_NE(tooMany.message.find("without a pixel"), std::string::npos) << tooMany.message;
}

// --- One tile from the part of the planet it reads -----------------------------------------------------

struct PartCase {
    int32_t detail;
    int32_t width;
    TileLayout layout;
};

class TileFromPart : public testing::TestWithParam<PartCase> {};

// Every tile's files written from only its part of the planet are the bytes of the same tiles cut from the
// whole planet: the part holds every point the pixels read, at the whole planet's bits, with their normals.
TEST_P(TileFromPart, IsTheSameBytesAsFromTheWholePlanet) {
    const PartCase& c = GetParam();
    // This planet is only generated, with no batches of erosion, which is the state the part is
    // compared with.
    PlanetModel planet(ComputePath::Fast);
    planet.settings.meshDetail = c.detail;
    planet.settings.mountainHeight = 8.0f;
    planet.generate();
    const ExportSource whole = exportSourceOf(planet);
    ScratchDir fromWhole, fromPart;
    const ImageTiling all{c.layout, std::nullopt};
    using Write =
        FileResult (*)(const ExportSource&, const std::string&, int32_t, const std::optional<ImageTiling>&);
    // Lambdas that capture nothing convert to plain function pointers, so the writers fit in an
    // array and the same ones serve both runs.
    const std::pair<const char*, Write> images[] = {
        {"g.tif", [](auto& s, auto& p, int32_t w, auto& t) { return writeGeoTiff(s, p, w, nullptr, t); }},
        {"c.png", [](auto& s, auto& p, int32_t w,
                     auto& t) { return writeSurfaceMap(s, p, SurfaceMap::Colour, w, nullptr, t); }},
        {"n.png", [](auto& s, auto& p, int32_t w,
                     auto& t) { return writeSurfaceMap(s, p, SurfaceMap::Normal, w, nullptr, t); }},
        {"t.png", [](auto& s, auto& p, int32_t w, auto& t) {
             return writeSurfaceMap(s, p, SurfaceMap::TangentNormal, w, nullptr, t);
         }}};
    // The tiles of the whole planet are written once, before the loop, and each turn compares its
    // own tile with them.
    for (const auto& [name, write] : images) ASSERT_TRUE(write(whole, fromWhole / name, c.width, all).ok);
    size_t largestPart = 0;
    for (const TilePlace& place : tilesToWrite(all)) {
        SCOPED_TRACE(tilePath("tile", place));
        const PixelWindow window = tileWindow(c.width, c.width / 2, c.layout, place);
        // The part is built from the settings and the list of points the window's pixels sample;
        // the generated planet's vertices are not passed in, so equal bits mean the part computed
        // them itself.
        const PlanetPart part =
            buildPlanetPart(planet.settings, pointsSampledBy(equirectangularGrid(c.width, window), c.detail));
        size_t built = 0;
        // Runs are half open, first included and end not, and use the whole planet's vertex
        // numbers, so the same v indexes both arrays.
        for (const VertexRange& run : part.built) {
            built += size_t(run.end - run.first);
            for (int32_t v = run.first; v < run.end; ++v)
                ASSERT_EQ(std::memcmp(&part.vertices[size_t(v)].position,
                                      &planet.vertices[size_t(v)].position, sizeof(glm::vec3)),
                          0)
                    << "vertex " << v;
        }
        // The part lists separately the vertices whose normals are valid, so normals are compared
        // over these runs and not over everything built.
        for (const VertexRange& run : part.withNormals)
            for (int32_t v = run.first; v < run.end; ++v)
                ASSERT_EQ(std::memcmp(&part.vertices[size_t(v)].normal, &planet.vertices[size_t(v)].normal,
                                      sizeof(glm::vec3)),
                          0)
                    << "normal of vertex " << v;
        largestPart = std::max(largestPart, built);
        const ExportSource source = exportSourceOf(planet.settings, part);
        // Naming a place writes that one tile, still cut and named as in the full layout, so its
        // path matches the one from the whole planet.
        const ImageTiling one{c.layout, place};
        for (const auto& [name, write] : images) {
            const FileResult result = write(source, fromPart / name, c.width, one);
            ASSERT_TRUE(result.ok) << result.message;
            // Whole files are compared, so any metadata in them must agree as well as the pixels.
            EXPECT_TRUE(sameFileBytes(tilePath(fromPart / name, place), tilePath(fromWhole / name, place)))
                << name;
        }
    }
    // Skipped for the 1 x 1 layout, whose single tile covers the whole image. The other layouts
    // have 8, 9 and 32 tiles, and even their largest part must stay under a third of the vertices.
    if (c.layout.columns * c.layout.rows >= 8) {
        EXPECT_LT(largestPart, planet.vertices.size() / 3) << "a tile builds a part, not the planet";
    }
}

// 101 x 50 in 3 x 3 is cut unevenly both ways. 130 wide gives an odd height of 65, with rows at 0,
// 16, 32, 48 and 65.
INSTANTIATE_TEST_SUITE_P(Layouts, TileFromPart,
                         testing::Values(PartCase{37, 200, {4, 2}}, PartCase{24, 101, {3, 3}},
                                         PartCase{50, 64, {1, 1}}, PartCase{16, 130, {8, 4}}),
                         [](const testing::TestParamInfo<PartCase>& info) {
                             // Gives names such as Detail37Width200Tiles4x2.
                             const PartCase& c = info.param;
                             return "Detail" + std::to_string(c.detail) + "Width" + std::to_string(c.width) +
                                    "Tiles" + std::to_string(c.layout.columns) + "x" +
                                    std::to_string(c.layout.rows);
                         });

} // namespace
