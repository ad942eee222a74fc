// Colour and normal maps, equirectangular and as cube faces, read back with libpng; and the sampling of
// the surface between vertices that the equirectangular maps rest on.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/CubeSampling.h"
#include "io/Palette.h"
#include "io/SurfaceMaps.h"
#include "io/TangentFrame.h"
#include "planet/WorkerCount.h"

using namespace iotest;

namespace {

constexpr double kPi = std::numbers::pi;

// The direction of an equirectangular pixel's centre: middle column toward +z, east toward +x, top +y.
glm::vec3 directionOf(uint32_t x, uint32_t y, const RgbImage& image) {
    const double longitude = (x + 0.5) / image.width * 2.0 * kPi - kPi;
    const double latitude = kPi / 2.0 - (y + 0.5) / image.height * kPi;
    return {float(std::cos(latitude) * std::sin(longitude)), float(std::sin(latitude)),
            float(std::cos(latitude) * std::cos(longitude))};
}

// What an 8-bit channel holds for a value in [0, 1].
glm::ivec3 bytesOf(glm::vec3 unit) {
    glm::ivec3 bytes;
    for (int i = 0; i < 3; ++i) bytes[i] = int(std::lround(std::clamp(unit[i], 0.0f, 1.0f) * 255.0f));
    return bytes;
}

glm::ivec3 normalBytes(glm::vec3 normal) {
    return bytesOf(0.5f + 0.5f * glm::normalize(normal));
}

int furthestApart(glm::ivec3 a, glm::ivec3 b) {
    return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
}

TEST(SurfaceMaps, AreEightBitRgbTwiceAsWideAsHighAndOnlyTheColoursAreSrgb) {
    TestPlanet planet = terrainPlanet(16);
    ScratchDir dir;
    for (SurfaceMap map : {SurfaceMap::Colour, SurfaceMap::Normal})
        for (int32_t width : {64, 101}) {
            const FileResult result = exportSurfaceMap(dir / "map.png", planet.mesh(), map, width);
            ASSERT_TRUE(result.ok) << result.message;
            EXPECT_NE(result.message.find(dir / "map.png"), std::string::npos) << result.message;
            const RgbImage image = readRgbPng(dir / "map.png");
            EXPECT_EQ(image.width, uint32_t(width));
            EXPECT_EQ(image.height, uint32_t(width / 2));
            EXPECT_EQ(image.bitDepth, 8);
            EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
            EXPECT_EQ(image.srgb, map == SurfaceMap::Colour) << "a normal map is numbers, not colours";
            EXPECT_EQ(image.texts.at("Software"), "Geodrome");
            EXPECT_NE(image.texts.at("Description").find("Equirectangular"), std::string::npos);
        }
}

// On an undisplaced sphere the normal is the direction itself: a mirrored, turned or shifted map shows
// everywhere, and the poles are (128, 255, 128) and (128, 0, 128).
TEST(NormalMap, OfASphereIsTheOutwardDirectionAtEveryPixel) {
    TestPlanet planet;
    planet.build(33);
    planet.normals();
    ScratchDir dir;
    ASSERT_TRUE(exportSurfaceMap(dir / "n.png", planet.mesh(), SurfaceMap::Normal, 1024).ok);
    const RgbImage image = readRgbPng(dir / "n.png");
    ASSERT_EQ(image.pixels.size(), size_t(1024) * 512);
    int worst = 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            worst = std::max(worst, furthestApart(image.at(x, y), normalBytes(directionOf(x, y, image))));
    EXPECT_LE(worst, 2) << "the grid's vertex normals are nearly, not exactly, radial";
    const uint32_t middle = image.width / 2;
    EXPECT_LE(furthestApart(image.at(middle, 0), {128, 255, 128}), 1);
    EXPECT_LE(furthestApart(image.at(middle, image.height - 1), {128, 0, 128}), 1);
}

// Ground rising toward +x faces away from +x: where the map faces +z the normal leans toward -x.
TEST(NormalMap, LeansAwayFromRisingGround) {
    TestPlanet planet;
    planet.build(33);
    planet.shape([](glm::vec3 d) { return 1.0f + 0.1f * d.x; });
    ScratchDir dir;
    ASSERT_TRUE(exportSurfaceMap(dir / "n.png", planet.mesh(), SurfaceMap::Normal, 256).ok);
    const RgbImage image = readRgbPng(dir / "n.png");
    // The surface r = 1 + 0.1 x has the normal (-0.1, 0, 1), normalised, where it crosses +z (red 115, 13
    // below a level normal's); the grid's triangles only approximate it.
    EXPECT_LE(furthestApart(image.at(image.width / 2, image.height / 2), normalBytes({-0.1f, 0.0f, 1.0f})),
              2);
}

glm::vec3 decodedNormal(glm::ivec3 bytes) {
    return glm::normalize(glm::vec3(bytes) / 255.0f * 2.0f - 1.0f);
}

double degreesBetween(glm::vec3 a, glm::vec3 b) {
    return std::acos(std::clamp(double(glm::dot(glm::normalize(a), glm::normalize(b))), -1.0, 1.0)) * 180.0 /
           kPi;
}

// Rebuilt with the sphere's frame at each pixel centre (n = T x + B y + N z), the tangent-space map gives
// the object-space map's normals, at the poles too.
TEST(TangentNormalMap, RebuiltInTheSphereFrameIsTheObjectSpaceMap) {
    const TestPlanet planet = terrainPlanet(65);
    ScratchDir dir;
    ASSERT_TRUE(exportSurfaceMap(dir / "o.png", planet.mesh(), SurfaceMap::Normal, 512).ok);
    const FileResult written = exportSurfaceMap(dir / "t.png", planet.mesh(), SurfaceMap::TangentNormal, 512);
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_NE(written.message.find("tangent-space normal map"), std::string::npos) << written.message;
    const RgbImage object = readRgbPng(dir / "o.png"), tangent = readRgbPng(dir / "t.png");
    ASSERT_EQ(tangent.pixels.size(), object.pixels.size());
    EXPECT_FALSE(tangent.srgb);
    EXPECT_NE(tangent.texts.at("Description").find("tangent space"), std::string::npos);
    std::vector<double> angles;
    double worstPolarRow = 0.0;
    for (uint32_t y = 0; y < tangent.height; ++y)
        for (uint32_t x = 0; x < tangent.width; ++x) {
            const TangentFrame frame = sphereFrame(directionOf(x, y, tangent));
            const glm::vec3 t = decodedNormal(tangent.at(x, y));
            const glm::vec3 rebuilt = frame.tangent * t.x + frame.bitangent * t.y + frame.normal * t.z;
            angles.push_back(degreesBetween(rebuilt, decodedNormal(object.at(x, y))));
            if (y == 0 || y + 1 == tangent.height) worstPolarRow = std::max(worstPolarRow, angles.back());
        }
    std::nth_element(angles.begin(), angles.begin() + long(angles.size() / 2), angles.end());
    EXPECT_LT(angles[angles.size() / 2], 1.0);
    EXPECT_LT(worstPolarRow, 3.0) << "the frame holds beside the poles";
}

// OpenGL's convention: ground falling away eastward faces east (red above 128), falling away northward
// faces north (green above 128), in the equirectangular map and on the cube faces alike, a pixel a vertex
// or sampled. Where the map faces +z east is +x and north +y; face 2 is the +z face, its centre pixel the
// vertex at +z.
TEST(TangentNormalMap, RedFacesEastAndGreenFacesNorth) {
    struct Slope {
        const char* name;
        float (*height)(glm::vec3);
        int channel; // the one above 128
        int level;   // the one at 128
    };
    const Slope slopes[] = {
        {"facing east", [](glm::vec3 d) { return 1.0f - 0.1f * d.x; }, 0, 1},
        {"facing west", [](glm::vec3 d) { return 1.0f + 0.1f * d.x; }, -1, 1},
        {"facing north", [](glm::vec3 d) { return 1.0f - 0.1f * d.y; }, 1, 0},
        {"facing south", [](glm::vec3 d) { return 1.0f + 0.1f * d.y; }, -2, 0},
    };
    for (const Slope& slope : slopes) {
        TestPlanet planet;
        planet.build(33);
        planet.shape(slope.height);
        ScratchDir dir;
        ASSERT_TRUE(exportSurfaceMap(dir / "t.png", planet.mesh(), SurfaceMap::TangentNormal, 256).ok);
        ASSERT_TRUE(exportSurfaceFaces(dir / "p", planet.mesh(), SurfaceMap::TangentNormal).ok);
        ASSERT_TRUE(exportSurfaceFaces(dir / "s", planet.mesh(), SurfaceMap::TangentNormal, 65).ok);
        const RgbImage map = readRgbPng(dir / "t.png"), face = readRgbPng(dir / "p_normal_face2.png"),
                       sampled = readRgbPng(dir / "s_normal_face2.png");
        for (const glm::ivec3 pixel :
             {map.at(map.width / 2, map.height / 2), face.at(16, 16), sampled.at(32, 32)}) {
            // The slope's normal (0.1, 0, 1) normalised: 140 in its channel, 115 the other way.
            const int tilted = slope.channel >= 0 ? slope.channel : -slope.channel - 1;
            if (slope.channel >= 0)
                EXPECT_GE(pixel[tilted], 138) << slope.name;
            else
                EXPECT_LE(pixel[tilted], 117) << slope.name;
            EXPECT_NEAR(pixel[slope.level], 128, 1) << slope.name;
            EXPECT_GE(pixel[2], 250) << slope.name;
        }
    }
}

// A map written into memory (what a GLB embeds) is the file's bytes.
TEST(SurfaceMaps, InMemoryAreTheBytesOfTheirFiles) {
    const TestPlanet planet = terrainPlanet(17);
    ScratchDir dir;
    for (SurfaceMap map : {SurfaceMap::Colour, SurfaceMap::Normal, SurfaceMap::TangentNormal}) {
        ASSERT_TRUE(exportSurfaceMap(dir / "m.png", planet.mesh(), map, 300).ok);
        std::string png;
        ASSERT_EQ(writeSurfaceMapPng(png, planet.mesh(), map, 300), "");
        EXPECT_EQ(png, readFile(dir / "m.png")) << surfaceMapName(map);
    }
}

TEST(SurfaceSampling, GivesAVertexItsOwnValuesAndACellsCentreTheMeanOfItsCorners) {
    const int32_t n = 9;
    TestPlanet planet = terrainPlanet(n);
    for (size_t i = 0; i < planet.vertices.size(); ++i) // colours of their own, to see them interpolated
        planet.vertices[i].colour = glm::vec3(float(i % 7) / 7.0f, float(i % 5) / 5.0f, 1.0f);
    const std::vector<float> heights = vertexHeights(planet.vertices);
    // Face 2, column 3, row 5 (away from the face's edges, where a direction has two faces).
    const size_t corner = size_t(2 * n * n + 5 * n + 3);
    const Vertex& v = planet.vertices[corner];
    const SurfacePoint atVertex = sampleSurface(planet.vertices, heights, n, v.position);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(atVertex.position[i], v.position[i], 1e-5f);
        EXPECT_NEAR(atVertex.normal[i], v.normal[i], 1e-5f);
        EXPECT_NEAR(atVertex.colour[i], v.colour[i], 1e-5f);
    }

