#include "io/ScreenshotPng.h"

#include <cctype>
#include <cstring>
#include <new>

#include <png.h>

#include "io/AtomicFile.h"

namespace {

// The PNG in memory (a screenshot is a few MB), or the library's reason in `problem`.
std::vector<uint8_t> encodePng(const WindowPixels& pixels, std::string& problem) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(pixels.width);
    image.height = png_uint_32(pixels.height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride walks the bottom-up rows from the last one: the file gets the top row first.
    const png_int_32 stride = -png_int_32(pixels.width * 3);
    png_alloc_size_t size = 0;
    std::vector<uint8_t> png;
    // The first call measures, the second writes.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.rgb.data(), stride, nullptr)) {
        png.resize(size);
        if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.rgb.data(), stride, nullptr))
            png.clear();
        png.resize(size);
    }
    if (png.empty()) problem = image.message;
    png_image_free(&image);
    return png;
}

const char* const kNoMemoryToEncode = "not enough memory to encode the PNG";

// libpng says "Out of memory" (or "out of memory") when an allocation of its own fails.
bool saysOutOfMemory(const std::string& problem) {
    std::string lower = problem;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("out of memory") != std::string::npos;
}

} // namespace

FileResult writeScreenshotPng(const std::string& path, const WindowPixels& pixels, const std::string& what) {
    if (path.empty()) return {false, "No file name given for the " + what};
    AtomicFile out(path);
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgb.size() != size_t(pixels.width) * size_t(pixels.height) * 3)
        return out.abandon("the window has no picture to save (is it minimised?)");
    if (!out.ok()) return out.finish("");
    std::string problem;
    std::vector<uint8_t> png;
    try {
        png = encodePng(pixels, problem);
    } catch (const std::bad_alloc&) {
        return out.abandon(kNoMemoryToEncode);
    }
    if (png.empty())
        return out.abandon(saysOutOfMemory(problem) ? kNoMemoryToEncode
                                                    : "cannot encode the PNG (" + problem + ")");
    out.write(png.data(), png.size());
    return out.finish("Saved " + what + " to " + path);
}
