// The screenshot writer: rows come bottom-up from OpenGL and go top-down into the file, which appears
// only when it is complete.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include "app/Screenshot.h"

namespace {

namespace fs = std::filesystem;

class ScreenshotFile : public ::testing::Test {
protected:
    void SetUp() override {
        // One directory a test and a process: ctest runs the tests of this file in parallel processes, and
        // another checkout may run them at the same time.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        directory = fs::temp_directory_path() /
                    ("geodrome-screenshot-test-" + test + "-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }
    fs::path directory;
};

// A 3 x 2 picture as glReadPixels returns it: the bottom row first.
WindowPixels bottomUpPicture() {
    WindowPixels pixels;
    pixels.width = 3;
    pixels.height = 2;
    pixels.rgb = {10, 11, 12, 20, 21, 22, 30, 31, 32,  // bottom row
                  40, 41, 42, 50, 51, 52, 60, 61, 62}; // top row
    return pixels;
}

TEST_F(ScreenshotFile, WritesAn8BitRgbPngTopRowFirst) {
    const fs::path path = directory / "shot.png";
    const FileResult result = writeScreenshotPng(path.string(), bottomUpPicture(), "screenshot (with GUI)");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "Saved screenshot (with GUI) to " + path.string());

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.format, png_uint_32(PNG_FORMAT_RGB));
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(read,
              std::vector<uint8_t>({40, 41, 42, 50, 51, 52, 60, 61, 62, 10, 11, 12, 20, 21, 22, 30, 31, 32}));
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST_F(ScreenshotFile, FailuresNameThePathAndLeaveNoFile) {
    const fs::path missing = directory / "missing" / "shot.png";
    FileResult result = writeScreenshotPng(missing.string(), bottomUpPicture(), "screenshot");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message.rfind("Could not write " + missing.string() + ": ", 0), 0u) << result.message;

    const fs::path path = directory / "shot.png";
    result = writeScreenshotPng(path.string(), WindowPixels{}, "screenshot"); // a minimised window
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(path.string()), std::string::npos);

    result = writeScreenshotPng("", bottomUpPicture(), "screenshot");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(ScreenshotFile, ReplacesAnEarlierFileWhole) {
    const fs::path path = directory / "shot.png";
    ASSERT_TRUE(writeScreenshotPng(path.string(), bottomUpPicture(), "screenshot").ok);
    const auto firstSize = fs::file_size(path);
    WindowPixels larger;
    larger.width = 64;
    larger.height = 64;
    larger.rgb.assign(64 * 64 * 3, 0);
    for (size_t i = 0; i < larger.rgb.size(); ++i) larger.rgb[i] = uint8_t(i * 7919 % 251);
    ASSERT_TRUE(writeScreenshotPng(path.string(), larger, "screenshot").ok);
    EXPECT_GT(fs::file_size(path), firstSize);
}

} // namespace
