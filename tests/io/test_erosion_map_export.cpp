// Erosion maps from a planet that recorded them: three 16-bit images written together with their scales,
// or a clear word and nothing written.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/ErosionMapExport.h"
#include "io/PlanetFiles.h"
#include "planet/ComputePath.h"

using namespace iotest;

namespace {

// A small planet, eroded with its maps recorded unless told otherwise.
void erode(PlanetModel& planet, bool record, int32_t droplets = 20000) {
    // The same 40 is passed to pointMaps() in the first test, so the two have to change together.
    planet.settings.meshDetail = 40;
    planet.settings.maxErosionDroplets = droplets;
    // Set before generate() and the first batch so that the maps see every droplet. Switching it
    // on later leaves them incomplete, as the second test shows.
    planet.recordErosionMaps = record;
    planet.generate();
    while (planet.simulateBatch()) {
    }
}

// Starts from zero, so an empty or all-zero map gives 0, which the check that each scale is above
// zero then catches.
float largest(const std::vector<float>& values) {
    float most = 0.0f;
    for (float v : values) most = std::max(most, v);
    return most;
}

TEST(ErosionMapExport, ThreeGreyImagesWithTheScaleOfEach) {
    PlanetModel planet(ComputePath::Fast);
    erode(planet, true);
    // Changed once the erosion has run, so the recorded maps stay as they are and the radius
    // enters at export. It comes back as the factor 2 on wear and deposit in the table below; flow
    // has none.
    planet.settings.planetRadius = 2.0f; // wear and deposit are written in the units of the meshes
    ASSERT_TRUE(planet.erosionMapsComplete());
    ScratchDir dir;
    const FileResult result = writeErosionMaps(exportSourceOf(planet), dir / "e", 96);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(result.message.find("e_flow.png, " + (dir / "e_wear.png") + " and " + (dir / "e_deposit.png")),
              std::string::npos)
        << result.message;

    const PointMaps maps = pointMaps(planet.erosionMaps, planet.unerodedPositions, planet.vertices, 40);
    const struct {
        const char* file;
        float scale;
    } images[] = {{"e_flow.png", largest(maps.flow)},
                  {"e_wear.png", 2.0f * largest(maps.wear)},
                  {"e_deposit.png", 2.0f * largest(maps.deposit)}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.file);
        const GreyImage read = readPng(dir / image.file);
        EXPECT_EQ(read.width, 96u);
        EXPECT_EQ(read.height, 48u);
        EXPECT_EQ(read.bitDepth, 16);
        EXPECT_EQ(read.colourType, PNG_COLOR_TYPE_GRAY);
        EXPECT_GT(image.scale, 0.0f);
        // Compared without a tolerance: the text in the PNG must carry enough digits to read back
        // as the very same float.
        EXPECT_EQ(std::stof(read.texts.at("Scale")), image.scale);
        const uint16_t brightest = *std::max_element(read.samples.begin(), read.samples.end());
        EXPECT_GT(brightest, 0) << "the droplets show";
    }
}

TEST(ErosionMapExport, RefusedWithAWordWhereTheMapsDoNotHoldEveryDroplet) {
    ScratchDir dir;
    PlanetModel unrecorded(ComputePath::Fast);
    erode(unrecorded, false);
    PlanetModel turnedOnLate(ComputePath::Fast);
    erode(turnedOnLate, false, 4000);
    turnedOnLate.recordErosionMaps = true;
    // The first 4000 droplets ran unrecorded. Raising the limit to 8000 lets simulateBatch() go
    // on, so the maps hold the second half and must still count as incomplete.
    turnedOnLate.settings.maxErosionDroplets = 8000;
    while (turnedOnLate.simulateBatch()) {
    }
    for (const PlanetModel* planet : {&unrecorded, &turnedOnLate}) {
        EXPECT_FALSE(planet->erosionMapsComplete());
        const FileResult result = writeErosionMaps(exportSourceOf(*planet), dir / "e", 64);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("Record erosion maps"), std::string::npos) << result.message;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(ErosionMapExport, AllThreeOrNone) {
    PlanetModel planet(ComputePath::Fast);
    erode(planet, true, 3000);
    ScratchDir dir;
    // A file cannot be renamed over a folder, so the wear image fails while the flow image, named
    // before it, could have succeeded. The listing below proves that the flow image is not left
    // behind.
    std::filesystem::create_directory(dir / "e_wear.png"); // the second one cannot be put in place
    const FileResult blocked = writeErosionMaps(exportSourceOf(planet), dir / "e", 64);
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"e_wear.png"});
    const FileResult tooWide = writeErosionMaps(exportSourceOf(planet), dir / "f", 65538);
    EXPECT_FALSE(tooWide.ok);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"e_wear.png"});
}

// A restart begins the maps again, as it begins the terrain again: the same maps as the first time.
TEST(ErosionMapExport, ARestartRecordsTheSameMapsAgain) {
    PlanetModel planet(ComputePath::Fast);
    erode(planet, true, 6000);
    // A copy, not a reference: the restart and the second run change the planet's own maps.
    const ErosionMaps first = planet.erosionMaps;
    ASSERT_TRUE(planet.restartErosion());
    // Right after a restart the maps may count as incomplete, or as complete with no droplets in
    // them; old droplets still counted as complete would fail.
    EXPECT_FALSE(planet.erosionMapsComplete() && planet.erosionMaps.droplets > 0);
    while (planet.simulateBatch()) {
    }
    EXPECT_TRUE(planet.erosionMapsComplete());
    EXPECT_EQ(planet.erosionMaps.flow, first.flow);
    EXPECT_EQ(planet.erosionMaps.deposit, first.deposit);
}

} // namespace
