#include "planet/Planet.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <new>
#include <utility>

#include "noise/NoiseGenerator.h"
#include "planet/ComputePath.h"
#include "planet/CubeSphere.h"
#include "planet/Erosion.h"
#include "planet/Heights.h"
#include "planet/HeightsFast.h"
#include "planet/Normals.h"
#include "planet/Random.h"

Planet::Planet() {
    // Every number written to standard output from here on shows three decimals ("Time Taken: 1.234").
    std::cout << std::fixed;
    std::cout.precision(3);
    configureNoiseGenerator(noiseGenerator);
}

void Planet::buildVertices() {
    ::buildVertices(vertices, indices, meshDetail);
}
void Planet::buildIndices() {
    ::buildIndices(vertices, meshDetail, indices);
}
float Planet::continentElevation(const glm::vec3& p) {
    return ::continentElevation(*this, noiseGenerator, p);
}
float Planet::mountainElevation(const glm::vec3& p) {
    return ::mountainElevation(*this, noiseGenerator, p);
}
void Planet::applyHeights() {
    ::applyHeights(vertices, *this, noiseGenerator);
}
void Planet::computeNormals() {
    ::computeNormals(vertices, indices, meshDetail);
}
void Planet::buildErosionBrush() {
    ::buildErosionBrush(vertices, meshDetail, erosionRadius, brushIndices, brushWeights);
}

int32_t Planet::upNeighbour(int32_t i) const {
    return ::upNeighbour(vertices, meshDetail, i);
}
int32_t Planet::downNeighbour(int32_t i) const {
    return ::downNeighbour(vertices, meshDetail, i);
}
int32_t Planet::leftNeighbour(int32_t i) const {
    return ::leftNeighbour(vertices, meshDetail, i);
}
int32_t Planet::rightNeighbour(int32_t i) const {
    return ::rightNeighbour(vertices, meshDetail, i);
}

// The detail N of a grid of 6 * N^2 vertices.
static int32_t detailOf(size_t vertexCount) {
    return int32_t(std::lround(std::sqrt(double(vertexCount) / 6.0)));
}

void Planet::generate() {
    buildVertices();
    buildIndices();
    applyHeights();
    computeNormals();
    buildErosionBrush();
}

bool Planet::simulateBatch() {
    if (dropletsSimulated >= maxErosionDroplets) return false;
    if (vertices.empty()) return false; // no planet yet: the first regeneration ran out of memory
    simulateDroplets(vertices, meshDetail, brushIndices, brushWeights, *this, randomGenerator,
                     dropletsPerBatch);
    dropletsSimulated += dropletsPerBatch;
    return true;
}

void Planet::erodeBatch() {
    // Once the budget is spent a batch costs nothing: no normals, no upload.
    if (!simulateBatch()) return;
    computeNormals();
    updateVertexBuffer(vertices.data());
    updateModelMatrix();
}

namespace {

// What a regeneration replaces; kept aside so that a regeneration that runs out of memory can put the
// previous planet back as it was.
struct PlanetArrays {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    BrushIndices brushIndices;
    BrushWeights brushWeights;
};

void swapArrays(Planet& planet, PlanetArrays& arrays) {
    std::swap(planet.vertices, arrays.vertices);
    std::swap(planet.indices, arrays.indices);
    std::swap(planet.brushIndices, arrays.brushIndices);
    std::swap(planet.brushWeights, arrays.brushWeights);
}

} // namespace

void Planet::update() {
    if (regenerate) {
        const auto start = std::chrono::steady_clock::now();
        regenerate = false;
        if (generateKeepingPreviousOnFailure()) {
            deleteBuffers();
            dropletsSimulated = 0;
            upload(vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size()));
            updateModelMatrix();
            const auto end = std::chrono::steady_clock::now();
            const double seconds =
                double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) /
                1000000000.0;
            std::cout << "Time Taken: " << seconds << std::endl;
        }
    }
    erodeBatch();
}

bool Planet::generateKeepingPreviousOnFailure() {
    PlanetArrays previous;
    swapArrays(*this, previous); // set aside: generate() fills empty arrays
    try {
        generate();
    } catch (const std::bad_alloc&) {
        const int32_t wanted = meshDetail;
        swapArrays(*this, previous); // the half-built arrays go when `previous` does
        // Erosion indexes the grid by meshDetail, so it must describe the planet that is kept.
        if (!vertices.empty()) meshDetail = detailOf(vertices.size());
        std::cout << "Not enough memory to build the planet at Mesh Detail " << wanted
                  << "; keeping the previous planet." << std::endl;
        return false;
    }
    return true;
}
