/*
 * Checks how readShaderFile turns a file's bytes into text and what it does when the file can't be
 * opened. The fixture writes small files into its own directory and reads them back while program
 * output is captured, so a test can compare both the text and the message. The last test reads the
 * shaders the program ships.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "gpu/ShaderProgram.h"
#include "support/OutputCapture.h"

namespace {

class ShaderFile : public testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("geodrome-shader-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const char* name, const std::string& bytes) {
        const auto path = dir / name;
        // Binary mode keeps each \n as one byte on every platform. The unnamed stream is destroyed
        // at the end of this statement, so the bytes are flushed and closed before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string readCapturing(const std::string& path, std::string& output) {
        const OutputCapture capture;
        std::string text = readShaderFile(path.c_str());
        output = capture.text();
        return text;
    }
};

TEST_F(ShaderFile, EveryLineEndsInExactlyOneNewline) {
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"a\nb\n", "a\nb\n"},
        {"a\nb", "a\nb\n"}, // a last line without a newline reads as if it had one
        {"", ""},
        {"\n\n", "\n\n"},
        {"#version 440 core\nvoid main() {}", "#version 440 core\nvoid main() {}\n"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(readCapturing(write("shader.glsl", c.bytes), output), c.text) << c.bytes;
        EXPECT_TRUE(output.empty());
    }
}

TEST_F(ShaderFile, MissingFileGivesEmptyTextAndNamesThePath) {
    std::string output;
    const std::string path = (dir / "missing.glsl").string();
    EXPECT_EQ(readCapturing(path, output), "");
    EXPECT_EQ(output, "ERROR: Failed to open shader file: " + path + "\n");
}

TEST(ShippedShaders, AllFourFilesAreReadable) {
    // The paths are relative, so the tests must run from the directory that holds Resources.
    for (const char* path :
         {"Resources/Shaders/vertex.glsl", "Resources/Shaders/fragment.glsl",
          "Resources/Shaders/FinalVertex.glsl", "Resources/Shaders/StarfieldFragment.glsl"})
        EXPECT_NE(readShaderFile(path).find("#version 440"), std::string::npos) << path;
}

} // namespace
