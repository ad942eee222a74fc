// The raw 16-bit heightmap for terrain importers: the PNG heightmap's samples exactly, little-endian from
// the top row, and a side file that tells its size and scale as the PNG does.
#include <fstream>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/Export.h"
#include "planet/WorkerCount.h"

using namespace iotest;

namespace {

// An unopened file gives an empty string rather than an error, so callers check the export's
// result or the size first.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Raw16, HoldsThePngHeightmapsSamplesAndItsSideFileItsScale) {
    // The odd width makes the halving round down: 101 gives a height of 50, where 64 gives 32.
    for (const float radius : {1.0f, 2.5f})
        for (const int32_t width : {64, 101}) {
            SCOPED_TRACE(std::to_string(radius) + " " + std::to_string(width));
            TestPlanet planet = terrainPlanet(24);
            planet.settings.planetRadius = radius;
            ScratchDir dir;
            ASSERT_TRUE(exportHeightmap(dir / "h.png", planet.mesh(), width).ok);
            const FileResult written = exportRaw16(dir / "h.raw", planet.mesh(), width);
            ASSERT_TRUE(written.ok) << written.message;
            // The whole folder is compared, so a stray extra file fails too; the side file adds
            // .json to the full raw name.
            EXPECT_EQ(dir.entries(), (std::vector<std::string>{"h.png", "h.raw", "h.raw.json"}));

            const GreyImage png = readPng(dir / "h.png");
            const std::string raw = bytesOf(dir / "h.raw");
            // Stops here on a mismatch, because the loop below indexes raw up to twice the PNG's
            // sample count.
            ASSERT_EQ(raw.size(), 2 * png.samples.size());
            size_t differing = 0;
            // Low byte first: bytes 0x34, 0x12 make 0x1234. The uint8_t casts keep a byte of 0x80
            // or more from sign-extending where char is signed.
            for (size_t k = 0; k < png.samples.size(); ++k)
                differing += uint16_t(uint8_t(raw[2 * k]) | uint8_t(raw[2 * k + 1]) << 8) != png.samples[k];
            EXPECT_EQ(differing, 0u);

            const nlohmann::json side = nlohmann::json::parse(bytesOf(dir / "h.raw.json"));
            EXPECT_EQ(side["width"], width);
            EXPECT_EQ(side["height"], width / 2);
            EXPECT_EQ(side["byteOrder"], "little-endian");
            EXPECT_EQ(side["headerBytes"], 0);
            // Both sides are compared as floats, so the two files may write the same height with
            // different digits.
            EXPECT_EQ(side["lowest"].get<float>(), std::stof(png.texts.at("MinHeight")));
            EXPECT_EQ(side["highest"].get<float>(), std::stof(png.texts.at("MaxHeight")));
            const double lowest = side["offset"], scale = side["scale"];
            // The largest sample, 65535, must map back to the highest height; any error in scale
            // is multiplied by 65535 here.
            EXPECT_NEAR(lowest + 65535.0 * scale, side["highest"].get<double>(), 1e-12);
            EXPECT_NE(written.message.find(": " + std::to_string(width) + " x " + std::to_string(width / 2) +
                                           " raw 16-bit heightmap, heights " + png.texts.at("MinHeight") +
                                           " to " + png.texts.at("MaxHeight")),
                      std::string::npos)
                << written.message;
        }
}

TEST(Raw16, IsTheSameBytesWhateverTheNumberOfThreads) {
    TestPlanet planet = terrainPlanet(24);
    ScratchDir dir;
    // Kept so that the count can be put back for later tests.
    const unsigned before = workerCount();
    setWorkerCount(1);
    ASSERT_TRUE(exportRaw16(dir / "one.raw", planet.mesh(), 300).ok);
    setWorkerCount(5);
    ASSERT_TRUE(exportRaw16(dir / "five.raw", planet.mesh(), 300).ok);
    setWorkerCount(before);
    // Compared inside EXPECT_TRUE, so a failure does not print both files, 300 x 150 x 2 = 90000
    // bytes each.
    EXPECT_TRUE(bytesOf(dir / "one.raw") == bytesOf(dir / "five.raw"));
}

} // namespace
