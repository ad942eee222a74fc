#include "io/Png16.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <span>

#include <zlib.h>

#include "io/AtomicFile.h"
#include "planet/ParallelFor.h"

namespace {

constexpr int32_t kBandRows = 16;      // rows compressed as one piece; fixed, so the bytes never vary
constexpr int kDeflateLevel = 3;       // several times faster than zlib's default, files barely larger
constexpr size_t kIdatBytes = 1 << 20; // the compressed stream is cut into chunks of this size
constexpr uint8_t kFilterSub = 1, kFilterUp = 2;

void putU32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

// What follows writes to `Out`: an AtomicFile, or a MemoryPng (below), each with write() and ok().

// One PNG chunk: length, type, data, and the CRC of type and data.
template <class Out> void writeChunk(Out& file, const char* type, const uint8_t* data, size_t size) {
    std::string head;
    putU32(head, uint32_t(size));
    head.append(type, 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, data, uInt(size));
    file.write(head);
    if (size > 0) file.write(data, size);
    std::string tail;
    putU32(tail, uint32_t(crc));
    file.write(tail);
}

template <class Out> void writeChunk(Out& file, const char* type, const std::string& data) {
    writeChunk(file, type, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// The image data stream (zlib header, the bands' deflate data, Adler-32), cut into IDAT chunks.
template <class Out> class IdatWriter {
public:
    explicit IdatWriter(Out& file) : mFile(file) { mPending.reserve(kIdatBytes); }
    void write(const uint8_t* data, size_t size) {
        while (size > 0) {
            const size_t take = std::min(size, kIdatBytes - mPending.size());
            mPending.insert(mPending.end(), data, data + take);
            data += take;
            size -= take;
            if (mPending.size() == kIdatBytes) flush();
        }
    }
    void flush() {
        if (mPending.empty()) return;
        writeChunk(mFile, "IDAT", mPending.data(), mPending.size());
        mPending.clear();
    }

private:
    Out& mFile;
    std::vector<uint8_t> mPending;
};

// How a row's pixels are stored (the IHDR's bit depth and colour type, and the bytes a pixel takes) and
// compressed.
struct PixelFormat {
    uint8_t bitDepth;
    uint8_t colourType;
    size_t bytesPerPixel;
    int deflateStrategy = Z_DEFAULT_STRATEGY;
    int deflateLevel = kDeflateLevel;
};
constexpr PixelFormat kGrey16{16, 0, 2};
constexpr PixelFormat kGrey16Sparse{16, 0, 2, Z_RLE};
// Colours: a level below the default's saves an eighth of a map's time for files 6 % larger.
constexpr PixelFormat kRgb8{8, 2, 3, Z_DEFAULT_STRATEGY, 2};
// Data such as normals varies smoothly but hardly repeats: string matching finds little in it and costs a
// fifth of the time; Huffman coding alone gives files as small.
constexpr PixelFormat kRgb8Data{8, 2, 3, Z_HUFFMAN_ONLY};

const PixelFormat& formatOf(GreyContent content) {
    return content == GreyContent::Sparse ? kGrey16Sparse : kGrey16;
}

// Puts the bytes of row `y` of each image as its file stores them (samples big-endian) at `bytes[k]`.
using ScanlineFiller = std::function<void(int32_t y, uint8_t* const* bytes)>;

// Why a band could not be made: memory ran out (deflate's Z_MEM_ERROR, or a buffer), or deflate failed
// otherwise.
enum class BandFailure { None, Memory, Compression };

const char* problemOf(BandFailure failure) {
    return failure == BandFailure::Memory ? "not enough memory to compress the image"
                                          : "could not compress the image";
}

BandFailure failureOf(int zlibStatus) {
    return zlibStatus == Z_MEM_ERROR ? BandFailure::Memory : BandFailure::Compression;
}

struct Band {
    std::vector<uint8_t> raw;    // the band's filtered scanlines
    std::vector<uint8_t> packed; // raw, deflated
    uLong adler = 1;
    BandFailure failed = BandFailure::None;
};

// Filters a band's row `r` from its bytes and the row before: Sub for the band's first row (so a band
// needs no row of the band before it), Up for the others.
void filterRow(Band& band, size_t lineBytes, size_t step, int32_t r, const uint8_t* current,
               const uint8_t* previous) {
    uint8_t* line = band.raw.data() + (1 + lineBytes) * size_t(r);
    if (r == 0) {
        line[0] = kFilterSub;
        for (size_t i = 0; i < lineBytes; ++i)
            line[1 + i] = uint8_t(current[i] - (i >= step ? current[i - step] : 0));
    } else {
        line[0] = kFilterUp;
        for (size_t i = 0; i < lineBytes; ++i) line[1 + i] = uint8_t(current[i] - previous[i]);
    }
}

// Fills the rows of one band of each image (`bands[k]` of image k) and filters them.
void fillBands(std::span<Band> bands, int32_t width, const PixelFormat& format, int32_t firstRow,
               int32_t rows, const ScanlineFiller& fillScanline) {
    const size_t lineBytes = format.bytesPerPixel * size_t(width);
    const size_t images = bands.size();
    for (Band& band : bands) band.raw.assign((1 + lineBytes) * size_t(rows), 0);
    std::vector<uint8_t> previous(images * lineBytes), current(images * lineBytes);
    std::vector<uint8_t*> lines(images);
    for (int32_t r = 0; r < rows; ++r) {
        for (size_t k = 0; k < images; ++k) lines[k] = current.data() + k * lineBytes;
        fillScanline(firstRow + r, lines.data());
        for (size_t k = 0; k < images; ++k)
            filterRow(bands[k], lineBytes, format.bytesPerPixel, r, current.data() + k * lineBytes,
                      previous.data() + k * lineBytes);
        std::swap(previous, current);
    }
}

// Raw deflate of the band, ended with a full flush (byte-aligned, not final) or, for the last band, the
// final block: the bands' outputs joined are one valid deflate stream.
void packBand(Band& band, const PixelFormat& format, bool last) {
    z_stream stream{};
    if (const int status =
            deflateInit2(&stream, format.deflateLevel, Z_DEFLATED, -15, 8, format.deflateStrategy);
        status != Z_OK) {
        band.failed = failureOf(status);
        return;
    }
    try {
        band.packed.resize(deflateBound(&stream, uLong(band.raw.size())) + 16);
    } catch (const std::bad_alloc&) {
        deflateEnd(&stream);
        band.failed = BandFailure::Memory;
        return;
    }
    stream.next_in = band.raw.data();
    stream.avail_in = uInt(band.raw.size());
    stream.next_out = band.packed.data();
    stream.avail_out = uInt(band.packed.size());
    const int status = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    const bool done = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0;
    band.failed = done ? BandFailure::None : failureOf(status);
    band.packed.erase(band.packed.end() - stream.avail_out, band.packed.end()); // what deflate left unused
    deflateEnd(&stream);
    band.adler = adler32(1L, band.raw.data(), uInt(band.raw.size()));
}

// The IHDR chunk's data.
std::string ihdrData(int32_t width, int32_t height, const PixelFormat& format) {
    std::string ihdr;
    putU32(ihdr, uint32_t(width));
    putU32(ihdr, uint32_t(height));
    ihdr += char(format.bitDepth);
    ihdr += char(format.colourType);
    ihdr += char(0); // deflate
    ihdr += char(0); // adaptive filtering, one filter type a row
    ihdr += char(0); // no interlace
    return ihdr;
}

// Writes the images, all of one size and format, each to its file, a band of each at a time.
template <class Out>
std::string writePngs(std::span<Out* const> files, int32_t width, int32_t height, const PixelFormat& format,
                      bool srgb, std::span<const std::vector<PngText>> texts,
                      const ScanlineFiller& fillScanline, const PngProgress& progress) {
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    const size_t images = files.size();
    std::vector<IdatWriter<Out>> idats;
    idats.reserve(images);
    for (size_t k = 0; k < images; ++k) {
        Out& file = *files[k];
        file.write(kSignature, sizeof kSignature);
        writeChunk(file, "IHDR", ihdrData(width, height, format));
        if (srgb) writeChunk(file, "sRGB", std::string(1, char(0))); // perceptual rendering intent
        for (const PngText& text : texts[k]) writeChunk(file, "tEXt", text.key + '\0' + text.text);
        const uint8_t zlibHeader[2] = {0x78, 0x5e}; // deflate, 32 KiB window, a fast level (check bits fit)
        idats.emplace_back(file).write(zlibHeader, 2);
    }
    const auto allOk = [&] {
        return std::all_of(files.begin(), files.end(), [](const Out* f) { return f->ok(); });
    };
    const int32_t bandCount = (height + kBandRows - 1) / kBandRows;
    // A few bands a core at a time: the memory held stays a few rows per band whatever the image.
    const int32_t groupSize = int32_t(2 * workerCount());
    std::vector<Band> bands(size_t(groupSize) * images); // band b of image k at b * images + k
    std::vector<uLong> adler(images, 1);
    for (int32_t first = 0; first < bandCount && allOk(); first += groupSize) {
        const int32_t count = std::min(groupSize, bandCount - first);
        parallelFor(size_t(count), 1, [&](size_t begin, size_t end) {
            for (size_t b = begin; b < end; ++b) {
                const int32_t band = first + int32_t(b);
                const int32_t firstRow = band * kBandRows;
                const std::span<Band> ofBand(bands.data() + b * images, images);
                // On a worker thread an exception would end the program: memory running out is a failure
                // of the band, reported as such.
                try {
                    fillBands(ofBand, width, format, firstRow, std::min(kBandRows, height - firstRow),
                              fillScanline);
                    for (Band& one : ofBand) packBand(one, format, band == bandCount - 1);
                } catch (const std::bad_alloc&) {
                    ofBand.front().failed = BandFailure::Memory;
                }
            }
        });
        for (size_t b = 0; b < size_t(count); ++b)
            for (size_t k = 0; k < images; ++k) {
                const Band& one = bands[b * images + k];
                if (one.failed != BandFailure::None) return problemOf(one.failed);
                idats[k].write(one.packed.data(), one.packed.size());
                adler[k] = adler32_combine(adler[k], one.adler, z_off_t(one.raw.size()));
            }
        if (progress) progress(std::min(height, (first + count) * kBandRows), height);
    }
    for (size_t k = 0; k < images; ++k) {
        std::array<uint8_t, 4> trailer{};
        for (int i = 0; i < 4; ++i) trailer[size_t(i)] = uint8_t((adler[k] >> (24 - 8 * i)) & 0xff);
        idats[k].write(trailer.data(), trailer.size());
        idats[k].flush();
        writeChunk(*files[k], "IEND", nullptr, 0);
    }
    return allOk() ? std::string() : "the file could not be written";
}

template <class Out>
std::string writePng(Out& file, int32_t width, int32_t height, const PixelFormat& format, bool srgb,
                     const std::vector<PngText>& texts, const std::function<void(int32_t, uint8_t*)>& fill,
                     const PngProgress& progress) {
    Out* const files[1] = {&file};
    return writePngs(
        std::span<Out* const>(files), width, height, format, srgb, std::span(&texts, 1),
        [&](int32_t y, uint8_t* const* bytes) { fill(y, bytes[0]); }, progress);
}

// A PNG's bytes in memory.
struct MemoryPng {
    std::string& bytes;
    void write(const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); }
    void write(const std::string& text) { bytes += text; }
    bool ok() const { return true; }
};

// Big-endian samples from native ones.
void putBigEndian(const uint16_t* samples, size_t count, uint8_t* bytes) {
    for (size_t x = 0; x < count; ++x) {
        bytes[2 * x] = uint8_t(samples[x] >> 8);
        bytes[2 * x + 1] = uint8_t(samples[x] & 0xff);
    }
}

} // namespace

std::string writeGreyPng16(AtomicFile& file, int32_t width, int32_t height, GreyContent content,
                           const std::vector<PngText>& texts, const PngRowFiller& fillRow,
                           const PngProgress& progress) {
    AtomicFile* const files[1] = {&file};
    return writeGreyPng16Set(
        files, width, height, content, std::span(&texts, 1),
        [&](int32_t y, uint16_t* const* samples) { fillRow(y, samples[0]); }, progress);
}

std::string writeGreyPng16Set(std::span<AtomicFile* const> files, int32_t width, int32_t height,
                              GreyContent content, std::span<const std::vector<PngText>> texts,
                              const PngRowsFiller& fillRows, const PngProgress& progress) {
    const size_t images = files.size();
    const auto bigEndian = [&](int32_t y, uint8_t* const* bytes) {
        // A row's own, not a thread_local: a kept pool thread (SharedPool.h) may first reach it when memory
        // is short, and glibc ends the program when it cannot note a thread_local's destructor.
        std::vector<uint16_t> samples(images * size_t(width));
        std::vector<uint16_t*> rows(images);
        for (size_t k = 0; k < images; ++k) rows[k] = samples.data() + k * size_t(width);
        fillRows(y, rows.data());
        for (size_t k = 0; k < images; ++k) putBigEndian(rows[k], size_t(width), bytes[k]);
    };
    return writePngs(files, width, height, formatOf(content), false, texts, bigEndian, progress);
}

std::string writeRgbPng8(AtomicFile& file, int32_t width, int32_t height, RgbMeaning meaning,
                         const std::vector<PngText>& texts, const PngRgbRowFiller& fillRow,
                         const PngProgress& progress) {
    const bool colour = meaning == RgbMeaning::SrgbColour;
    return writePng(file, width, height, colour ? kRgb8 : kRgb8Data, colour, texts, fillRow, progress);
}

std::string writeRgbPng8(std::string& png, int32_t width, int32_t height, RgbMeaning meaning,
                         const std::vector<PngText>& texts, const PngRgbRowFiller& fillRow,
                         const PngProgress& progress) {
    const bool colour = meaning == RgbMeaning::SrgbColour;
    png.clear();
    MemoryPng out{png};
    return writePng(out, width, height, colour ? kRgb8 : kRgb8Data, colour, texts, fillRow, progress);
}
