#include "ui/PlanetView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <variant>

#include <glm/geometric.hpp>

#include "gpu/ShaderProgram.h"
#include "planet/CubeSphere.h"
#include "planet/SettingsTable.h"
#include "ui/PlanetControls.h"

namespace {

// While finishing, the droplets' share of a frame: the picture still changes a few times a second and
// the window answers, with a fast GPU nearly all the time goes to the droplets.
constexpr double kFinishingSeconds = 0.25;

float largestLength(const std::vector<Vertex>& vertices) {
    float largest = 0.0f;
    for (const Vertex& v : vertices) largest = std::max(largest, glm::length(v.position));
    return largest;
}

// Seconds as the window prints them: three decimals.
std::string secondsText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// The terrain can no longer be trusted, and the window has nothing else to show.
[[noreturn]] void endOnDropletFault(DropletFault fault) {
    if (fault == DropletFault::BrokenHeights) std::cout << "Error in calculating heights!" << std::flush;
    std::exit(EXIT_FAILURE);
}

} // namespace

PlanetView::PlanetView(ComputePath path, const PlanetSettings& settings) : model(path, settings) {}

void PlanetView::erodeBatch(double seconds) {
    // Once the budget is spent a batch costs nothing: no normals, no upload.
    std::vector<VertexRange> changed;
    if (!model.erodeArraysFor(seconds, changed)) return;
    if (fastPath())
        mesh.updateVertexRanges(model.vertices.data(), changed);
    else
        mesh.updateVertexBuffer(model.vertices.data());
    mesh.updateModelMatrix();
}

// On the fast path the index array lives on the GPU alone once it is there (it depends on the detail
// alone, and exports rebuild it), which keeps a regeneration at detail 1000 under a gigabyte with a
// software driver. The GPU buffers of an unchanged detail are refilled where they are.
void PlanetView::uploadMesh() {
    std::vector<Vertex>& vertices = model.vertices;
    if (fastPath() && mesh.vao && mesh.vertexCount == vertices.size() &&
        int64_t(mesh.indexCount) == totalIndexCount(model.settings.meshDetail)) {
        const VertexRange all{0, int32_t(vertices.size())};
        mesh.updateVertexRanges(vertices.data(), {&all, 1});
        std::vector<uint32_t>().swap(model.indices);
        return;
    }
    mesh.deleteBuffers();
    if (fastPath())
        mesh.uploadReleasingIndices(vertices.data(), uint32_t(vertices.size()), model.indices);
    else
        mesh.upload(vertices.data(), uint32_t(vertices.size()), model.indices.data(),
                    uint32_t(model.indices.size()));
}

void PlanetView::rebuildAndUpload() {
    const auto start = std::chrono::steady_clock::now();
    regenerate = false;
    int32_t& detail = model.settings.meshDetail;
    // A detail that has just run out of memory is not tried again while the controls keep asking for
    // it (a slider held at its end, a text field still holding the number): one message, not one a frame.
    if (detail == model.unbuildableDetail && !model.vertices.empty()) {
        detail = detailOfVertexCount(model.vertices.size());
        return;
    }
    if (!model.generateKeepingPreviousOnFailure()) {
        std::cout << "Not enough memory to build the planet at Mesh Detail " << model.unbuildableDetail
                  << "; keeping the previous planet." << std::endl;
        return;
    }
    model.dropletsSimulated = 0;
    uploadMesh();
    mesh.updateModelMatrix();
    const auto end = std::chrono::steady_clock::now();
    const double seconds =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1000000000.0;
    std::cout << "Time Taken: " << secondsText(seconds) << std::endl;
    largestVertexLength = largestLength(model.vertices);
}

void PlanetView::update() {
    // A budget lowered below what has run can only be met from the start.
    restart |= model.dropletsSimulated > model.settings.maxErosionDroplets;
    if (regenerate || restart) finishing = false;
    if (restart && !regenerate && !model.vertices.empty()) {
        if (model.restartErosion())
            uploadMesh();
        else
            regenerate = true;
    }
    if (regenerate) rebuildAndUpload();
    restart = false;
    if (finishing) {
        finishSlice();
    } else {
        finishingFrom.reset();
        if (!erosionPaused) erodeBatch();
    }
    if (model.fault) endOnDropletFault(*model.fault);
}

void PlanetView::finishSlice() {
    const auto now = std::chrono::steady_clock::now();
    if (!finishingFrom) finishingFrom = {now, model.dropletsSimulated};
    erodeBatch(kFinishingSeconds);
    if (model.dropletsSimulated < model.settings.maxErosionDroplets) return;
    finishing = false;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - finishingFrom->start).count();
    std::cout << "Erosion finished: " << (model.dropletsSimulated - finishingFrom->droplets)
              << " droplets in " << secondsText(seconds) << " s" << std::endl;
    finishingFrom.reset();
}

void PlanetView::drawControls() {
    regenerate |= drawPlanetControls(model.settings);
}

void PlanetView::setUniforms(ShaderProgram& shader) const {
    const PlanetSettings& s = model.settings;
    for (const SettingField& field : settingFields()) {
        if (field.effect != SettingEffect::Shader) continue;
        std::visit(Overloaded{
                       [&](int32_t PlanetSettings::*m) { shader.setInt(field.name, s.*m); },
                       [&](float PlanetSettings::*m) { shader.setFloat(field.name, s.*m); },
                       [&](glm::vec3 PlanetSettings::*m) { shader.setVec3(field.name, s.*m); },
                       [&](bool PlanetSettings::*m) { shader.setInt(field.name, s.*m ? 1 : 0); },
                   },
                   field.member);
    }
}
