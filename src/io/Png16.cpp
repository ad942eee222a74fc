#include "io/Png16.h"

#include <algorithm>
#include <array>
#include <functional>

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

// One PNG chunk: length, type, data, and the CRC of type and data.
void writeChunk(AtomicFile& file, const char* type, const uint8_t* data, size_t size) {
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

void writeChunk(AtomicFile& file, const char* type, const std::string& data) {
    writeChunk(file, type, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// The image data stream (zlib header, the bands' deflate data, Adler-32), cut into IDAT chunks.
class IdatWriter {
public:
    explicit IdatWriter(AtomicFile& file) : mFile(file) { mPending.reserve(kIdatBytes); }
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
    AtomicFile& mFile;
    std::vector<uint8_t> mPending;
};

// How a row's pixels are stored (the IHDR's bit depth and colour type, and the bytes a pixel takes) and
// compressed.
struct PixelFormat {
    uint8_t bitDepth;
    uint8_t colourType;
    size_t bytesPerPixel;
    int deflateStrategy = Z_DEFAULT_STRATEGY;
};
constexpr PixelFormat kGrey16{16, 0, 2};
constexpr PixelFormat kRgb8{8, 2, 3};
// Data such as normals varies smoothly but hardly repeats: string matching finds little in it and costs a
// fifth of the time; Huffman coding alone gives files as small.
constexpr PixelFormat kRgb8Data{8, 2, 3, Z_HUFFMAN_ONLY};

// Puts the bytes of row `y` as the file stores them (samples big-endian) at `bytes`.
using ScanlineFiller = std::function<void(int32_t y, uint8_t* bytes)>;

struct Band {
    std::vector<uint8_t> raw;    // the band's filtered scanlines
    std::vector<uint8_t> packed; // raw, deflated
    uLong adler = 1;
    bool failed = false;
};

// Fills the band's rows and filters them: Sub for its first row (so a band needs no row of the band
// before it), Up for the others.
void fillBand(Band& band, int32_t width, const PixelFormat& format, int32_t firstRow, int32_t rows,
              const ScanlineFiller& fillScanline) {
    const size_t lineBytes = format.bytesPerPixel * size_t(width);
    const size_t stride = 1 + lineBytes;
    band.raw.assign(stride * size_t(rows), 0);
    std::vector<uint8_t> previous(lineBytes), current(lineBytes);
    for (int32_t r = 0; r < rows; ++r) {
        fillScanline(firstRow + r, current.data());
        uint8_t* line = band.raw.data() + stride * size_t(r);
        if (r == 0) {
            line[0] = kFilterSub;
            const size_t step = format.bytesPerPixel;
            for (size_t i = 0; i < lineBytes; ++i)
                line[1 + i] = uint8_t(current[i] - (i >= step ? current[i - step] : 0));
        } else {
            line[0] = kFilterUp;
            for (size_t i = 0; i < lineBytes; ++i) line[1 + i] = uint8_t(current[i] - previous[i]);
        }
        std::swap(previous, current);
    }
}

// Raw deflate of the band, ended with a full flush (byte-aligned, not final) or, for the last band, the
// final block: the bands' outputs joined are one valid deflate stream.
void packBand(Band& band, int strategy, bool last) {
    z_stream stream{};
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
        band.failed = true;
        return;
    }
    band.packed.resize(deflateBound(&stream, uLong(band.raw.size())) + 16);
    stream.next_in = band.raw.data();
    stream.avail_in = uInt(band.raw.size());
    stream.next_out = band.packed.data();
    stream.avail_out = uInt(band.packed.size());
    const int status = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    band.failed = last ? status != Z_STREAM_END : status != Z_OK || stream.avail_in != 0;
    band.packed.resize(band.packed.size() - stream.avail_out);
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

std::string writePng(AtomicFile& file, int32_t width, int32_t height, const PixelFormat& format, bool srgb,
                     const std::vector<PngText>& texts, const ScanlineFiller& fillScanline,
                     const PngProgress& progress) {
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    file.write(kSignature, sizeof kSignature);
    writeChunk(file, "IHDR", ihdrData(width, height, format));
    if (srgb) writeChunk(file, "sRGB", std::string(1, char(0))); // perceptual rendering intent
    for (const PngText& text : texts) writeChunk(file, "tEXt", text.key + '\0' + text.text);

    IdatWriter idat(file);
    const uint8_t zlibHeader[2] = {0x78, 0x5e}; // deflate, 32 KiB window, a fast level (check bits fit)
    idat.write(zlibHeader, 2);
    const int32_t bandCount = (height + kBandRows - 1) / kBandRows;
    // A few bands a core at a time: the memory held stays a few rows per band whatever the image.
    const int32_t groupSize = int32_t(2 * workerCount());
    std::vector<Band> bands(static_cast<size_t>(groupSize));
    uLong adler = 1;
    for (int32_t first = 0; first < bandCount && file.ok(); first += groupSize) {
        const int32_t count = std::min(groupSize, bandCount - first);
        parallelFor(size_t(count), 1, [&](size_t begin, size_t end) {
            for (size_t b = begin; b < end; ++b) {
                const int32_t band = first + int32_t(b);
                const int32_t firstRow = band * kBandRows;
                fillBand(bands[b], width, format, firstRow, std::min(kBandRows, height - firstRow),
                         fillScanline);
                packBand(bands[b], format.deflateStrategy, band == bandCount - 1);
            }
        });
        for (int32_t b = 0; b < count; ++b) {
            if (bands[size_t(b)].failed) return "could not compress the image";
            idat.write(bands[size_t(b)].packed.data(), bands[size_t(b)].packed.size());
            adler = adler32_combine(adler, bands[size_t(b)].adler, z_off_t(bands[size_t(b)].raw.size()));
        }
        if (progress) progress(std::min(height, (first + count) * kBandRows), height);
    }
    std::array<uint8_t, 4> trailer{};
    for (int i = 0; i < 4; ++i) trailer[size_t(i)] = uint8_t((adler >> (24 - 8 * i)) & 0xff);
    idat.write(trailer.data(), trailer.size());
    idat.flush();
    writeChunk(file, "IEND", nullptr, 0);
    return file.ok() ? std::string() : "the file could not be written";
}

} // namespace

std::string writeGreyPng16(AtomicFile& file, int32_t width, int32_t height, const std::vector<PngText>& texts,
                           const PngRowFiller& fillRow, const PngProgress& progress) {
    const ScanlineFiller bigEndian = [&](int32_t y, uint8_t* bytes) {
        thread_local std::vector<uint16_t> samples; // a row a thread, kept from row to row
        samples.resize(size_t(width));
        fillRow(y, samples.data());
        for (size_t x = 0; x < samples.size(); ++x) {
            bytes[2 * x] = uint8_t(samples[x] >> 8);
            bytes[2 * x + 1] = uint8_t(samples[x] & 0xff);
        }
    };
    return writePng(file, width, height, kGrey16, false, texts, bigEndian, progress);
}

std::string writeRgbPng8(AtomicFile& file, int32_t width, int32_t height, RgbMeaning meaning,
                         const std::vector<PngText>& texts, const PngRgbRowFiller& fillRow,
                         const PngProgress& progress) {
    const bool colour = meaning == RgbMeaning::SrgbColour;
    return writePng(file, width, height, colour ? kRgb8 : kRgb8Data, colour, texts, fillRow, progress);
}
