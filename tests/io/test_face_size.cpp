// Cube faces at a size of their own (batch mode's --face-size, the window's "Face size"): six images of
// that size whatever the Mesh Detail, each pixel the surface sampled at its centre's direction as the
// equirectangular maps sample it, the faces meeting along their edges, and the set written whole or not
// at all.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/CubeSampling.h"
#include "io/ExportCommon.h"
#include "io/SurfaceMaps.h"
#include "planet/FaceFrames.h"

using namespace iotest;

namespace {

constexpr int32_t kDetail = 24;

// A PNG's pixels as their channels: one for the heights, three for the maps.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int channels = 0;
    std::vector<int> samples;
    std::map<std::string, std::string> texts;
    const int* at(int32_t x, int32_t y) const {
        return &samples[(size_t(y) * size_t(width) + size_t(x)) * channels];
    }
};

Image readImage(const std::string& path) {
    Image image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return image;
    }
    const bool read = readPngWith(file, [&](png_structp png, png_infop info, png_bytepp rows) {
        image.width = int32_t(png_get_image_width(png, info));
        image.height = int32_t(png_get_image_height(png, info));
        image.channels = png_get_channels(png, info);
        const bool wide = png_get_bit_depth(png, info) == 16;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t i = 0; i < image.width * image.channels; ++i)
                image.samples.push_back(wide ? rows[y][2 * i] << 8 | rows[y][2 * i + 1] : rows[y][i]);
        image.texts = pngTexts(png, info);
    });
    std::fclose(file);
    if (!read) ADD_FAILURE() << "libpng could not read " << path;
    return image;
}

// The point of the cube at the centre of cell (column, row) of a face cut into size x size cells (the
// cell may lie just off the face): its face coordinates are -1 + (2i + 1) / size.
glm::vec3 cellCentre(int face, int32_t size, int32_t column, int32_t row) {
    const FaceFrame& f = kFaceFrames[face];
    auto along = [&](int32_t i) { return (-1.0f + float(2 * i + 1) / float(size) + 1.0f) / 2.0f; };
    return f.origin + f.columnAxis * along(column) + f.rowAxis * along(row);
}

// Pixel (x, y)'s direction: seen from outside, a face's columns run right to left and its rows bottom
// to top, as in the faces of a pixel a vertex.
glm::vec3 pixelDirection(int face, int32_t size, int32_t x, int32_t y) {
    return glm::normalize(cellCentre(face, size, size - 1 - x, size - 1 - y));
}

struct Pixel {
    int face;
    int32_t x, y;
};

// The pixel whose square of the cube `direction` passes through: a grid of size + 1 points has its cells
// where the image has its pixels.
Pixel pixelOf(glm::vec3 direction, int32_t size) {
    const FacePoint p = facePointOf(direction, size + 1);
    const int32_t column = std::min(int32_t(p.column), size - 1), row = std::min(int32_t(p.row), size - 1);
    return {p.face, size - 1 - column, size - 1 - row};
}

// The planet as the sampling functions read it.
struct Sampled {
    PlanetMesh mesh;
    std::vector<float> heights;
    std::vector<glm::vec3> normals;
};

