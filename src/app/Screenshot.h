#pragma once
// The window's picture: the default framebuffer read back on the main thread (written by
// io/ScreenshotPng.h).
#include <cstdint>

#include "io/ScreenshotPng.h"

// Reads the back buffer of the default framebuffer as it is now. Needs the GL context current.
WindowPixels readWindowPixels(int32_t width, int32_t height);
