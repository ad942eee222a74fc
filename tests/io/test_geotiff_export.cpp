// Float32 GeoTIFFs of the heights and of the erosion maps, read back with GDAL itself (its C API and its
// gdalinfo and gdalsrsinfo): the sphere they are georeferenced on, the exact grid, and values that agree
// with the 16-bit PNGs of the same planet within one of their steps.
#include <cmath>
#include <filesystem>
#include <gdal.h>
#include <gdal_frmts.h>
#include <nlohmann/json.hpp>
#include <ogr_srs_api.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/ErosionMapExport.h"
#include "io/Export.h"
#include "io/PlanetFiles.h"
#include "planet/ComputePath.h"
#include "planet/WorkerCount.h"

using namespace iotest;

namespace {

// What GDAL reports about a file, with defaults that no good export matches: a file that cannot be
// opened, or one without a coordinate system, leaves zeros here and fails expectPlanetGrid(). The
// values lie row after row from the top, without padding.
struct FloatImage {
    int width = 0, height = 0;
    GDALDataType type = GDT_Unknown;
    double transform[6] = {};
    bool geographic = false;
    double semiMajor = 0.0, semiMinor = 0.0;
    std::string description;
    std::vector<float> values;
    float at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

// Registers just the GeoTIFF driver, so a file in another format does not open. A failed open is
// recorded as a test failure and returns the empty image; the caller carries on with a size of 0 x
// 0, and its pixel loops do nothing.
FloatImage readGeoTiff(const std::string& path) {
    GDALRegister_GTiff();
    FloatImage image;
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    if (dataset == nullptr) {
        ADD_FAILURE() << "GDAL cannot open " << path;
        return image;
    }
    image.width = GDALGetRasterXSize(dataset);
    image.height = GDALGetRasterYSize(dataset);
    EXPECT_EQ(GDALGetRasterCount(dataset), 1);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    image.type = GDALGetRasterDataType(band);
    // Copied into a std::string here, because GDAL owns the text and it goes away with the
    // dataset.
    image.description = GDALGetDescription(band);
    EXPECT_EQ(GDALGetGeoTransform(dataset, image.transform), CE_None);
    // The handle is borrowed from the dataset: it is not released here, and it must not be used
    // after GDALClose().
    if (OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset)) {
        image.geographic = OSRIsGeographic(srs) != 0;
        image.semiMajor = OSRGetSemiMajor(srs, nullptr);
        image.semiMinor = OSRGetSemiMinor(srs, nullptr);
    }
    // Sized before the read, since GDAL writes straight into this memory. The two zeros that end
    // the call below ask for tightly packed pixels and rows, which is the layout at() relies on.
    image.values.resize(size_t(image.width) * size_t(image.height));
    EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, image.width, image.height, image.values.data(), image.width,
                           image.height, GDT_Float32, 0, 0),
              CE_None);
    GDALClose(dataset);
    return image;
}

// Checks size, type, georeferencing and sphere against the width alone. A width of 96 gives 48
// rows and pixels of 3.75 by 3.75 degrees; an odd 101 gives 50 rows, so pixels are 360 / 101 =
// 3.564 degrees wide but 3.6 high. The row step is negative because rows run from the north pole
// down.
void expectPlanetGrid(const FloatImage& image, int width, float radius) {
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, width / 2);
    EXPECT_EQ(image.type, GDT_Float32);
    // Pixel is area: the grid's corner, and pixels that tile the sphere exactly.
    const double expected[6] = {-180.0, 360.0 / width, 0.0, 90.0, 0.0, -180.0 / (width / 2)};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(image.transform[k], expected[k]) << "geotransform " << k;
    EXPECT_TRUE(image.geographic);
    // Exact equality works because 1 and 2.5 have exact binary forms. A radius such as 0.1f,
    // widened to double, would differ from a 0.1 read from text.
    EXPECT_EQ(image.semiMajor, double(radius));
    EXPECT_EQ(image.semiMinor, double(radius)) << "a sphere";
}

