#include "app/Screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <GL/glew.h>
#include <png.h>

WindowPixels readWindowPixels(int32_t width, int32_t height) {
    WindowPixels pixels;
    if (width <= 0 || height <= 0) return pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.resize(size_t(width) * size_t(height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows of 3-byte pixels are packed tightly, not padded to 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

static FileResult failure(const std::string& path, const std::string& problem) {
    return {false, path + ": " + problem};
}

FileResult writeScreenshotPng(const std::string& path, const WindowPixels& pixels, const std::string& what) {
    if (path.empty()) return {false, "No file name given for the " + what};
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgb.size() != size_t(pixels.width) * size_t(pixels.height) * 3)
        return failure(path, "the window has no picture to save (is it minimised?)");

    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return failure(path, std::string("cannot write: ") + std::strerror(errno));

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(pixels.width);
    image.height = png_uint_32(pixels.height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride walks the bottom-up rows from the last one: the file gets the top row first.
    const png_int_32 stride = -png_int_32(pixels.width * 3);
    const bool written = png_image_write_to_stdio(&image, file, 0, pixels.rgb.data(), stride, nullptr) != 0;
    const std::string pngMessage = image.message;
    png_image_free(&image);
    const bool closed = std::fclose(file) == 0;

    std::error_code error;
    if (!written || !closed) {
        std::filesystem::remove(temporary, error);
        return failure(path, "cannot write: " + (written ? std::string(std::strerror(errno)) : pngMessage));
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        const std::string problem = error.message();
        std::filesystem::remove(temporary, error);
        return failure(path, "cannot write: " + problem);
    }
    return {true, "Saved " + what + " to " + path};
}
