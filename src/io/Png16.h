#pragma once
// 16-bit greyscale PNG output through libpng, one row at a time so no whole image is held in memory.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AtomicFile;

struct PngText {
    std::string key; // a PNG keyword: 1 to 79 Latin-1 characters
    std::string text;
};

// Fills the samples of image row `y` (0 = top), `width` of them.
using PngRowFiller = std::function<void(int32_t y, uint16_t* samples)>;

// Writes the whole PNG to `file`. Returns "" or libpng's message (when the file failed, the file has
// the first word: see AtomicFile::abandon).
std::string writeGreyPng16(AtomicFile& file, int32_t width, int32_t height, const std::vector<PngText>& texts,
                           const PngRowFiller& fillRow);
