#pragma once
// The planet without its GPU copy: every parameter (PlanetSettings), the CPU arrays, the erosion brush
// and progress, and the operations that build and erode them. Batch mode works on this alone; the window's
// Planet adds the GPU copy and the controls. Its operations delegate to the free functions of src/planet,
// which take what they need and return what they make: the reference ones or the fast ones, as
// computePath() says. Both give the same planet bit for bit.
#include <cstdint>
#include <vector>

#include "gpu/Vertex.h"
#include "gpu/VertexRange.h"
#include "planet/ErosionBrush.h"
#include "planet/PlanetSettings.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/ErosionBrush.h"

class PlanetModel : public PlanetSettings {
public:
    PlanetModel();
    virtual ~PlanetModel() = default;
    PlanetModel(const PlanetModel&) = delete;
    PlanetModel& operator=(const PlanetModel&) = delete;

    virtual void generate();
    virtual void applyHeights();
    virtual void buildVertices();
    virtual void buildIndices();
    virtual float continentElevation(const glm::vec3& point);
    virtual float mountainElevation(const glm::vec3& point);

    void computeNormals();
    // One batch of droplets on the CPU arrays alone (no normals); false once the budget is spent.
    bool simulateBatch();
    // simulateBatch, then the normals it made stale; `changed` receives the vertex runs whose position or
    // normal changed (the whole array on the reference path).
    bool erodeArrays(std::vector<VertexRange>& changed);
    void buildErosionBrush();
    // The (vertex, weight) pairs of one vertex's brush, from whichever layout the path keeps.
    std::vector<fast::BrushEntry> brushOf(int32_t vertex) const;

    int32_t upNeighbour(int32_t i) const;
    int32_t downNeighbour(int32_t i) const;
    int32_t leftNeighbour(int32_t i) const;
    int32_t rightNeighbour(int32_t i) const;

    // Runs generate(); if memory runs out, puts the previous arrays and detail back, says so and
    // returns false.
    bool generateKeepingPreviousOnFailure();
    // The detail the last regeneration could not get the memory for (0: none); the window does not retry
    // it until another regeneration has been tried.
    int32_t unbuildableDetail = 0;

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; // on the fast path empty once the window has uploaded them
    BrushIndices brushIndices;     // the reference path's brush; empty on the fast path
    BrushWeights brushWeights;
    int32_t dropletsSimulated = 0;

    // The fast path's brush, and the vertices its droplets moved since their normals were last updated.
    fast::CompactBrush compactBrush;
    fast::MovedVertices movedVertices;

private:
    void ensureBrushForPath();
};

// The detail N of a grid of 6 * N^2 vertices.
int32_t detailOfVertexCount(size_t vertexCount);