    // The cell's centre direction: the cube point between its corners, where both fractions are a half.
    const size_t corners[4] = {corner, corner + 1, corner + size_t(n), corner + size_t(n) + 1};
    glm::vec3 onCube(0.0f), normal(0.0f), colour(0.0f);
    float height = 0.0f;
    for (size_t c : corners) {
        const glm::vec3 p = planet.vertices[c].position;
        onCube += p / std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) / 4.0f;
        normal += planet.vertices[c].normal / 4.0f;
        colour += planet.vertices[c].colour / 4.0f;
        height += heights[c] / 4.0f;
    }
    const SurfacePoint centre = sampleSurface(planet.vertices, heights, n, onCube);
    EXPECT_NEAR(glm::length(centre.position), height, 1e-5f) << "the shader's height: interpolated";
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(centre.normal[i], normal[i], 1e-5f);
        EXPECT_NEAR(centre.colour[i], colour[i], 1e-5f);
    }
    const glm::vec3 normalAtCentre = sampleNormal(vertexNormals(planet.vertices), n, onCube);
    EXPECT_NEAR(glm::length(normalAtCentre), 1.0f, 1e-6f);
    EXPECT_GT(glm::dot(normalAtCentre, glm::normalize(normal)), 0.99999f);
}

// Each pixel holds the palette's colour (the shader's, Palette.h) of the point of the surface it samples:
// interpolated between the vertices, not the nearest vertex's.
TEST(ColourMap, IsThePaletteColourOfThePointEachPixelSamples) {
    TestPlanet planet = terrainPlanet(24);
    ScratchDir dir;
    ASSERT_TRUE(exportSurfaceMap(dir / "c.png", planet.mesh(), SurfaceMap::Colour, 200).ok);
    const RgbImage image = readRgbPng(dir / "c.png");
    ASSERT_EQ(image.pixels.size(), size_t(200) * 100);
    const std::vector<float> heights = vertexHeights(planet.vertices);
    int worst = 0, differentFromNearest = 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const glm::vec3 d = directionOf(x, y, image);
            const SurfacePoint p = sampleSurface(planet.vertices, heights, 24, d);
            const glm::ivec3 expected = bytesOf(surfaceColour(planet.settings, p.position, p.normal));
            worst = std::max(worst, furthestApart(image.at(x, y), expected));
            const GridCell cell = gridCellOf(d, 24);
            const Vertex& nearest =
                planet
                    .vertices[cell.corners[size_t(std::lround(cell.tx)) + 2 * size_t(std::lround(cell.ty))]];
            differentFromNearest +=
                image.at(x, y) != bytesOf(surfaceColour(planet.settings, nearest.position, nearest.normal));
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(differentFromNearest, int(image.pixels.size() / 4));
}

