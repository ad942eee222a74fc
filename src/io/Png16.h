#pragma once
// PNG output, 16-bit greyscale or 8-bit RGB, written by bands of rows so that no whole image is held in
// memory, and with the bands filled and compressed across the cores. Each band is compressed on its own (a
// deflate stream flushed at its end, as parallel compressors do), and the bands are fixed by the image alone,
// so the file is the same bytes whatever the number of threads (docs/design.md, "Determinism"). Any PNG
// reader reads it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class AtomicFile;

struct PngText {
    std::string key; // a PNG keyword: 1 to 79 Latin-1 characters
    std::string text;
};

// Fills the samples of image row `y` (0 = top), `width` of them. Called from several threads at once,
// each with its own row: it must only read shared data.
using PngRowFiller = std::function<void(int32_t y, uint16_t* samples)>;
// The same for 8-bit RGB: 3 * `width` bytes, red, green and blue of each pixel in turn.
using PngRgbRowFiller = std::function<void(int32_t y, uint8_t* rgb)>;

// A fraction (limited to [0, 1]) as a 16-bit sample, rounded to nearest as std::lround would, without its
// library call a pixel: x + 0.5 is exact from 0.5 up, and below it rounds to 0.
inline uint16_t sample16(double fraction) {
    const double x = (fraction > 0.0 ? (fraction < 1.0 ? fraction : 1.0) : 0.0) * 65535.0;
    return x < 0.5 ? 0 : uint16_t(x + 0.5);
}

// Told the rows written so far and the height, after each group of bands (from the calling thread).
using PngProgress = std::function<void(int32_t rowsDone, int32_t height)>;

// What a 16-bit image's samples are like, which picks how they are compressed: varying everywhere, as
// heights do, or zero or level over wide areas, as the erosion maps are (run lengths find those as well as
// full string matching does, in three quarters of the time).
enum class GreyContent { Smooth, Sparse };

// Writes the whole PNG to `file`. Returns "" or the problem (when the file failed, the file has the first
// word: see AtomicFile::abandon). Preconditions: width and height above 0.
std::string writeGreyPng16(AtomicFile& file, int32_t width, int32_t height, GreyContent content,
                           const std::vector<PngText>& texts, const PngRowFiller& fillRow,
                           const PngProgress& progress = nullptr);

// Several 16-bit greyscale images of one size written side by side, each to its file: `fillRows(y,
// samples)` fills row `y` of every image at once (image k's at samples[k]), so that what they share is
// worked out once a pixel. The same bytes as writing each alone. `texts[k]` are image k's.
using PngRowsFiller = std::function<void(int32_t y, uint16_t* const* samples)>;
std::string writeGreyPng16Set(std::span<AtomicFile* const> files, int32_t width, int32_t height,
                              GreyContent content, std::span<const std::vector<PngText>> texts,
                              const PngRowsFiller& fillRows, const PngProgress& progress = nullptr);

// What an RGB image's bytes are: colours to be shown (an sRGB chunk says so), or numbers (a normal map)
// that a viewer must not colour-manage, which are compressed the way that suits them.
enum class RgbMeaning { SrgbColour, Data };

std::string writeRgbPng8(AtomicFile& file, int32_t width, int32_t height, RgbMeaning meaning,
                         const std::vector<PngText>& texts, const PngRgbRowFiller& fillRow,
                         const PngProgress& progress = nullptr);
// The same PNG into memory: `png` holds the file's bytes (the same bytes as written to a file), for a
// file that embeds the image, as a GLB does its textures.
std::string writeRgbPng8(std::string& png, int32_t width, int32_t height, RgbMeaning meaning,
                         const std::vector<PngText>& texts, const PngRgbRowFiller& fillRow,
                         const PngProgress& progress = nullptr);
