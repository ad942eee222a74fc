#include "planet/Planet.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include <glm/geometric.hpp>

#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"

namespace {

bool fastPath() {
    return computePath() == ComputePath::Fast;
}

// While finishing, the droplets' share of a frame: the picture still changes a few times a second and
// the window answers, with a fast GPU nearly all the time goes to the droplets.
constexpr double kFinishingSeconds = 0.25;

float largestLength(const std::vector<Vertex>& vertices) {
    float largest = 0.0f;
    for (const Vertex& v : vertices) largest = std::max(largest, glm::length(v.position));
    return largest;
}

} // namespace

Planet::Planet() {
    // Every number written to standard output from here on shows three decimals ("Time Taken: 1.234").
    std::cout << std::fixed;
    std::cout.precision(3);
}

void Planet::erodeBatch(double seconds) {
    // Once the budget is spent a batch costs nothing: no normals, no upload.
    std::vector<VertexRange> changed;
    if (!erodeArraysFor(seconds, changed)) return;
    if (fastPath())
        updateVertexRanges(vertices.data(), changed);
    else
        updateVertexBuffer(vertices.data());
    updateModelMatrix();
}

// On the fast path the index array lives on the GPU alone once it is there (it depends on the detail
// alone, and exports rebuild it), which keeps a regeneration at detail 1000 under a gigabyte with a
// software driver. The GPU buffers of an unchanged detail are refilled where they are.
void Planet::uploadMesh() {
    if (fastPath() && vao && vertexCount == vertices.size() &&
        int64_t(indexCount) == totalIndexCount(meshDetail)) {
        const VertexRange all{0, int32_t(vertices.size())};
        updateVertexRanges(vertices.data(), {&all, 1});
        std::vector<uint32_t>().swap(indices);
        return;
    }
    deleteBuffers();
    if (fastPath())
        uploadReleasingIndices(vertices.data(), uint32_t(vertices.size()), indices);
    else
        upload(vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size()));
}

void Planet::rebuildAndUpload() {
    const auto start = std::chrono::steady_clock::now();
    regenerate = false;
    // A detail that has just run out of memory is not tried again while the controls keep asking for
    // it (a slider held at its end, a text field still holding the number): one message, not one a frame.
    if (meshDetail == unbuildableDetail && !vertices.empty()) {
        meshDetail = detailOfVertexCount(vertices.size());
        return;
    }
    if (!generateKeepingPreviousOnFailure()) return;
    dropletsSimulated = 0;
    uploadMesh();
    updateModelMatrix();
    const auto end = std::chrono::steady_clock::now();
    const double seconds =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1000000000.0;
    std::cout << "Time Taken: " << seconds << std::endl;
    largestVertexLength = largestLength(vertices);
}

void Planet::update() {
    // A budget lowered below what has run can only be met from the start.
    restart |= dropletsSimulated > maxErosionDroplets;
    if (regenerate || restart) finishing = false;
    if (restart && !regenerate && !vertices.empty()) {
        if (restartErosion())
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
}

void Planet::finishSlice() {
    const auto now = std::chrono::steady_clock::now();
    if (!finishingFrom) finishingFrom = {now, dropletsSimulated};
    erodeBatch(kFinishingSeconds);
    if (dropletsSimulated < maxErosionDroplets) return;
    finishing = false;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - finishingFrom->start).count();
    std::cout << "Erosion finished: " << (dropletsSimulated - finishingFrom->droplets) << " droplets in "
              << seconds << " s" << std::endl;
    finishingFrom.reset();
}