// Sea in the west (x < 0), high flat land in the east: the map is the right way round, and shows the
// palette's water and land there.
TEST(ColourMap, ShowsTheSeaWestAndTheLandEastAsThePaletteColoursThem) {
    TestPlanet planet;
    planet.build(33);
    auto heightOf = [](glm::vec3 d) { return d.x < 0.0f ? 0.95f : 1.02f; };
    planet.shape(heightOf);
    planet.settings.shallowOceanCol = {0.0f, 0.5f, 1.0f};
    planet.settings.grassCol = {0.2f, 0.8f, 0.1f};
    ScratchDir dir;
    ASSERT_TRUE(exportSurfaceMap(dir / "c.png", planet.mesh(), SurfaceMap::Colour, 128).ok);
    const RgbImage image = readRgbPng(dir / "c.png");
    for (const uint32_t x : {image.width / 4, 3 * image.width / 4}) {
        const glm::vec3 d = directionOf(x, image.height / 2, image);
        EXPECT_EQ(image.at(x, image.height / 2), bytesOf(surfaceColour(planet.settings, d * heightOf(d), d)))
            << (x < image.width / 2 ? "west" : "east");
    }
    EXPECT_NE(image.at(image.width / 4, image.height / 2), image.at(3 * image.width / 4, image.height / 2));
}

