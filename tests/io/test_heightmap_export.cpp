// 16-bit heightmaps: the equirectangular map of the whole planet and the six cube faces, read back with
// libpng.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/Export.h"

using namespace iotest;

namespace {

constexpr double kPi = std::numbers::pi;

// The direction of an equirectangular pixel's centre: middle column toward +z, east toward +x, top +y.
glm::vec3 directionOf(uint32_t x, uint32_t y, const GreyImage& image) {
    const double longitude = (x + 0.5) / image.width * 2.0 * kPi - kPi;
    const double latitude = kPi / 2.0 - (y + 0.5) / image.height * kPi;
    return {float(std::cos(latitude) * std::sin(longitude)), float(std::sin(latitude)),
            float(std::cos(latitude) * std::cos(longitude))};
}

double degreesBetween(glm::vec3 a, glm::vec3 b) {
    return std::acos(std::clamp(double(glm::dot(glm::normalize(a), glm::normalize(b))), -1.0, 1.0)) * 180.0 /
           kPi;
}

// Heights back from the grey values, by the scale written into the file.
double heightOf(uint16_t grey, const GreyImage& image) {
    const double lo = std::stod(image.texts.at("MinHeight"));
    const double hi = std::stod(image.texts.at("MaxHeight"));
    return lo + (hi - lo) * grey / 65535.0;
}

// Rises smoothly toward +x and +y and falls toward +z: a mirrored, turned or misplaced face shows.
float tiltedHeight(glm::vec3 d) {
    return 1.0f + 0.1f * d.x + 0.05f * d.y - 0.03f * d.z;
}

TEST(Heightmap, IsA16BitGreyImageTwiceAsWideAsHighWithItsScaleInTheFile) {
    TestPlanet planet = terrainPlanet(16);
    ScratchDir dir;
    for (int32_t width : {64, 101}) {
        const FileResult result = exportHeightmap(dir / "map.png", planet.mesh(), width);
        ASSERT_TRUE(result.ok) << result.message;
        const GreyImage image = readPng(dir / "map.png");
        EXPECT_EQ(image.width, uint32_t(width));
        EXPECT_EQ(image.height, uint32_t(width / 2));
        EXPECT_EQ(image.bitDepth, 16);
        EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_GRAY);
        float lo = 10.0f, hi = 0.0f;
        for (const Vertex& v : planet.vertices) {
            lo = std::min(lo, glm::length(v.position));
            hi = std::max(hi, glm::length(v.position));
        }
        EXPECT_EQ(std::stof(image.texts.at("MinHeight")), lo);
        EXPECT_EQ(std::stof(image.texts.at("MaxHeight")), hi);
    }
}

// The scale is in the units of the mesh exports, which follow Planet Radius; the greys do not.
TEST(Heightmap, GivesItsScaleAtThePlanetRadius) {
    TestPlanet planet = terrainPlanet(16);
    ScratchDir dir;
    ASSERT_TRUE(exportHeightmap(dir / "one.png", planet.mesh(), 64).ok);
    planet.settings.planetRadius = 2.5f;
    ASSERT_TRUE(exportHeightmap(dir / "wide.png", planet.mesh(), 64).ok);
    const GreyImage one = readPng(dir / "one.png"), wide = readPng(dir / "wide.png");
    EXPECT_EQ(wide.samples, one.samples);
    EXPECT_EQ(std::stof(wide.texts.at("MinHeight")), std::stof(one.texts.at("MinHeight")) * 2.5f);
    EXPECT_EQ(std::stof(wide.texts.at("MaxHeight")), std::stof(one.texts.at("MaxHeight")) * 2.5f);
    EXPECT_NE(one.texts.at("Description").find(" 1.0 being the undisplaced sphere"), std::string::npos);
    EXPECT_NE(wide.texts.at("Description").find(" 2.5 being the undisplaced sphere"), std::string::npos);
}

TEST(Heightmap, FollowsTheSurfaceEverywhereAcrossTheFacesAndPoles) {
    TestPlanet planet;
    planet.build(33);
    planet.shape(tiltedHeight);
    ScratchDir dir;
    ASSERT_TRUE(exportHeightmap(dir / "map.png", planet.mesh(), 256).ok);
    const GreyImage image = readPng(dir / "map.png");
    double worst = 0.0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            worst = std::max(worst, std::fabs(heightOf(image.at(x, y), image) -
                                              double(tiltedHeight(directionOf(x, y, image)))));
    // The bilinear grid cells only approximate the curved surface; a wrong face or axis misses by ~0.1.
    EXPECT_LT(worst, 0.002);
}