struct Radius {
    float value;
    const char* written; // as the coordinate system and the metadata say it
};

class GeoTiffRadius : public testing::TestWithParam<Radius> {};

// Every pixel is the PNG heightmap's height, at most one 16-bit step away, in the mesh exports' units.
TEST_P(GeoTiffRadius, HoldsTheHeightmapsHeightsOnASphereOfPlanetRadius) {
    const float radius = GetParam().value;
    const std::string written = GetParam().written;
    TestPlanet planet = terrainPlanet(24);
    planet.settings.planetRadius = radius;
    ScratchDir dir;
    // An even width and an odd one, whose half is rounded down. The second round writes over the
    // files of the first, so the folder still holds two names.
    for (const int width : {64, 101}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(exportHeightmap(dir / "h.png", planet.mesh(), width).ok);
        const FileResult result = exportGeoTiff(dir / "h.tif", planet.mesh(), width);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"h.png", "h.tif"})) << "nothing beside it";

        const FloatImage tif = readGeoTiff(dir / "h.tif");
        expectPlanetGrid(tif, width, radius);
        const GreyImage png = readPng(dir / "h.png");
        const double lowest = std::stod(png.texts.at("MinHeight")),
                     highest = std::stod(png.texts.at("MaxHeight"));
        // The message must quote the limits digit for digit as the PNG's metadata has them.
        EXPECT_NE(
            result.message.find("heights " + png.texts.at("MinHeight") + " to " + png.texts.at("MaxHeight")),
            std::string::npos)
            << result.message;
        // The 65536 grey levels have 65535 steps between them, with grey 0 at the lowest height
        // and 65535 at the highest. Rounding to the nearest grey costs up to half a step; the full
        // step allowed below leaves room for float precision and the printed limits.
        const double step = (highest - lowest) / 65535.0;
        double worst = 0.0;
        for (int y = 0; y < tif.height; ++y)
            for (int x = 0; x < tif.width; ++x) {
                const double fromPng = lowest + step * png.at(uint32_t(x), uint32_t(y));
                // The largest difference is gathered first and checked once, so a wrong image
                // gives one failure instead of thousands.
                worst = std::max(worst, std::abs(double(tif.at(x, y)) - fromPng));
            }
        EXPECT_LE(worst, step);
        EXPECT_NE(tif.description.find(written), std::string::npos) << tif.description;
    }
}

// gdalsrsinfo and gdalinfo, as a user runs them, find the sphere and what the values are.
TEST_P(GeoTiffRadius, GdalsToolsShowTheSphereAndTheMeaningOfTheValues) {
    const float radius = GetParam().value;
    const std::string written = GetParam().written;
    TestPlanet planet = terrainPlanet(12);
    planet.settings.planetRadius = radius;
    ScratchDir dir;
    ASSERT_TRUE(exportGeoTiff(dir / "h.tif", planet.mesh(), 32).ok);
    // The / binds tighter than the +, so the path is joined first and then put between the quotes,
    // which keep it one word for the shell.
    const CommandRun srs = runCommand("gdalsrsinfo -o proj4 '" + dir / "h.tif" + "'");
    EXPECT_EQ(srs.status, 0) << srs.output;
    // A single +R means a sphere; an ellipsoid would show two axes or a named figure. The text
    // after the radius matters too: without it, 2.5 would also match 2.51.
    EXPECT_NE(srs.output.find("+proj=longlat +R=" + written + " +no_defs"), std::string::npos) << srs.output;
    const CommandRun info = runCommand("gdalinfo -json '" + dir / "h.tif" + "'");
    // Fatal, because parsing output that is not JSON would throw.
    ASSERT_EQ(info.status, 0) << info.output;
    const nlohmann::json json = nlohmann::json::parse(info.output);
    EXPECT_EQ(json["size"], nlohmann::json::array({32, 16}));
    EXPECT_EQ(json["bands"][0]["type"], "Float32");
    // GDAL groups metadata by domain, and the empty key is the default one.
    const nlohmann::json& metadata = json["metadata"][""];
    EXPECT_EQ(metadata["AREA_OR_POINT"], "Area");
    EXPECT_EQ(metadata["GEODROME_PLANET_RADIUS"], written);
    EXPECT_NE(metadata["GEODROME_VALUE"].get<std::string>().find("distance from the planet's centre"),
              std::string::npos);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"h.tif"}) << "reading left nothing beside it";
}

