#include "planet/Planet.h"

#include <chrono>
#include <iostream>

#include "noise/NoiseGenerator.h"
#include "planet/CubeSphere.h"
#include "planet/Erosion.h"
#include "planet/Heights.h"
#include "planet/Normals.h"
#include "planet/Random.h"

Planet::Planet() {
    // Every number written to standard output from here on shows three decimals ("Time Taken: 1.234").
    std::cout << std::fixed;
    std::cout.precision(3);
    configureNoiseGenerator(noiseGenerator);
}

void Planet::buildVertices() { ::buildVertices(vertices, indices, meshDetail); }
void Planet::buildIndices() { ::buildIndices(vertices, meshDetail, indices); }
float Planet::continentElevation(const glm::vec3& p) { return ::continentElevation(*this, noiseGenerator, p); }
float Planet::mountainElevation(const glm::vec3& p) { return ::mountainElevation(*this, noiseGenerator, p); }
void Planet::applyHeights() { ::applyHeights(vertices, *this, noiseGenerator); }
void Planet::computeNormals() { ::computeNormals(vertices, indices, meshDetail); }
void Planet::buildErosionBrush() {
    ::buildErosionBrush(vertices, meshDetail, erosionRadius, brushIndices, brushWeights);
}

int32_t Planet::upNeighbour(int32_t i) const { return ::upNeighbour(vertices, meshDetail, i); }
int32_t Planet::downNeighbour(int32_t i) const { return ::downNeighbour(vertices, meshDetail, i); }
int32_t Planet::leftNeighbour(int32_t i) const { return ::leftNeighbour(vertices, meshDetail, i); }
int32_t Planet::rightNeighbour(int32_t i) const { return ::rightNeighbour(vertices, meshDetail, i); }

void Planet::generate() {
    buildVertices();
    buildIndices();
    applyHeights();
    computeNormals();
    buildErosionBrush();
}

void Planet::erodeBatch() {
    if (dropletsSimulated >= maxErosionDroplets) return;
    simulateDroplets(vertices, meshDetail, brushIndices, brushWeights, *this, randomGenerator, dropletsPerBatch);
    computeNormals();
    updateVertexBuffer(vertices.data());
    updateModelMatrix();
    dropletsSimulated += dropletsPerBatch;
}

void Planet::update() {
    if (regenerate) {
        const auto start = std::chrono::steady_clock::now();
        deleteBuffers();
        dropletsSimulated = 0;
        generate();
        upload(vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size()));
        updateModelMatrix();
        regenerate = false;
        const auto end = std::chrono::steady_clock::now();
        const double seconds =
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1000000000.0;
        std::cout << "Time Taken: " << seconds << std::endl;
    }
    erodeBatch();
}