TEST(SurfaceMapFaces, ShowEachVertexSeenFromOutsideBesideTheHeightFaces) {
    const int32_t n = 9;
    TestPlanet planet = terrainPlanet(n);
    ScratchDir dir;
    ASSERT_TRUE(exportCubeFaces(dir / "p", planet.mesh()).ok);
    for (SurfaceMap map : {SurfaceMap::Colour, SurfaceMap::Normal}) {
        const FileResult result = exportSurfaceFaces(dir / "p", planet.mesh(), map);
        ASSERT_TRUE(result.ok) << result.message;
        const char* kind = map == SurfaceMap::Colour ? "colour" : "normal";
        for (int face = 0; face < 6; ++face) {
            const std::string name = std::string("p_") + kind + "_face" + std::to_string(face) + ".png";
            const RgbImage image = readRgbPng(dir / name);
            ASSERT_EQ(image.width, uint32_t(n)) << name;
            ASSERT_EQ(image.height, uint32_t(n)) << name;
            EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
            EXPECT_EQ(image.srgb, map == SurfaceMap::Colour);
            // Seen from outside, columns run right to left and rows bottom to top.
            for (uint32_t y = 0; y < image.height; ++y)
                for (uint32_t x = 0; x < image.width; ++x) {
                    const Vertex& v =
                        planet
                            .vertices[size_t(face * n * n + (n - 1 - int32_t(y)) * n + (n - 1 - int32_t(x)))];
                    const glm::ivec3 expected =
                        map == SurfaceMap::Colour
                            ? bytesOf(surfaceColour(planet.settings, v.position, v.normal))
                            : normalBytes(v.normal);
                    ASSERT_LE(furthestApart(image.at(x, y), expected), 1) << name << " " << x << "," << y;
                }
        }
    }
    EXPECT_EQ(dir.entries().size(), 18u) << "heights, colours and normals: six files each";
}

