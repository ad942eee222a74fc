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
#include "planet/ErosionMaps.h"
#include "planet/PlanetSettings.h"
#include "planet/Random.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/ParallelDroplets.h"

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
    // One batch of droplets on the CPU arrays alone (no normals): dropletsPerBatch of them, the last batch
    // cut to what the budget leaves; false once the budget is spent. Where the batches end changes
    // nothing: the droplets run one after another from one random sequence.
    bool simulateBatch();
    // The terrain as generate() left it, the droplets' sequence started from the seed, none run yet. The
    // normals are those of the uneroded terrain; the brush is rebuilt if the radius changed. False, and
    // nothing changed, when the uneroded positions could not be kept for want of memory: then only
    // generate() gives the uneroded terrain.
    bool restartErosion();
    // simulateBatch, then the normals it made stale; `changed` receives the vertex runs whose position or
    // normal changed (the whole array on the reference path).
    bool erodeArrays(std::vector<VertexRange>& changed);
    // As erodeArrays, but batch after batch for about `seconds` (one batch at least) before the normals:
    // the same planet as that many calls of erodeArrays, sooner.
    bool erodeArraysFor(double seconds, std::vector<VertexRange>& changed);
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
    float brushRadius = 0.0f; // the radius brushIndices was built for
    int32_t dropletsSimulated = 0;
    Random15 erosionRandom; // the droplets' sequence, from `seed`
    // The positions generate() made, for restartErosion; kept when the first droplet of a planet falls.
    std::vector<glm::vec3> unerodedPositions;
    // Set before the first droplet falls, the droplets record what they do into erosionMaps (sized then).
    bool recordErosionMaps = false;
    ErosionMaps erosionMaps;
    // True when erosionMaps holds every droplet simulated so far, and the uneroded positions the wear is
    // measured from are kept.
    bool erosionMapsComplete() const;

    // The fast path's brush, and the vertices its droplets moved since their normals were last updated.
    fast::CompactBrush compactBrush;
    fast::MovedVertices movedVertices;
    // The fast path's droplets on more than one thread (workerCount()): their threads' scratch.
    fast::ParallelDroplets parallelDroplets;

private:
    ErosionMaps* mapsToRecordInto();
    void ensureBrushForPath();
    void startErosion();
};

// The detail N of a grid of 6 * N^2 vertices.
int32_t detailOfVertexCount(size_t vertexCount);
