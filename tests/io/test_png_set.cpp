// Images written side by side are the bytes each would be alone, whatever their height against the
// bands they are compressed in.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/AtomicFile.h"
#include "io/Png16.h"

using namespace iotest;

namespace {

// The cast keeps the low 16 bits, so samples wrap and cover high and low bytes alike. At x 0, y 0
// the images give 23757, 47514 and 71271 - 65536 = 5735, so a row handed to the wrong image shows.
uint16_t sampleOf(int image, int32_t x, int32_t y) {
    return uint16_t((image + 1) * 7919 * (x + 3) + 104729 * y * (image + 2));
}

TEST(GreyPng16Set, GivesTheBytesOfEachImageWrittenAlone) {
    ScratchDir dir;
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{37, 16}, std::pair{64, 41}})
        for (const GreyContent content : {GreyContent::Smooth, GreyContent::Sparse}) {
            // Names the size and content in the message of any failure below, since the assertions
            // themselves do not print them.
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) +
                         (content == GreyContent::Sparse ? ", sparse" : ", smooth"));
            // The texts differ, and the last image has none, so a set that gave one image's text
            // to another would not match the bytes of the image alone.
            std::vector<std::vector<PngText>> texts = {{{"Scale", "1"}}, {{"Scale", "2"}}, {}};
            for (int image = 0; image < 3; ++image) {
                // The reference files, each written through a row callback that fills a single
                // row. An empty string returned means success.
                AtomicFile alone(dir / ("alone" + std::to_string(image) + ".png"));
                ASSERT_EQ(writeGreyPng16(alone, width, height, content, texts[size_t(image)],
                                         [&](int32_t y, uint16_t* row) {
                                             for (int32_t x = 0; x < width; ++x)
                                                 row[x] = sampleOf(image, x, y);
                                         }),
                          "");
                ASSERT_TRUE(alone.finish("").ok);
            }
            AtomicFile a(dir / "set0.png"), b(dir / "set1.png"), c(dir / "set2.png");
            AtomicFile* const files[] = {&a, &b, &c};
            // One call asks for row y of all three images at once; rows[image] is the buffer of
            // that image. The order must match that of files and texts.
            ASSERT_EQ(writeGreyPng16Set(files, width, height, content, texts,
                                        [&](int32_t y, uint16_t* const* rows) {
                                            for (int image = 0; image < 3; ++image)
                                                for (int32_t x = 0; x < width; ++x)
                                                    rows[image][x] = sampleOf(image, x, y);
                                        }),
                      "");
            for (AtomicFile* file : files) ASSERT_TRUE(file->finish("").ok);
            for (int image = 0; image < 3; ++image) {
                const std::string n = std::to_string(image);
                EXPECT_EQ(readFile(dir / ("set" + n + ".png")), readFile(dir / ("alone" + n + ".png")))
                    << image;
                // Equal bytes would also come from two files wrong in the same way, so the last
                // pixel is decoded and held against its source.
                EXPECT_EQ(readPng(dir / ("set" + n + ".png")).at(uint32_t(width - 1), uint32_t(height - 1)),
                          sampleOf(image, width - 1, height - 1));
            }
        }
}

} // namespace
