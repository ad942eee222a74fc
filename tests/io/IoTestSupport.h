#pragma once
// Shared by the file tests: a small planet built by the core alone, a scratch directory, a 16-bit PNG
// reader and the independent mesh reader (assimp's command-line tool).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <png.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "io/Export.h"
#include "noise/NoiseGenerator.h"
#include "planet/CubeSphere.h"
#include "planet/Heights.h"
#include "planet/Normals.h"
#include "support/ChildProcess.h"
#include "support/SameBytes.h"

namespace iotest {

// A grid, its triangles and normals; heights from the terrain noise or from `heightOf(direction)`.
struct TestPlanet {
    PlanetSettings settings;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    PlanetMesh mesh() const { return {vertices, indices, settings.meshDetail, &settings}; }

    void build(int32_t n) {
        settings.meshDetail = n;
        buildVertices(vertices, indices, n);
        buildIndices(vertices, n, indices);
    }
    void terrain() {
        NoiseGenerator noise;
        configureNoiseGenerator(noise);
        applyHeights(std::span<Vertex>(vertices), settings, noise);
        normals();
    }
    void shape(const std::function<float(glm::vec3)>& heightOf) {
        for (Vertex& v : vertices) {
            const glm::vec3 d = glm::normalize(v.position);
            v.position = d * heightOf(d);
        }
        normals();
    }
    void normals() { computeNormals(vertices, indices, settings.meshDetail); }
    size_t highestVertex() const {
        size_t best = 0;
        for (size_t i = 0; i < vertices.size(); ++i)
            if (glm::length(vertices[i].position) > glm::length(vertices[best].position)) best = i;
        return best;
    }
};

inline TestPlanet terrainPlanet(int32_t n) {
    TestPlanet planet;
    planet.settings.mountainHeight = 8.0f; // some relief, so steep ground and peaks exist
    planet.settings.mountainRoughness = 1.0f;
    planet.build(n);
    planet.terrain();
    return planet;
}

// A fresh directory, removed with everything in it.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        char name[] = "/tmp/geodrome-io-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // Every entry, hidden ones included: a leftover temporary file shows here.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Little-endian numbers of the binary formats, at a byte offset.
inline uint32_t u32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[offset + size_t(i)]);
    return value;
}
inline float f32At(const std::string& bytes, size_t offset) {
    const uint32_t bits = u32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

struct GreyImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = -1;
    std::vector<uint16_t> samples;
    std::map<std::string, std::string> texts;
    uint16_t at(uint32_t x, uint32_t y) const { return samples[size_t(y) * width + x]; }
};

// Reads a whole PNG with libpng's high-level reader (samples as stored: 16-bit stays 16-bit) and hands
// it to `take(png, info, rows)`. False when libpng cannot read it.
template <class Take> bool readPngWith(FILE* file, Take take) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    take(png, info, png_get_rows(png, info));
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

inline std::map<std::string, std::string> pngTexts(png_structp png, png_infop info) {
    std::map<std::string, std::string> found;
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) found[texts[i].key] = texts[i].text;
    return found;
}

// Any greyscale PNG; 16-bit samples stay 16-bit.
inline bool readPngFrom(FILE* file, GreyImage& image) {
    return readPngWith(file, [&](png_structp png, png_infop info, png_bytepp rows) {
        image.width = png_get_image_width(png, info);
        image.height = png_get_image_height(png, info);
        image.bitDepth = png_get_bit_depth(png, info);
        image.colourType = png_get_color_type(png, info);
        image.samples.resize(size_t(image.width) * image.height);
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                image.samples[size_t(y) * image.width + x] =
                    image.bitDepth == 16 ? uint16_t(rows[y][2 * x] << 8 | rows[y][2 * x + 1]) : rows[y][x];
        image.texts = pngTexts(png, info);
    });
}

inline GreyImage readPng(const std::string& path) {
    GreyImage image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return image;
    }
    if (!readPngFrom(file, image)) {
        ADD_FAILURE() << "libpng could not read " << path;
        image = GreyImage{};
    }
    std::fclose(file);
    return image;
}

// What a shell command printed (standard output and error together) and its exit status: -1 when it
// could not be started or did not exit, 124 when it still ran after five minutes.
struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = -1;
    bool srgb = false;
    std::vector<glm::ivec3> pixels;
    std::map<std::string, std::string> texts;
    glm::ivec3 at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// Any 8-bit RGB PNG.
inline RgbImage readRgbPng(const std::string& path) {
    RgbImage image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return image;
    }
    const bool read = readPngWith(file, [&](png_structp png, png_infop info, png_bytepp rows) {
        image.width = png_get_image_width(png, info);
        image.height = png_get_image_height(png, info);
        image.bitDepth = png_get_bit_depth(png, info);
        image.colourType = png_get_color_type(png, info);
        image.srgb = png_get_valid(png, info, PNG_INFO_sRGB) != 0;
        if (image.bitDepth == 8 && image.colourType == PNG_COLOR_TYPE_RGB)
            for (uint32_t y = 0; y < image.height; ++y)
                for (uint32_t x = 0; x < image.width; ++x)
                    image.pixels.emplace_back(rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2]);
        image.texts = pngTexts(png, info);
    });
    std::fclose(file);
    if (!read) {
        ADD_FAILURE() << "libpng could not read " << path;
        return RgbImage{};
    }
    return image;
}

struct CommandRun {
    int status = -1;
    std::string output;
};

inline CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen((boundedCommand(command, std::chrono::minutes(5)) + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), int(buffer.size()), pipe) != nullptr) run.output += buffer.data();
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// What `assimp info --raw` (no post-processing) reports about a file.
struct AssimpInfo {
    bool imported = false;
    long meshes = -1;
    long vertices = -1;
    long faces = -1;
    glm::vec3 minimum{0.0f};
    glm::vec3 maximum{0.0f};
    std::string output;
};

inline AssimpInfo assimpInfo(const std::string& path) {
    AssimpInfo info;
    const CommandRun run = runCommand("assimp info '" + path + "' --raw");
    info.output = run.output;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        auto number = [&](const char* label, long& value) {
            // "Meshes:" also heads the per-mesh table, where no number follows.
            if (line.rfind(label, 0) == 0)
                std::sscanf(line.c_str() + std::string(label).size(), " %ld", &value);
        };
        auto point = [&](const char* label, glm::vec3& value) {
            if (line.rfind(label, 0) == 0)
                std::sscanf(line.c_str() + std::string(label).size(), " (%f %f %f)", &value.x, &value.y,
                            &value.z);
        };
        number("Meshes:", info.meshes);
        number("Vertices:", info.vertices);
        number("Faces:", info.faces);
        point("Minimum point", info.minimum);
        point("Maximum point", info.maximum);
    }
    info.imported =
        run.status == 0 && info.output.find("Importing file ...                   OK") != std::string::npos;
    return info;
}

} // namespace iotest
