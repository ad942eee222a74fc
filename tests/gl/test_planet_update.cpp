/*
 * Runs PlanetView through whole frames by calling update() and compares three things after each
 * step: the model's vertex array, the buffers on the GPU and the droplet count. Flags and settings
 * changed between frames steer what the next update does: rebuild the terrain, restart erosion,
 * pause, or finish the budget. The captured "Time Taken" lines count terrain builds, so a test can
 * tell a rebuild from a mere erosion restart. A separate model-only run of the same settings
 * serves as the reference for the final planet.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "GlContext.h"
#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"
#include "support/OutputCapture.h"
#include "support/SameBytes.h"
#include "ui/PlanetView.h"

namespace {

class PlanetUpdateGl : public GlTest {};

// Lines "Time Taken: <digits>.<three digits>".
int timingLines(const std::string& text) {
    // A line counts only if the prefix starts at column 0 and the rest is a number with exactly
    // three decimals. For "0.123" the point is at 1 and 5 - 1 - 1 = 3 characters follow it.
    // "1.2.3" passes that length test too, but is dropped because "2.3" is not all digits.
    const std::string prefix = "Time Taken: ";
    auto digits = [](const std::string& s) {
        // The test for empty is needed because all_of is true for an empty range, which would let
        // ".123" through. The unsigned char parameter keeps isdigit defined for bytes above 127.
        return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string number = line.substr(prefix.size());
        const size_t point = number.find('.');
        if (point != std::string::npos && digits(number.substr(0, point)) && number.size() - point - 1 == 3 &&
            digits(number.substr(point + 1)))
            ++count;
    }
    return count;
}

TEST_F(PlanetUpdateGl, FirstUpdateBuildsUploadsAndTimesOnceThenOnlyErodes) {
    OutputCapture capture;
    PlanetView planet(ComputePath::Fast);
    planet.model.settings.meshDetail = 24;
    planet.update();
    EXPECT_EQ(timingLines(capture.text()), 1) << capture.text();
    EXPECT_FALSE(planet.regenerate);
    EXPECT_EQ(planet.mesh.vertexCount, planet.model.vertices.size());
    // The element buffer holds the grid and seam triangles; on the fast path the CPU copy is released.
    std::vector<Vertex> grid;
    std::vector<uint32_t> expected;
    // The same vector goes first through buildVertices and then through buildIndices. The
    // comparison below is element by element, so the order of triangles matters as well as the set
    // of them.
    buildVertices(grid, expected, 24);
    buildIndices(grid, 24, expected);
    // Must stop the test on a mismatch, since the read below is sized by the expected list and
    // could run past a smaller element buffer.
    ASSERT_EQ(planet.mesh.indexCount, expected.size());
    std::vector<uint32_t> elements(expected.size());
    glGetNamedBufferSubData(planet.mesh.ebo, 0, GLsizeiptr(elements.size() * sizeof(uint32_t)),
                            elements.data());
    EXPECT_EQ(elements, expected);
    // Asks the model which path it uses instead of relying on the one passed to the constructor,
    // because the release is expected on the fast path only.
    if (planet.model.path() == ComputePath::Fast) {
        EXPECT_TRUE(planet.model.indices.empty());
    }
    EXPECT_TRUE(glIsBuffer(planet.mesh.vbo));
    EXPECT_EQ(planet.model.dropletsSimulated, planet.model.settings.dropletsPerBatch)
        << "the same frame erodes the new mesh";

    planet.update();
    EXPECT_EQ(timingLines(capture.text()), 1) << "a frame without a change prints nothing";
    EXPECT_EQ(planet.model.dropletsSimulated, 2 * planet.model.settings.dropletsPerBatch);

    // The vertex buffer follows the eroded CPU array.
    std::vector<Vertex> gpu(planet.model.vertices.size());
    glGetNamedBufferSubData(planet.mesh.vbo, 0, GLsizeiptr(gpu.size() * sizeof(Vertex)), gpu.data());
    EXPECT_EQ(std::memcmp(gpu.data(), planet.model.vertices.data(), gpu.size() * sizeof(Vertex)), 0);
}

TEST_F(PlanetUpdateGl, RegenerationRestartsErosionAndKeepsTheKeyboardTransform) {
    OutputCapture capture;
    PlanetView planet(ComputePath::Fast);
    planet.model.settings.meshDetail = 16;
    planet.update();
    planet.update();
    planet.mesh.position = {1.0f, -2.0f, -3.0f};
    planet.mesh.rotation = {30.0f, 720.0f, -45.0f};

    planet.model.settings.meshDetail = 20; // as if "Mesh Detail" and a noise slider changed in one frame
    planet.model.settings.noiseScale = 0.1f;
    planet.regenerate = true;
    planet.update();
    EXPECT_EQ(timingLines(capture.text()), 2);
    // Six cube faces of 20 by 20 vertices make 2400, where the first mesh had 6 * 16 * 16 = 1536,
    // so the size alone shows that the new detail was used.
    EXPECT_EQ(planet.model.vertices.size(), 6u * 20 * 20);
    EXPECT_EQ(planet.mesh.vertexCount, 6u * 20 * 20);
    // One batch, not three: the rebuild sets the count back to zero and the same update then
    // erodes once.
    EXPECT_EQ(planet.model.dropletsSimulated, planet.model.settings.dropletsPerBatch);
    EXPECT_EQ(planet.mesh.position, glm::vec3(1.0f, -2.0f, -3.0f));
    EXPECT_EQ(planet.mesh.rotation, glm::vec3(30.0f, 720.0f, -45.0f));
}

TEST_F(PlanetUpdateGl, SpentBudgetSendsNothing) {
    OutputCapture capture;
    PlanetView planet(ComputePath::Fast);
    planet.model.settings.meshDetail = 8;
    planet.model.settings.maxErosionDroplets = 2000;
    planet.update(); // builds and runs the one batch the budget allows
    const std::vector<Vertex> spent = planet.model.vertices;
    // Overwrite the GPU copy: a batch after the budget must not send the vertex buffer again.
    std::vector<Vertex> zeros(spent.size());
    // Zeros serve as a marker. If the next update sent even one range, that part of the buffer
    // would no longer be zero.
    glNamedBufferSubData(planet.mesh.vbo, 0, GLsizeiptr(zeros.size() * sizeof(Vertex)), zeros.data());
    planet.update();
    std::vector<Vertex> gpu(spent.size());
    glGetNamedBufferSubData(planet.mesh.vbo, 0, GLsizeiptr(gpu.size() * sizeof(Vertex)), gpu.data());
    EXPECT_EQ(std::memcmp(gpu.data(), zeros.data(), gpu.size() * sizeof(Vertex)), 0);
    EXPECT_EQ(std::memcmp(planet.model.vertices.data(), spent.data(), spent.size() * sizeof(Vertex)), 0);
}

// The planet a fresh program makes of these settings, frame by frame to the end of the budget.
std::vector<Vertex> erodedFrameByFrame(const PlanetSettings& settings) {
    // Works on the model alone and never calls update(), so the result does not pass through the
    // mesh or the frame flags.
    PlanetView planet(ComputePath::Fast, settings);
    planet.model.generate();
    std::vector<VertexRange> changed;
    // The batch runs in the loop condition, so the empty body is intended. The loop ends when
    // erodeArrays returns false with the budget spent; the changed ranges are of no use here.
    while (planet.model.erodeArrays(changed)) {
    }
    return planet.model.vertices;
}

// Needs a planet whose mesh has been uploaded at its present size, since it reads as many vertices
// as the model holds.
bool gpuHolds(const PlanetView& planet) {
    std::vector<Vertex> gpu(planet.model.vertices.size());
    glGetNamedBufferSubData(planet.mesh.vbo, 0, GLsizeiptr(gpu.size() * sizeof(Vertex)), gpu.data());
    return sameBytes(gpu, planet.model.vertices);
}

TEST_F(PlanetUpdateGl, PauseRestartAndFinishNowGiveTheFrameByFramePlanet) {
    OutputCapture capture;
    PlanetView planet(ComputePath::Fast);
    planet.model.settings.meshDetail = 20;
    planet.model.settings.maxErosionDroplets = 40000;
    // Copied before the first frame, so the reference planet at the end is made from the same
    // starting settings.
    const PlanetSettings settings = planet.model.settings;
    planet.update();
    planet.update();
    ASSERT_EQ(planet.model.dropletsSimulated, 2 * planet.model.settings.dropletsPerBatch);

    planet.erosionPaused = true;
    const std::vector<Vertex> paused = planet.model.vertices;
    planet.update();
    EXPECT_EQ(planet.model.dropletsSimulated, 2 * planet.model.settings.dropletsPerBatch) << "paused";
    EXPECT_TRUE(sameBytes(planet.model.vertices, paused));

    planet.restart = true; // "Restart erosion" while paused: the uneroded terrain, on screen too
    planet.update();
    // Zero rather than one batch, because the pause still holds in the frame that carries out the
    // restart.
    EXPECT_EQ(planet.model.dropletsSimulated, 0);
    EXPECT_TRUE(gpuHolds(planet));
    EXPECT_EQ(timingLines(capture.text()), 1) << "a restart does not rebuild the terrain";

    planet.erosionPaused = false;
    planet.finishing = true;
    // The limit of 1000 frames turns a finish that never ends into a failed expectation instead of
    // a hang.
    for (int frame = 0; frame < 1000 && planet.finishing; ++frame) planet.update();
    EXPECT_FALSE(planet.finishing) << "finishing ends with the budget";
    EXPECT_EQ(planet.model.dropletsSimulated, planet.model.settings.maxErosionDroplets);
    // Equal bytes mean that neither the pause, the restart nor the way finishing groups its
    // batches changes the rain or its order.
    EXPECT_TRUE(sameBytes(planet.model.vertices, erodedFrameByFrame(settings)));
    EXPECT_TRUE(gpuHolds(planet));
}

TEST_F(PlanetUpdateGl, AnErosionChangeOrALoweredBudgetStartsErosionOver) {
    OutputCapture capture;
    PlanetView planet(ComputePath::Fast);
    planet.model.settings.meshDetail = 20;
    planet.model.settings.maxErosionDroplets = 8000;
    // Five frames reach 8000 droplets if each runs at least 1600; frames after the budget is spent
    // leave the count alone.
    for (int frame = 0; frame < 5; ++frame) planet.update();
    ASSERT_EQ(planet.model.dropletsSimulated, 8000);

    planet.model.settings.maxErosionDroplets = 6000; // below what has run: met from the start
    planet.update();
    // 8000 droplets had run against a new limit of 6000, so the count starts over and shows a
    // single batch after this frame.
    EXPECT_EQ(planet.model.dropletsSimulated, planet.model.settings.dropletsPerBatch);
    for (int frame = 0; frame < 5; ++frame) planet.update();
    EXPECT_TRUE(sameBytes(planet.model.vertices, erodedFrameByFrame(planet.model.settings)));

    planet.model.settings.maxErosionDroplets = 10000; // above: goes on from here
    planet.update();
    // Raising the limit keeps the work done: the count goes on from 6000 instead of dropping back
    // to one batch.
    EXPECT_EQ(planet.model.dropletsSimulated, 6000 + planet.model.settings.dropletsPerBatch);

    planet.model.settings.inertia = 0.4f; // as the Erosion section flags a change
    // The test sets the flag itself along with the new inertia, as the reference planet has this
    // inertia from its first droplet.
    planet.restart = true;
    for (int frame = 0; frame < 10; ++frame) planet.update();
    EXPECT_TRUE(sameBytes(planet.model.vertices, erodedFrameByFrame(planet.model.settings)));
    EXPECT_TRUE(gpuHolds(planet));
    // Still the single line of the first build: neither budget changes nor the erosion restart
    // rebuild the terrain.
    EXPECT_EQ(timingLines(capture.text()), 1);
}

} // namespace
