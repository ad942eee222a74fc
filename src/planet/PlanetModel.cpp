#include "planet/PlanetModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <utility>

#include "noise/NoiseGenerator.h"
#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"
#include "planet/Erosion.h"
#include "planet/Heights.h"
#include "planet/Normals.h"
#include "planet/OutOfMemory.h"
#include "planet/Random.h"
#include "planet/WorkerCount.h"
#include "planet/fast/CubeSphere.h"
#include "planet/fast/Heights.h"
#include "planet/fast/Normals.h"

namespace {

bool fastPath() {
    return computePath() == ComputePath::Fast;
}

// Runs of changed vertices closer than this are taken as one for the normals: a few unchanged vertices
// recomputed in exchange for fewer runs.
constexpr int32_t kNormalsJoinGap = 4;
// The same for the runs handed back for the upload, where each call costs about as much as sending a
// hundred vertices: more of them re-sent in exchange for far fewer calls.
constexpr int32_t kUploadJoinGap = 64;

} // namespace

PlanetModel::PlanetModel() {
    configureNoiseGenerator(noiseGenerator);
}

void PlanetModel::buildVertices() {
    if (fastPath())
        fast::buildVertices(vertices, meshDetail); // buildIndices sizes the indices itself
    else
        ::buildVertices(vertices, indices, meshDetail);
}
void PlanetModel::buildIndices() {
    if (fastPath())
        fast::buildIndices(meshDetail, indices);
    else
        ::buildIndices(vertices, meshDetail, indices);
}
float PlanetModel::continentElevation(const glm::vec3& p) {
    return ::continentElevation(*this, noiseGenerator, p);
}
float PlanetModel::mountainElevation(const glm::vec3& p) {
    return ::mountainElevation(*this, noiseGenerator, p);
}
void PlanetModel::applyHeights() {
    if (fastPath())
        fast::applyHeights(vertices, *this, noiseGenerator);
    else
        ::applyHeights(vertices, *this, noiseGenerator);
}
void PlanetModel::computeNormals() {
    if (fastPath())
        fast::computeNormals(vertices, meshDetail);
    else
        ::computeNormals(vertices, indices, meshDetail);
}

void PlanetModel::buildErosionBrush() {
    if (fastPath()) {
        // The brush depends on the detail and the radius alone.
        if (compactBrush.n != meshDetail || compactBrush.radius != erosionRadius)
            compactBrush = fast::buildErosionBrush(meshDetail, erosionRadius);
        BrushIndices().swap(brushIndices);
        BrushWeights().swap(brushWeights);
        fast::resetMovedVertices(movedVertices, vertices.size());
    } else {
        ::buildErosionBrush(vertices, meshDetail, erosionRadius, brushIndices, brushWeights);
        brushRadius = erosionRadius;
        compactBrush = fast::CompactBrush();
        movedVertices = fast::MovedVertices();
    }
}

// A planet generated on one path and eroded on the other gets the brush the eroding path reads.
void PlanetModel::ensureBrushForPath() {
    if (fastPath()) {
        if (compactBrush.n != meshDetail || compactBrush.radius != erosionRadius)
            compactBrush = fast::buildErosionBrush(meshDetail, erosionRadius);
        if (movedVertices.affected.size() != (vertices.size() + 63) / 64)
            fast::resetMovedVertices(movedVertices, vertices.size());
    } else if (brushIndices.size() != vertices.size() || brushRadius != erosionRadius) {
        ::buildErosionBrush(vertices, meshDetail, erosionRadius, brushIndices, brushWeights);
        brushRadius = erosionRadius;
    }
}

std::vector<fast::BrushEntry> PlanetModel::brushOf(int32_t vertex) const {
    if (!brushIndices.empty()) {
        std::vector<fast::BrushEntry> entries;
        for (size_t k = 0; k < brushIndices[size_t(vertex)].size(); ++k)
            entries.push_back({brushIndices[size_t(vertex)][k], brushWeights[size_t(vertex)][k]});
        return entries;
    }
    return fast::brushEntries(compactBrush, vertex);
}

