#pragma once
// The planet as data: its settings, the CPU arrays, the erosion brush and progress, and the operations
// that build and erode them. Batch mode works on this alone; the window shows it through a view with
// its GPU copy. Its operations delegate to the free functions of src/planet, which take what they need
// and return what they make: the reference ones or the fast ones, as the model was made for. Both give
// the same planet bit for bit (docs/design.md, "Determinism"). Nothing here writes to a stream or ends
// the process: outcomes are returned, or kept in a field, for the caller to report.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "noise/NoiseGenerator.h"
#include "planet/ComputePath.h"
#include "planet/DropletPhysics.h"
#include "planet/ErosionBrush.h"
#include "planet/ErosionMaps.h"
#include "planet/PlanetSettings.h"
#include "planet/PointPositions.h"
#include "planet/Random.h"
#include "planet/Vertex.h"
#include "planet/VertexRange.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/ErosionBrush.h"
#include "planet/fast/ParallelDroplets.h"

// The reference path's brush: a list of (vertex, weight) for every vertex, and the radius it was built for.
struct ReferenceBrush {
    BrushIndices indices;
    BrushWeights weights;
    float radius = 0.0f;
};

class PlanetModel {
public:
    explicit PlanetModel(ComputePath path, const PlanetSettings& settings = PlanetSettings{});
    PlanetModel(const PlanetModel&) = delete;
    PlanetModel& operator=(const PlanetModel&) = delete;

    ComputePath path() const { return mPath; }

    void generate();
    void applyHeights();
    void buildVertices();
    void buildIndices();
    float continentElevation(const glm::vec3& point) const;
    float mountainElevation(const glm::vec3& point) const;

    void computeNormals();
    // One batch of droplets on the CPU arrays alone (no normals): dropletsPerBatch of them, the last batch
    // cut to what the budget leaves; false once the budget is spent, or once a droplet faulted (see
    // `fault`). Where the batches end changes nothing: the droplets run one after another from one
    // random sequence.
    bool simulateBatch();
    // simulateBatch, batch after batch for about `seconds` (one batch at least): the same planet as that
    // many calls, sooner (what the droplets moved reaches the vertices once, at the end). False when no
    // batch ran.
    bool simulateBatchesFor(double seconds);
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

    // Runs generate(); if memory runs out, puts the previous arrays and detail back and returns false
    // (unbuildableDetail then names the detail that could not be built).
    bool generateKeepingPreviousOnFailure();
    // The detail the last regeneration could not get the memory for (0: none); the window does not retry
    // it until another regeneration has been tried.
    int32_t unbuildableDetail = 0;

    PlanetSettings settings;
    // Set before generate() on the fast path (batch mode): the planet is kept as `positions` alone, no
    // vertex records, no index array, no normals; makeVertices() turns it into vertex records. The
    // window's planet never is.
    bool positionsOnly = false;
    std::vector<fast::CopiedPosition> positions; // while positionsOnly: the grid's, 16 bytes a point
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; // on the fast path empty once the window has uploaded them
    // The brush of the model's path, built for the detail and radius of the last generate or restart.
    std::variant<ReferenceBrush, fast::CompactBrush> brush;
    int32_t dropletsSimulated = 0;
    Random15 erosionRandom; // the droplets' sequence, from `seed`
    // Set when a droplet met heights that are not numbers: the terrain can no longer be trusted, and no
    // droplet runs on it again until the next generate.
    std::optional<DropletFault> fault;
    // The positions generate() made, for restartErosion; kept when the first droplet of a planet falls
    // (with positionsOnly only when the erosion maps are recorded: their wear is measured from them).
    std::vector<glm::vec3> unerodedPositions;
    // Set before the first droplet falls, the droplets record what they do into erosionMaps (sized then).
    bool recordErosionMaps = false;
    ErosionMaps erosionMaps;
    // True when erosionMaps holds every droplet simulated so far, and the uneroded positions the wear is
    // measured from are kept.
    bool erosionMapsComplete() const;

    // The grid's points: the vertices, or the positions while positionsOnly.
    size_t pointCount() const;
    PointPositions pointPositions() const;
    // Gives a positionsOnly planet its vertex records (their normals made as computeNormals makes them)
    // and lets go of the positions, the brush and the droplets' scratch first: what the files that need
    // normals read. Nothing for a planet with vertices. May throw std::bad_alloc, the planet then as it
    // was but for the brush and scratch (rebuilt by the next droplet).
    void makeVertices();
    // Lets go of the brush and the droplets' scratch, rebuilt when a droplet next falls.
    void releaseErosionScratch();

    // The fast path's vertices its droplets moved since their normals were last updated.
    fast::MovedVertices movedVertices;
    // The fast path's droplets on more than one thread (workerCount()): their threads' scratch.
    fast::ParallelDroplets parallelDroplets;
    // The fast path's positions as its droplets on one thread move them (PositionCopy.h). While
    // positionCopyInStep it holds the vertices' positions (between the public calls; within them the
    // vertices may lag behind it): generate() and restartErosion() clear it, and the next batch on one
    // thread copies the positions again. Whatever else moves a vertex between batches clears it too.
    fast::PositionCopy positionCopy;
    bool positionCopyInStep = false;

private:
    bool fastPath() const { return mPath == ComputePath::Fast; }
    ErosionMaps* mapsToRecordInto();
    void ensureBrushCurrent();
    void startErosion();
    fast::PositionCopy* positionCopyInStepWithVertices();
    // A batch whose moves may stay in positionCopy alone, and what brings them to the vertices.
    bool runBatch();
    // simulateBatchesFor without the last step: the moves may stay in positionCopy.
    bool runBatchesFor(double seconds);
    void bringVerticesUpToDate();

    ComputePath mPath;
    NoiseGenerator mNoise; // configured by the constructor, never changed
};

// The detail N of a grid of 6 * N^2 vertices.
int32_t detailOfVertexCount(size_t vertexCount);
