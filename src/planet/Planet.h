#pragma once
// The planet: a Mesh with its CPU arrays, every parameter (PlanetSettings), the regenerate flag and the
// erosion brush and progress. Its operations delegate to the free functions of src/planet, which
// take what they need and return what they make: the reference ones or the fast ones, as computePath()
// says. Both give the same planet bit for bit.
#include <cstdint>
#include <vector>

#include "gpu/Mesh.h"
#include "gpu/VertexRange.h"
#include "planet/ErosionBrush.h"
#include "planet/PlanetSettings.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/ErosionBrush.h"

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
    void erodeBatch(); // erodeArrays, then the vertex buffer (whole, or the changed runs) and model matrix
    // One batch of droplets on the CPU arrays alone (no normals, no GL); false once the budget is spent.
    bool simulateBatch();
    // simulateBatch, then the normals it made stale; `changed` receives the vertex runs whose position or
    // normal changed (the whole array on the reference path). Still no GL.
    bool erodeArrays(std::vector<VertexRange>& changed);
    void buildErosionBrush();
    // The (vertex, weight) pairs of one vertex's brush, from whichever layout the path keeps.
    std::vector<fast::BrushEntry> brushOf(int32_t vertex) const;
    // The timed regeneration of update: generate, upload, model matrix, "Time Taken: ".
    void rebuildAndUpload();
    void setUniforms(ShaderProgram& shader);

    int32_t upNeighbour(int32_t i) const;
    int32_t downNeighbour(int32_t i) const;
    int32_t leftNeighbour(int32_t i) const;
    int32_t rightNeighbour(int32_t i) const;

    // Runs generate(); if memory runs out, puts the previous arrays and detail back, says so and
    // returns false.
    bool generateKeepingPreviousOnFailure();
    // The detail the last regeneration could not get the memory for (0: none); update does not retry
    // it until another regeneration has been tried.
    int32_t unbuildableDetail = 0;

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    bool regenerate = true;
    BrushIndices brushIndices; // the reference path's brush; empty on the fast path
    BrushWeights brushWeights;
    int32_t dropletsSimulated = 0;

    // The fast path's brush, and the vertices its droplets moved since their normals were last updated.
    fast::CompactBrush compactBrush;
    fast::MovedVertices movedVertices;

private:
    void ensureBrushForPath();
    void uploadMesh();
};
