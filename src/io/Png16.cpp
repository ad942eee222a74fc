#include "io/Png16.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

#include "io/AtomicFile.h"

namespace {

// What the libpng call needs, prepared beforehand: between setjmp and a longjmp back to it no object
// with a destructor may come into existence, so the function holding the setjmp sees only this.
struct PngJob {
    AtomicFile* file;
    int32_t width;
    int32_t height;
    png_text* texts;
    int textCount;
    const PngRowFiller* fillRow;
    uint16_t* samples;
    png_byte* row;
    char error[256];
};

// libpng's error handler must not return: it jumps back to the setjmp in writeWithLibpng.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void writeToFile(png_structp png, png_bytep data, size_t size) {
    auto* file = static_cast<AtomicFile*>(png_get_io_ptr(png));
    file->write(data, size);
    if (!file->ok()) png_error(png, "the file could not be written");
}

void flushFile(png_structp) {}

// False (with job->error set) when libpng gave up.
bool writeWithLibpng(PngJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, onPngError, onPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(job->error, sizeof job->error, "could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job->file, writeToFile, flushFile);
    png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 16, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->textCount > 0) png_set_text(png, info, job->texts, job->textCount);
    png_write_info(png, info);
    for (int32_t y = 0; y < job->height; ++y) {
        (*job->fillRow)(y, job->samples);
        for (int32_t x = 0; x < job->width; ++x) { // PNG samples are big-endian
            job->row[2 * x] = png_byte(job->samples[x] >> 8);
            job->row[2 * x + 1] = png_byte(job->samples[x] & 0xff);
        }
        png_write_row(png, job->row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string writeGreyPng16(AtomicFile& file, int32_t width, int32_t height, const std::vector<PngText>& texts,
                           const PngRowFiller& fillRow) {
    std::vector<uint16_t> samples(static_cast<size_t>(width));
    std::vector<png_byte> row(static_cast<size_t>(width) * 2);
    std::vector<png_text> pngTexts(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        pngTexts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        pngTexts[i].key = const_cast<char*>(texts[i].key.c_str());
        pngTexts[i].text = const_cast<char*>(texts[i].text.c_str());
        pngTexts[i].text_length = texts[i].text.size();
    }
    PngJob job{&file,          width,      height, pngTexts.data(), int(pngTexts.size()), &fillRow,
               samples.data(), row.data(), {}};
    if (writeWithLibpng(&job)) return {};
    return std::string("libpng: ") + job.error;
}