// GoogleTest does not accept a dot in a test name, so 2.5 is spelt out. Every radius other than 1
// gets the second name: a third radius needs a name of its own here, as duplicates are refused.
std::string printRadius(const testing::TestParamInfo<Radius>& info) {
    return info.param.value == 1.0f ? "One" : "TwoAndAHalf";
}

INSTANTIATE_TEST_SUITE_P(Radii, GeoTiffRadius, testing::Values(Radius{1.0f, "1"}, Radius{2.5f, "2.5"}),
                         printRadius);

// A file that cannot be opened reads as an empty string, and two of those would compare equal, so
// callers must first assert that the exports succeeded.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GeoTiff, IsTheSameBytesWhateverTheNumberOfThreads) {
    TestPlanet planet = terrainPlanet(24);
    ScratchDir dir;
    const unsigned before = workerCount();
    setWorkerCount(1);
    ASSERT_TRUE(exportGeoTiff(dir / "one.tif", planet.mesh(), 300).ok);
    setWorkerCount(5);
    ASSERT_TRUE(exportGeoTiff(dir / "five.tif", planet.mesh(), 300).ok);
    setWorkerCount(before);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(bytesOf(dir / "one.tif") == bytesOf(dir / "five.tif"));
}

// GDAL writes the temporary file by name: the file it replaces still gives its permissions to the new one.
TEST(GeoTiff, AReplacedFileKeepsItsPermissions) {
    TestPlanet planet = terrainPlanet(8);
    ScratchDir dir;
    std::ofstream(dir / "h.tif") << "old";
    // Under the common umask of 022 a new file would get 0640's wider neighbour 0644, so the mode
    // found below shows that it was carried over.
    std::filesystem::permissions(dir / "h.tif", std::filesystem::perms(0640));
    ASSERT_TRUE(exportGeoTiff(dir / "h.tif", planet.mesh(), 16).ok);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "h.tif").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Reading the file back shows that the old text was really replaced, not merely left with its
    // mode.
    EXPECT_EQ(readGeoTiff(dir / "h.tif").width, 16);
}

// A small planet eroded with its maps recorded.
void erode(PlanetModel& planet) {
    planet.settings.meshDetail = 40;
    planet.settings.maxErosionDroplets = 20000;
    planet.settings.planetRadius = 2.5f; // wear and deposit are in the units of the heights
    planet.recordErosionMaps = true;
    planet.generate();
    while (planet.simulateBatch()) {
    }
}