TEST(Heightmap, IsBrightestWhereTheHighestVertexIs) {
    TestPlanet planet = terrainPlanet(40);
    ScratchDir dir;
    ASSERT_TRUE(exportHeightmap(dir / "map.png", planet.mesh(), 720).ok);
    const GreyImage image = readPng(dir / "map.png");
    uint32_t brightest = 0;
    for (uint32_t i = 0; i < image.samples.size(); ++i)
        if (image.samples[i] > image.samples[brightest]) brightest = i;
    const glm::vec3 pixel = directionOf(brightest % image.width, brightest / image.width, image);
    const glm::vec3 peak = planet.vertices[planet.highestVertex()].position;
    EXPECT_LT(degreesBetween(pixel, peak), 90.0 / 39.0) << "more than a grid cell away from the peak";
    EXPECT_GT(image.samples[brightest], 60000) << "the peak itself should be nearly white";
}

TEST(Heightmap, AFlatPlanetIsBlackAndAWidthOutOfRangeIsRefused) {
    TestPlanet planet;
    planet.build(6);
    ScratchDir dir;
    ASSERT_TRUE(exportHeightmap(dir / "flat.png", planet.mesh(), 8).ok);
    for (uint16_t grey : readPng(dir / "flat.png").samples) ASSERT_EQ(grey, 0);

    for (int32_t width : {1, 0, -4, 70000}) {
        const FileResult result = exportHeightmap(dir / "bad.png", planet.mesh(), width);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("width"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(std::to_string(width)), std::string::npos) << result.message;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
}

TEST(CubeFaces, SixImagesOfTheFaceVerticesSeenFromOutside) {
    const int32_t n = 9;
    TestPlanet planet;
    planet.build(n);
    planet.shape(tiltedHeight);
    // One spike per face at its own place: face f, column f + 1, row 2.
    for (int32_t f = 0; f < 6; ++f) {
        Vertex& v = planet.vertices[size_t(f * n * n + 2 * n + f + 1)];
        v.position *= 1.3f + 0.01f * float(f);
    }
    planet.normals();
    ScratchDir dir;
    const FileResult result = exportCubeFaces(dir / "planet", planet.mesh());
    ASSERT_TRUE(result.ok) << result.message;

    for (int32_t f = 0; f < 6; ++f) {
        const GreyImage image = readPng(dir / ("planet_face" + std::to_string(f) + ".png"));
        ASSERT_EQ(image.width, uint32_t(n));
        ASSERT_EQ(image.height, uint32_t(n));
        EXPECT_EQ(image.bitDepth, 16);
        uint32_t brightest = 0;
        for (uint32_t i = 0; i < image.samples.size(); ++i)
            if (image.samples[i] > image.samples[brightest]) brightest = i;
        // Seen from outside, columns run right to left and rows bottom to top.
        EXPECT_EQ(brightest % n, uint32_t(n - 1 - (f + 1))) << "face " << f;
        EXPECT_EQ(brightest / n, uint32_t(n - 1 - 2)) << "face " << f;
        if (planet.highestVertex() / size_t(n * n) == size_t(f)) {
            EXPECT_EQ(image.samples[brightest], 65535) << "the highest vertex of all is white";
        }
        // Every pixel is its vertex's height on the one scale of the whole planet.
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                const Vertex& v =
                    planet.vertices[size_t(f * n * n + (n - 1 - int32_t(y)) * n + (n - 1 - int32_t(x)))];
                ASSERT_NEAR(heightOf(image.at(x, y), image), glm::length(v.position), 1e-4) << "face " << f;
            }
    }
    // Face 2 faces +z: seen from outside, +x is to the right and +y up, so heights rise that way.
    const GreyImage front = readPng(dir / "planet_face2.png");
    EXPECT_GT(front.at(n - 1, n / 2), front.at(0, n / 2));
    EXPECT_GT(front.at(n / 2, 0), front.at(n / 2, n - 1));
}

} // namespace