int32_t PlanetModel::upNeighbour(int32_t i) const {
    return ::upNeighbour(vertices, meshDetail, i);
}
int32_t PlanetModel::downNeighbour(int32_t i) const {
    return ::downNeighbour(vertices, meshDetail, i);
}
int32_t PlanetModel::leftNeighbour(int32_t i) const {
    return ::leftNeighbour(vertices, meshDetail, i);
}
int32_t PlanetModel::rightNeighbour(int32_t i) const {
    return ::rightNeighbour(vertices, meshDetail, i);
}

int32_t detailOfVertexCount(size_t vertexCount) {
    return int32_t(std::lround(std::sqrt(double(vertexCount) / 6.0)));
}

void PlanetModel::generate() {
    buildVertices();
    buildIndices();
    applyHeights();
    computeNormals();
    buildErosionBrush();
    std::vector<glm::vec3>().swap(unerodedPositions); // kept again when the first droplet falls
    startErosion();
}

void PlanetModel::startErosion() {
    erosionRandom = Random15(uint64_t(seed));
    dropletsSimulated = 0;
    erosionMaps = ErosionMaps{};
    if (fastPath()) fast::resetMovedVertices(movedVertices, vertices.size());
}

bool PlanetModel::erosionMapsComplete() const {
    return erosionMaps.flow.size() == vertices.size() && erosionMaps.droplets == dropletsSimulated &&
           unerodedPositions.size() == vertices.size() && !vertices.empty();
}

ErosionMaps* PlanetModel::mapsToRecordInto() {
    if (!recordErosionMaps) return nullptr;
    if (dropletsSimulated == 0 && erosionMaps.flow.size() != vertices.size()) {
        // Without the memory for them the erosion goes on unrecorded; the export says so.
        if (!ranWithinMemory([&] {
                erosionMaps.flow.assign(vertices.size(), 0.0f);
                erosionMaps.deposit.assign(vertices.size(), 0.0f);
            }))
            erosionMaps = ErosionMaps{};
    }
    const bool whole =
        erosionMaps.flow.size() == vertices.size() && erosionMaps.droplets == dropletsSimulated;
    return whole ? &erosionMaps : nullptr;
}

bool PlanetModel::restartErosion() {
    if (vertices.empty()) return true;
    if (unerodedPositions.size() == vertices.size()) {
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i].position = unerodedPositions[i];
        computeNormals();
    } else if (dropletsSimulated > 0) {
        return false; // eroded, and the uneroded positions could not be kept
    }
    ensureBrushForPath();
    startErosion();
    return true;
}

bool PlanetModel::simulateBatch() {
    if (dropletsSimulated >= maxErosionDroplets) return false;
    if (vertices.empty()) return false; // no planet yet: the first regeneration ran out of memory
    ensureBrushForPath();
    // Kept only now, not by generate(): in the window the index array has gone to the GPU by the first
    // batch, so the copy does not add to the peak of a regeneration.
    if (dropletsSimulated == 0 && unerodedPositions.size() != vertices.size()) {
        // Without the memory for it a restart rebuilds the terrain instead (restartErosion).
        if (ranWithinMemory([&] { unerodedPositions.resize(vertices.size()); }))
            for (size_t i = 0; i < vertices.size(); ++i) unerodedPositions[i] = vertices[i].position;
        else
            std::vector<glm::vec3>().swap(unerodedPositions);
    }
    const int32_t count = std::min(dropletsPerBatch, maxErosionDroplets - dropletsSimulated);
    const unsigned threads = workerCount();
    ErosionMaps* maps = mapsToRecordInto();
    if (fastPath() && threads > 1 && fast::prepareParallelDroplets(parallelDroplets, threads))
        fast::simulateDropletsInParallel(vertices, meshDetail, compactBrush, *this, erosionRandom, count,
                                         movedVertices, parallelDroplets, maps);
    else if (fastPath())
        fast::simulateDroplets(vertices, meshDetail, compactBrush, *this, erosionRandom, count, movedVertices,
                               maps);
    else
        simulateDroplets(vertices, meshDetail, brushIndices, brushWeights, *this, erosionRandom, count, maps);
    dropletsSimulated += count;
    if (maps != nullptr) maps->droplets += count;
    return true;
}