TEST(SurfaceMaps, AWidthOutOfRangeOrNoPlanetIsRefusedWithoutAFile) {
    TestPlanet planet;
    planet.build(6);
    planet.normals();
    ScratchDir dir;
    for (int32_t width : {1, 0, 70000}) {
        const FileResult result = exportSurfaceMap(dir / "bad.png", planet.mesh(), SurfaceMap::Colour, width);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("colour map width"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(std::to_string(width)), std::string::npos) << result.message;
    }
    const FileResult empty = exportSurfaceFaces(dir / "none", PlanetMesh{}, SurfaceMap::Normal);
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.message.find("none_normal_face0.png"), std::string::npos) << empty.message;
    EXPECT_NE(empty.message.find("no planet"), std::string::npos) << empty.message;
    EXPECT_TRUE(dir.entries().empty());
}

// The bands are cut by the image alone, so the files do not depend on how many threads filled them.
TEST(SurfaceMaps, AreTheSameBytesWhateverTheNumberOfThreads) {
    TestPlanet planet = terrainPlanet(20);
    ScratchDir dir;
    auto writeAll = [&](const std::string& tag) {
        EXPECT_TRUE(exportSurfaceMap(dir / (tag + "c.png"), planet.mesh(), SurfaceMap::Colour, 300).ok);
        EXPECT_TRUE(exportSurfaceMap(dir / (tag + "n.png"), planet.mesh(), SurfaceMap::Normal, 300).ok);
        EXPECT_TRUE(exportHeightmap(dir / (tag + "h.png"), planet.mesh(), 300).ok);
        EXPECT_TRUE(exportSurfaceFaces(dir / tag, planet.mesh(), SurfaceMap::Colour).ok);
    };
    setWorkerCount(1);
    writeAll("one");
    setWorkerCount(3);
    writeAll("three");
    setWorkerCount(0);
    for (const char* file : {"c.png", "n.png", "h.png", "_colour_face4.png"})
        EXPECT_EQ(readFile(dir / (std::string("one") + file)), readFile(dir / (std::string("three") + file)))
            << file;
}

} // namespace
