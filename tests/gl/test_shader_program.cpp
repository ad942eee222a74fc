/*
 * Builds shader programs from good, broken and absent source files and checks both the messages
 * printed and the program that results. Small sources are written to a temporary directory for the
 * failure cases, while the shipped shaders are loaded by relative path, so the tests must run from
 * the directory that contains Resources. Uniform values are read back from the driver by program
 * name, which works with no program current. That matters because the setters are required to
 * leave none current.
 */
#include <filesystem>
#include <fstream>

#include <glm/gtc/type_ptr.hpp>

#include "GlContext.h"
#include "gpu/ShaderProgram.h"
#include "support/OutputCapture.h"
#include "ui/PlanetView.h"

namespace {

class ShaderProgramGl : public GlTest {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    // Within one process the tests reuse the path, and each one creates the directory before it
    // runs and removes it afterwards.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("geodrome-gl-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const char* name, const char* text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller hands the path to a ShaderProgram.
        std::ofstream((dir / name).string()) << text;
        return (dir / name).string();
    }
};

constexpr const char* kVertex =
    "#version 440 core\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n";
constexpr const char* kFragment = "#version 440 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

TEST_F(ShaderProgramGl, GoodFilesBuildSilently) {
    OutputCapture capture;
    // The strings returned by write live until the end of this full expression, so their c_str
    // pointers are valid for the constructor only and must not be kept.
    ShaderProgram program(write("v.glsl", kVertex).c_str(), write("f.glsl", kFragment).c_str());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.id, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(currentProgram(), 0);
}

TEST_F(ShaderProgramGl, CompileFailureNamesTheFileThenLinkFailureAndGoesOn) {
    OutputCapture capture;
    const std::string bad = write("bad.glsl", "#version 440 core\nvoid main() { this is not glsl }\n");
    ShaderProgram program(bad.c_str(), write("f.glsl", kFragment).c_str());
    const std::string out = capture.text();
    const std::string compile = "Failed to compile shader: " + bad + "\nError:\n";
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // compile message to be the first thing printed.
    ASSERT_EQ(out.rfind(compile, 0), 0u) << out;
    // A link message is expected as well: a failed compile does not stop the constructor, and
    // linking with the broken shader then fails in turn.
    const size_t link = out.find("\nFailed to link shader program!\nError:\n");
    EXPECT_NE(link, std::string::npos) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_NE(program.id, 0u) << "the id is kept even when linking failed";
}

TEST_F(ShaderProgramGl, MissingFileReportsOpenFailureFirstAndStillMakesAProgram) {
    OutputCapture capture;
    // The directory exists but this file is never written, so only opening it can fail.
    const std::string missing = (dir / "nowhere.glsl").string();
    ShaderProgram program(missing.c_str(), write("f.glsl", kFragment).c_str());
    const std::string out = capture.text();
    EXPECT_EQ(out.rfind("ERROR: Failed to open shader file: " + missing + "\n", 0), 0u) << out;
    EXPECT_NE(out.find("Failed to link shader program!\nError:\n"), std::string::npos) << out;
    program.setFloat("anything", 1.0f); // a failed program's setters are silent no-ops
    EXPECT_EQ(currentProgram(), 0);
}

TEST_F(ShaderProgramGl, EverySetterLeavesNoProgramCurrentAndSetsByName) {
    ShaderProgram program("Resources/Shaders/vertex.glsl", "Resources/Shaders/fragment.glsl");
    // Making the program current first shows that the setter really clears the binding, rather
    // than leaving alone a binding that was already 0.
    glUseProgram(program.id);
    program.setFloat("planetRadius", 2.5f);
    EXPECT_EQ(currentProgram(), 0);
    glUseProgram(program.id);
    program.setInt("erosionTest", 0);
    EXPECT_EQ(currentProgram(), 0);
    // Here no program is current beforehand, so the setter has to reach its program by itself; the
    // values read back below show that it did.
    program.setVec3("lightPos0", {20, 20, 10});
    EXPECT_EQ(currentProgram(), 0);
    glm::mat4 m(1.0f);
    // glm indexes the column first, so this is column 3, row 0, the x translation. In the flat
    // array it is element 3 * 4 + 0 = 12; a transposed upload would put it at 3.
    m[3][0] = 7.0f;
    program.setMat4("modelMatrix", m);
    EXPECT_EQ(currentProgram(), 0);
    program.setFloat("notAUniform", 1.0f); // ignored silently
    EXPECT_EQ(currentProgram(), 0);

    float radius = 0, light[3] = {}, model[16] = {};
    glGetUniformfv(program.id, glGetUniformLocation(program.id, "planetRadius"), &radius);
    glGetUniformfv(program.id, glGetUniformLocation(program.id, "lightPos0"), light);
    glGetUniformfv(program.id, glGetUniformLocation(program.id, "modelMatrix"), model);
    EXPECT_EQ(radius, 2.5f);
    EXPECT_EQ(light[0], 20.0f);
    EXPECT_EQ(light[2], 10.0f);
    EXPECT_EQ(model[12], 7.0f) << "column-major, not transposed";
}

