#pragma once
// A picture of the window as an 8-bit RGB PNG, written whole or not at all (AtomicFile).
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

// Writes the picture top row first. `what` names it in the message ("screenshot (with GUI)").
FileResult writeScreenshotPng(const std::string& path, const WindowPixels& pixels, const std::string& what);
