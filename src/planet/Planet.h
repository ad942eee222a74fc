#pragma once
// The planet: a Mesh with its CPU arrays, every parameter (PlanetSettings), the regenerate flag and the
// erosion brush and progress. Its operations delegate to the free functions of src/planet, which
// take what they need and return what they make.
#include <cstdint>
#include <vector>

#include "gpu/Mesh.h"
#include "planet/ErosionBrush.h"
#include "planet/PlanetSettings.h"

class ShaderProgram;

class Planet : public Mesh, public PlanetSettings {
public:
    Planet();
    ~Planet() = default;

    virtual void generate();
    virtual void update();
    virtual void drawControls();
    virtual void applyHeights();
    virtual void buildVertices();
    virtual void buildIndices();
    virtual float continentElevation(const glm::vec3& point);
    virtual float mountainElevation(const glm::vec3& point);

    void computeNormals();
    void erodeBatch(); // simulateBatch, then normals, vertex-buffer re-send and model matrix
    // One batch of droplets on the CPU arrays alone (no normals, no GL); false once the budget is spent.
    bool simulateBatch();
    void buildErosionBrush();
    void setUniforms(ShaderProgram& shader);

    int32_t upNeighbour(int32_t i) const;
    int32_t downNeighbour(int32_t i) const;
    int32_t leftNeighbour(int32_t i) const;
    int32_t rightNeighbour(int32_t i) const;

    // Runs generate(); if memory runs out, puts the previous arrays and detail back, says so and
    // returns false.
    bool generateKeepingPreviousOnFailure();

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    bool regenerate = true;
    BrushIndices brushIndices;
    BrushWeights brushWeights;
    int32_t dropletsSimulated = 0;
};