TEST(ErosionGeoTiffs, HoldTheRealValuesTheirPngsScale) {
    PlanetModel planet(ComputePath::Fast);
    erode(planet);
    ScratchDir dir;
    // One source feeds both writers, so the PNGs and GeoTIFFs describe the same state of the
    // planet and can be compared pixel by pixel.
    const ExportSource source = exportSourceOf(planet);
    ASSERT_TRUE(writeErosionMaps(source, dir / "e", 96).ok);
    const FileResult written = writeErosionGeoTiffs(source, dir / "e", 96);
    ASSERT_TRUE(written.ok) << written.message;
    for (int map = 0; map < kErosionMapCount; ++map) {
        SCOPED_TRACE(erosionGeoTiffPath("e", map));
        EXPECT_NE(written.message.find(erosionGeoTiffPath(dir / "e", map)), std::string::npos)
            << written.message;
        const FloatImage tif = readGeoTiff(erosionGeoTiffPath(dir / "e", map));
        expectPlanetGrid(tif, 96, 2.5f);
        const GreyImage png = readPng(erosionMapPath(dir / "e", map));
        const double scale = std::stod(png.texts.at("Scale"));
        EXPECT_GT(scale, 0.0);
        double worst = 0.0, most = 0.0;
        for (int y = 0; y < tif.height; ++y)
            for (int x = 0; x < tif.width; ++x) {
                // Grey 65535 stands for the full scale: with a scale of 0.5, grey 13107 is a fifth
                // of the range and means 0.1.
                const double fromPng = scale * png.at(uint32_t(x), uint32_t(y)) / 65535.0;
                worst = std::max(worst, std::abs(double(tif.at(x, y)) - fromPng));
                most = std::max(most, double(tif.at(x, y)));
            }
        EXPECT_LE(worst, scale / 65535.0);
        // The scale is the largest value at a point of the mesh, which the image need not reach,
        // so more than half of it is asked for.
        EXPECT_GT(most, scale / 2.0) << "real values, not greys";
    }
}

// A file that cannot be written is said so, and nothing of its group is left: not a member, not a
// temporary file.
TEST(GeoTiffAndRaw16, ABadPathIsSaidAndWritesNothing) {
    PlanetModel planet(ComputePath::Fast);
    // The maps must be complete, or the erosion cases would be refused before they came to the
    // path under test.
    erode(planet);
    const ExportSource source = exportSourceOf(planet);
    const struct Case {
        const char* what;
        const char* inTheWay; // a folder made at this name; none: the path's folder is missing
        std::function<FileResult(const std::string& dir)> write;
        // The part of the path the message must contain. For a set it is the member that failed:
        // the blocked one, or the first when the whole folder is missing.
        const char* named;
    } cases[] = {
        {"GeoTIFF, folder missing", nullptr,
         [&](const std::string& d) { return writeGeoTiff(source, d + "/missing/h.tif", 32); },
         "missing/h.tif"},
        {"GeoTIFF, a folder in the way", "h.tif",
         [&](const std::string& d) { return writeGeoTiff(source, d + "/h.tif", 32); }, "h.tif"},
        {"raw, folder missing", nullptr,
         [&](const std::string& d) { return writeRaw16(source, d + "/missing/h.raw", 32); }, "missing/h.raw"},
        {"raw, a folder in the way of its side file", "h.raw.json",
         [&](const std::string& d) { return writeRaw16(source, d + "/h.raw", 32); }, "h.raw.json"},
        {"erosion GeoTIFFs, a folder in the way of one", "e_wear.tif",
         [&](const std::string& d) { return writeErosionGeoTiffs(source, d + "/e", 32); }, "e_wear.tif"},
        {"erosion GeoTIFFs, folder missing", nullptr,
         [&](const std::string& d) { return writeErosionGeoTiffs(source, d + "/missing/e", 32); },
         "missing/e_flow.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that nothing from one can block or hide the result of the
        // next.
        ScratchDir dir;
        if (c.inTheWay) std::filesystem::create_directory(dir / c.inTheWay);
        const std::vector<std::string> before = dir.entries();
        const FileResult result = c.write(dir.path.string());
        EXPECT_FALSE(result.ok);
        // Searching backwards from position 0 can match just at the start, so this checks how the
        // message begins.
        EXPECT_EQ(result.message.rfind("Could not write ", 0), 0u) << result.message;
        EXPECT_NE(result.message.find(c.named), std::string::npos) << result.message;
        // Either still empty or holding just the blocking folder. In the side file case this means
        // that h.raw is gone too, although its own name was free.
        EXPECT_EQ(dir.entries(), before);
    }
}

} // namespace