bool PlanetModel::erodeArrays(std::vector<VertexRange>& changed) {
    return erodeArraysFor(0.0, changed);
}

bool PlanetModel::erodeArraysFor(double seconds, std::vector<VertexRange>& changed) {
    changed.clear();
    const auto start = std::chrono::steady_clock::now();
    if (!simulateBatch()) return false;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds &&
           simulateBatch()) {
    }
    if (fastPath()) {
        // Only the vertices that share a triangle with a moved one have new normals.
        const std::vector<VertexRange> affected =
            fast::takeAffectedRanges(movedVertices, meshDetail, kNormalsJoinGap);
        fast::recomputeNormals(vertices, meshDetail, affected);
        changed = fast::joinRanges(affected, kUploadJoinGap);
    } else {
        computeNormals();
        changed.push_back({0, int32_t(vertices.size())});
    }
    return true;
}

namespace {

// What a regeneration replaces; kept aside so that a regeneration that runs out of memory can put the
// previous planet back as it was.
struct PlanetArrays {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    BrushIndices brushIndices;
    BrushWeights brushWeights;
    float brushRadius = 0.0f;
    fast::CompactBrush compactBrush;
    fast::MovedVertices movedVertices;
    std::vector<glm::vec3> unerodedPositions;
    ErosionMaps erosionMaps;
};

void swapArrays(PlanetModel& planet, PlanetArrays& arrays) {
    std::swap(planet.vertices, arrays.vertices);
    std::swap(planet.indices, arrays.indices);
    std::swap(planet.brushIndices, arrays.brushIndices);
    std::swap(planet.brushWeights, arrays.brushWeights);
    std::swap(planet.brushRadius, arrays.brushRadius);
    std::swap(planet.compactBrush, arrays.compactBrush);
    std::swap(planet.movedVertices, arrays.movedVertices);
    std::swap(planet.unerodedPositions, arrays.unerodedPositions);
    std::swap(planet.erosionMaps, arrays.erosionMaps);
}

void sayNotEnoughMemory(int32_t detail) {
    std::cout << "Not enough memory to build the planet at Mesh Detail " << detail
              << "; keeping the previous planet." << std::endl;
}

} // namespace

bool PlanetModel::generateKeepingPreviousOnFailure() {
    const size_t vertexCount = size_t(6) * size_t(meshDetail) * size_t(meshDetail);
    unbuildableDetail = 0;
    if (fastPath() && vertices.size() == vertexCount) {
        // The same detail: the vertices and the brush keep their size and the planet is rebuilt where
        // it stands (no second copy). Only the index array (released after the last upload), a small
        // allocation or a worker thread can still fail, half way; the CPU arrays are then dropped, so
        // erosion pauses while the GPU keeps showing the previous planet.
        if (ranWithinMemory([&] { generate(); })) return true;
        PlanetArrays dropped;
        swapArrays(*this, dropped);
        sayNotEnoughMemory(meshDetail);
        return false;
    }

    PlanetArrays previous;
    swapArrays(*this, previous); // set aside: generate() fills empty arrays
    if (ranWithinMemory([&] { generate(); })) return true;
    const int32_t wanted = meshDetail;
    swapArrays(*this, previous); // the half-built arrays go when `previous` does
    // Erosion indexes the grid by meshDetail, so it must describe the planet that is kept.
    if (!vertices.empty()) meshDetail = detailOfVertexCount(vertices.size());
    unbuildableDetail = wanted;
    sayNotEnoughMemory(wanted);
    return false;
}