// What a face image holds at a pixel, and what the sampling functions say it should, in one unit.
struct Kind {
    const char* name;
    FacePathOf pathOf;
    std::function<FileResult(const std::string& prefix, const PlanetMesh& mesh, int32_t size,
                             const PngProgress& progress)>
        write;
    std::function<glm::dvec3(const Image& image, const int* pixel)> decoded;
    std::function<glm::dvec3(const Sampled& planet, glm::vec3 direction)> sampled;
    std::function<double(const Image& image)> tolerance;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

glm::dvec3 bytes(const Image&, const int* pixel) {
    return {pixel[0], pixel[1], pixel[2]};
}

double heightStep(const Image& image) {
    return (std::stod(image.texts.at("MaxHeight")) - std::stod(image.texts.at("MinHeight"))) / 65535.0;
}

const Kind kKinds[] = {
    {"Heights", cubeFacePath,
     [](const std::string& prefix, const PlanetMesh& mesh, int32_t size, const PngProgress& progress) {
         return exportCubeFaces(prefix, mesh, size, progress);
     },
     [](const Image& image, const int* pixel) {
         return glm::dvec3(std::stod(image.texts.at("MinHeight")) + heightStep(image) * pixel[0]);
     },
     [](const Sampled& s, glm::vec3 d) {
         return glm::dvec3(sampleHeight(s.heights, s.mesh.meshDetail, d) * exportRadius(s.mesh));
     },
     heightStep},
    {"Colours", colourFacePath,
     [](const std::string& prefix, const PlanetMesh& mesh, int32_t size, const PngProgress& progress) {
         return exportSurfaceFaces(prefix, mesh, SurfaceMap::Colour, size, progress);
     },
     bytes,
     [](const Sampled& s, glm::vec3 d) {
         const SurfacePoint p = sampleSurface(s.mesh.vertices, s.heights, s.mesh.meshDetail, d);
         return glm::dvec3(displayColour(s.mesh, p.position, p.normal, p.colour) * 255.0f);
     },
     [](const Image&) { return 1.0; }},
    {"Normals", normalFacePath,
     [](const std::string& prefix, const PlanetMesh& mesh, int32_t size, const PngProgress& progress) {
         return exportSurfaceFaces(prefix, mesh, SurfaceMap::Normal, size, progress);
     },
     bytes,
     [](const Sampled& s, glm::vec3 d) {
         return glm::dvec3((0.5f + 0.5f * sampleNormal(s.normals, s.mesh.meshDetail, d)) * 255.0f);
     },
     [](const Image&) { return 1.0; }},
};

// How far apart two pixels are: their channels' largest difference.
int apart(const int* a, const int* b, int channels) {
    int most = 0;
    for (int c = 0; c < channels; ++c) most = std::max(most, std::abs(a[c] - b[c]));
    return most;
}

struct Differences {
    int most = 0;
    double sum = 0.0;
    size_t count = 0;
    void add(int difference) {
        most = std::max(most, difference);
        sum += difference;
        ++count;
    }
    double mean() const { return count == 0 ? 0.0 : sum / double(count); }
};

class FaceSize : public testing::TestWithParam<std::tuple<Kind, int32_t>> {
protected:
    static void SetUpTestSuite() { planet = new TestPlanet(terrainPlanet(kDetail)); }
    static void TearDownTestSuite() { delete planet; }
    static TestPlanet* planet;
};
TestPlanet* FaceSize::planet = nullptr;

TEST_P(FaceSize, SixImagesOfTheSurfaceSampledAtThePixelCentresThatMeetAlongTheEdges) {
    const auto& [kind, size] = GetParam();
    ScratchDir dir;
    int32_t lastDone = -1, lastTotal = -1;
    bool forward = true;
    const FileResult result = kind.write(dir / "p", planet->mesh(), size, [&](int32_t done, int32_t total) {
        forward = forward && done >= lastDone;
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(result.message.find(std::to_string(size) + " x " + std::to_string(size)), std::string::npos)
        << result.message;
    EXPECT_TRUE(forward);
    EXPECT_EQ(lastDone, 6 * size) << "progress counts the rows of all six";
    EXPECT_EQ(lastTotal, 6 * size);
    EXPECT_EQ(dir.entries().size(), 6u);

    const Sampled sampled{planet->mesh(), vertexHeights(planet->vertices), vertexNormals(planet->vertices)};
    std::vector<Image> faces;
    for (int face = 0; face < 6; ++face) {
        faces.push_back(readImage(kind.pathOf(dir / "p", face)));
        const Image& image = faces.back();
        ASSERT_EQ(image.width, size) << "face " << face;
        ASSERT_EQ(image.height, size) << "face " << face;
        const double tolerance = kind.tolerance(image);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const glm::dvec3 expected = kind.sampled(sampled, pixelDirection(face, size, x, y));
                const glm::dvec3 found = kind.decoded(image, image.at(x, y));
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(found[c], expected[c], tolerance)
                        << "face " << face << " pixel " << x << "," << y;
            }
    }

    // Neighbours within a face, and across each edge: the pixel a step beyond a border pixel, off its face.
    Differences within, across;
    const int channels = faces[0].channels;
    for (int face = 0; face < 6; ++face)
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const int* here = faces[size_t(face)].at(x, y);
                if (x + 1 < size) within.add(apart(here, faces[size_t(face)].at(x + 1, y), channels));
                if (y + 1 < size) within.add(apart(here, faces[size_t(face)].at(x, y + 1), channels));
                const int32_t column = size - 1 - x, row = size - 1 - y;
                for (const auto& [dc, dr] :
                     {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                    const int32_t c = column + dc, r = row + dr;
                    if (c >= 0 && c < size && r >= 0 && r < size) continue;
                    const Pixel next = pixelOf(cellCentre(face, size, c, r), size);
                    ASSERT_NE(next.face, face) << "a step off face " << face << " lands on another";
                    across.add(apart(here, faces[size_t(next.face)].at(next.x, next.y), channels));
                }
            }
    EXPECT_EQ(across.count, size_t(6 * 4 * size));
    // Pixels either side of an edge are as far apart as neighbours on a face: a face turned or mirrored
    // puts unrelated ground side by side there.
    EXPECT_LE(across.most, within.most * 5 / 4 + 1) << "mean within " << within.mean();
    EXPECT_LE(across.mean(), 1.5 * within.mean() + 1.0) << "most within " << within.most;
}

INSTANTIATE_TEST_SUITE_P(KindsAndSizes, FaceSize,
                         testing::Combine(testing::ValuesIn(kKinds),
                                          testing::Values(kCubeFaceSizeRange.lo, 37, 2 * kDetail + 5)));

class FaceSizeRefused : public testing::TestWithParam<Kind> {};

// A folder where the fourth image would go: the set fails and none of its six is left.
TEST_P(FaceSizeRefused, AFolderInTheWayLeavesNothingOfTheSet) {
    const Kind& kind = GetParam();
    const TestPlanet planet = terrainPlanet(9);
    ScratchDir dir;
    const std::string blocked = kind.pathOf(dir / "p", 3);
    std::filesystem::create_directory(blocked);
    const FileResult result = kind.write(dir / "p", planet.mesh(), 37, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(blocked), std::string::npos) << result.message;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{std::filesystem::path(blocked).filename().string()});
}

TEST_P(FaceSizeRefused, ASizeOutOfRangeIsRefusedWithoutAFile) {
    const Kind& kind = GetParam();
    const TestPlanet planet = terrainPlanet(9);
    ScratchDir dir;
    for (const int32_t size : {1, -3, kCubeFaceSizeRange.hi + 1}) {
        const FileResult result = kind.write(dir / "p", planet.mesh(), size, nullptr);
        EXPECT_FALSE(result.ok) << size;
        EXPECT_NE(result.message.find("face size"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("not " + std::to_string(size)), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(kind.pathOf(dir / "p", 0)), std::string::npos) << result.message;
    }
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaceSizeRefused, testing::ValuesIn(kKinds));

} // namespace