TEST_F(ShaderProgramGl, ShippedProgramsLinkAndDeclareTheirUniforms) {
    OutputCapture capture;
    ShaderProgram planet("Resources/Shaders/vertex.glsl", "Resources/Shaders/fragment.glsl");
    ShaderProgram composite("Resources/Shaders/FinalVertex.glsl", "Resources/Shaders/StarfieldFragment.glsl");
    EXPECT_EQ(capture.text(), "");
    // GL also returns -1 for a uniform that is declared but has no effect on the output, so each
    // name must be in real use in the linked program, not merely present in the source.
    for (const char* name :
         {"modelMatrix",     "viewMatrix",       "projectionMatrix", "cameraPos",         "lightPos0",
          "planetPos",       "material.ambient", "material.diffuse", "material.specular", "planetRadius",
          "maxFlatHeight",   "shoreHeight",      "shoreBlend",       "steepThreshold",    "steepBlend",
          "oceanBlend",      "grassCol",         "shoreCol",         "steepCol",          "deepOceanCol",
          "shallowOceanCol", "erosionTest"})
        EXPECT_NE(glGetUniformLocation(planet.id, name), -1) << name;
    for (const char* name : {"colourTexture", "depthTexture"})
        EXPECT_NE(glGetUniformLocation(composite.id, name), -1) << name;
}

TEST_F(ShaderProgramGl, ColouringReachesTheShaderAsStoredFloats) {
    ShaderProgram shader("Resources/Shaders/vertex.glsl", "Resources/Shaders/fragment.glsl");
    OutputCapture capture;
    PlanetView planet(ComputePath::Fast);
    planet.model.settings.grassCol = {1.0f, 1.0f, 1.0f};
    planet.model.settings.planetRadius = 3.0f;
    // No update() comes before this: the uniforms are taken from the settings alone, without a
    // built planet.
    planet.setUniforms(shader);
    EXPECT_EQ(currentProgram(), 0);

    auto uniform = [&](const char* name, int count) {
        // glGetUniformfv writes as many floats as the uniform's type has, whatever count says.
        // Three fit here, so the helper suits scalars and vectors up to vec3, but not a matrix.
        float v[3] = {};
        glGetUniformfv(shader.id, glGetUniformLocation(shader.id, name), v);
        return std::vector<float>(v, v + count);
    };
    EXPECT_EQ(uniform("grassCol", 3), (std::vector<float>{1.0f, 1.0f, 1.0f})) << "never 255";
    // The test does not set this colour, so it is the default of the settings. Exact equality
    // holds only if each channel is the float nearest to n / 255, for example 5 / 255, or about
    // 0.0196.
    EXPECT_EQ(uniform("shallowOceanCol", 3), (std::vector<float>{5 / 255.0f, 98 / 255.0f, 237 / 255.0f}));
    EXPECT_EQ(uniform("planetRadius", 1), (std::vector<float>{3.0f}));
    EXPECT_EQ(uniform("steepBlend", 1), (std::vector<float>{0.15f}));
    EXPECT_EQ(uniform("oceanBlend", 1), (std::vector<float>{0.0f}));
    // Starts at -1, so a query that writes nothing cannot pass for the expected 0.
    GLint erosionTest = -1;
    glGetUniformiv(shader.id, glGetUniformLocation(shader.id, "erosionTest"), &erosionTest);
    EXPECT_EQ(erosionTest, 0);
}

} // namespace
