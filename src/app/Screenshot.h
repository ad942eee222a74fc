#pragma once
// A PNG of the window's picture: the default framebuffer read back on the main thread, written as 8-bit
// RGB under a temporary name and renamed into place.
#include <cstdint>
#include <string>
#include <vector>

#include "io/FileResult.h"

// Rows bottom-up, as OpenGL returns them: width * height * 3 bytes.
struct WindowPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// Reads the back buffer of the default framebuffer as it is now. Needs the GL context current.
WindowPixels readWindowPixels(int32_t width, int32_t height);

// Writes the picture top row first. `what` names it in the message ("screenshot (with GUI)").
FileResult writeScreenshotPng(const std::string& path, const WindowPixels& pixels, const std::string& what);
