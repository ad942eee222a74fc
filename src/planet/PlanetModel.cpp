#include "planet/PlanetModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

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
#include "planet/fast/PositionsAlone.h"

namespace {

// Runs of changed vertices closer than this are taken as one for the normals: a few unchanged vertices
// recomputed in exchange for fewer runs.
constexpr int32_t kNormalsJoinGap = 4;
// The same for the runs handed back for the upload, where each call costs about as much as sending a
// hundred vertices: more of them re-sent in exchange for far fewer calls.
constexpr int32_t kUploadJoinGap = 64;

std::variant<ReferenceBrush, fast::CompactBrush> emptyBrush(ComputePath path) {
    if (path == ComputePath::Fast) return fast::CompactBrush{};
    return ReferenceBrush{};
}

} // namespace

PlanetModel::PlanetModel(ComputePath path, const PlanetSettings& settings_)
    : settings(settings_), brush(emptyBrush(path)), mPath(path) {
    configureNoiseGenerator(mNoise);
}

void PlanetModel::buildVertices() {
    if (fastPath())
        fast::buildVertices(vertices, settings.meshDetail); // buildIndices sizes the indices itself
    else
        ::buildVertices(vertices, indices, settings.meshDetail);
}
void PlanetModel::buildIndices() {
    if (fastPath())
        fast::buildIndices(settings.meshDetail, indices);
    else
        ::buildIndices(vertices, settings.meshDetail, indices);
}
float PlanetModel::continentElevation(const glm::vec3& p) const {
    return ::continentElevation(settings, mNoise, p);
}
float PlanetModel::mountainElevation(const glm::vec3& p) const {
    return ::mountainElevation(settings, mNoise, p);
}
void PlanetModel::applyHeights() {
    if (fastPath())
        fast::applyHeights(vertices, settings, mNoise);
    else
        ::applyHeights(vertices, settings, mNoise);
}
void PlanetModel::computeNormals() {
    if (vertices.empty()) return; // positions alone: their normals are made with their vertex records
    if (fastPath())
        fast::computeNormals(vertices, settings.meshDetail);
    else
        ::computeNormals(vertices, indices, settings.meshDetail);
}

void PlanetModel::buildErosionBrush() {
    if (fastPath()) {
        fast::CompactBrush& compact = std::get<fast::CompactBrush>(brush);
        // The brush depends on the detail and the radius alone.
        if (compact.n != settings.meshDetail || compact.radius != settings.erosionRadius)
            compact = fast::buildErosionBrush(settings.meshDetail, settings.erosionRadius);
        fast::resetMovedVertices(movedVertices, pointCount());
    } else {
        ReferenceBrush& lists = std::get<ReferenceBrush>(brush);
        ::buildErosionBrush(vertices, settings.meshDetail, settings.erosionRadius, lists.indices,
                            lists.weights);
        lists.radius = settings.erosionRadius;
    }
}

// An erosion setting changed since the brush was built (its radius) is taken up before the next droplet.
// Only the brush: what the droplets moved so far still awaits its normals.
void PlanetModel::ensureBrushCurrent() {
    if (fastPath()) {
        fast::CompactBrush& compact = std::get<fast::CompactBrush>(brush);
        if (compact.n != settings.meshDetail || compact.radius != settings.erosionRadius)
            compact = fast::buildErosionBrush(settings.meshDetail, settings.erosionRadius);
        if (movedVertices.affected.size() != (pointCount() + 63) / 64)
            fast::resetMovedVertices(movedVertices, pointCount());
    } else {
        ReferenceBrush& lists = std::get<ReferenceBrush>(brush);
        if (lists.indices.size() != vertices.size() || lists.radius != settings.erosionRadius) {
            ::buildErosionBrush(vertices, settings.meshDetail, settings.erosionRadius, lists.indices,
                                lists.weights);
            lists.radius = settings.erosionRadius;
        }
    }
}

std::vector<fast::BrushEntry> PlanetModel::brushOf(int32_t vertex) const {
    if (const ReferenceBrush* lists = std::get_if<ReferenceBrush>(&brush)) {
        std::vector<fast::BrushEntry> entries;
        const size_t v = size_t(vertex);
        for (size_t k = 0; k < lists->indices[v].size(); ++k)
            entries.push_back({lists->indices[v][k], lists->weights[v][k]});
        return entries;
    }
    return fast::brushEntries(std::get<fast::CompactBrush>(brush), vertex);
}

int32_t PlanetModel::upNeighbour(int32_t i) const {
    return ::upNeighbour(vertices, settings.meshDetail, i);
}
int32_t PlanetModel::downNeighbour(int32_t i) const {
    return ::downNeighbour(vertices, settings.meshDetail, i);
}
int32_t PlanetModel::leftNeighbour(int32_t i) const {
    return ::leftNeighbour(vertices, settings.meshDetail, i);
}
int32_t PlanetModel::rightNeighbour(int32_t i) const {
    return ::rightNeighbour(vertices, settings.meshDetail, i);
}

int32_t detailOfVertexCount(size_t vertexCount) {
    return int32_t(std::lround(std::sqrt(double(vertexCount) / 6.0)));
}

void PlanetModel::generate() {
    // Released first, so that a regeneration's peak does not hold it.
    positionCopyInStep = false;
    std::vector<fast::CopiedPosition>().swap(positionCopy.positions);
    if (positionsOnly && fastPath()) {
        std::vector<Vertex>().swap(vertices);
        std::vector<uint32_t>().swap(indices);
        fast::buildPositions(positions, settings.meshDetail, settings, mNoise);
    } else {
        positionsOnly = false;
        std::vector<fast::CopiedPosition>().swap(positions);
        buildVertices();
        buildIndices();
        applyHeights();
        computeNormals();
    }
    buildErosionBrush();
    std::vector<glm::vec3>().swap(unerodedPositions); // kept again when the first droplet falls
    startErosion();
}

void PlanetModel::startErosion() {
    erosionRandom = Random15(uint64_t(settings.seed));
    dropletsSimulated = 0;
    fault.reset();
    erosionMaps = ErosionMaps{};
    if (fastPath()) fast::resetMovedVertices(movedVertices, pointCount());
}

bool PlanetModel::erosionMapsComplete() const {
    return erosionMaps.flow.size() == pointCount() && erosionMaps.droplets == dropletsSimulated &&
           unerodedPositions.size() == pointCount() && pointCount() > 0;
}

size_t PlanetModel::pointCount() const {
    return positionsOnly ? positions.size() : vertices.size();
}

PointPositions PlanetModel::pointPositions() const {
    return positionsOnly ? fast::pointPositionsOf(positions) : pointPositionsOf(vertices);
}

void PlanetModel::releaseErosionScratch() {
    brush = emptyBrush(mPath);
    parallelDroplets = fast::ParallelDroplets{};
    movedVertices = fast::MovedVertices{};
    positionCopyInStep = false;
    positionCopy = fast::PositionCopy{};
}

void PlanetModel::makeVertices() {
    if (!positionsOnly) return;
    releaseErosionScratch();
    vertices = fast::verticesOfPositions(fast::pointPositionsOf(positions), settings.meshDetail);
    positionsOnly = false;
    std::vector<fast::CopiedPosition>().swap(positions);
}

ErosionMaps* PlanetModel::mapsToRecordInto() {
    if (!recordErosionMaps) return nullptr;
    const size_t points = pointCount();
    if (dropletsSimulated == 0 && erosionMaps.flow.size() != points) {
        // Without the memory for them the erosion goes on unrecorded; the export says so.
        if (!ranWithinMemory([&] {
                erosionMaps.flow.assign(points, 0.0f);
                erosionMaps.deposit.assign(points, 0.0f);
            }))
            erosionMaps = ErosionMaps{};
    }
    const bool whole = erosionMaps.flow.size() == points && erosionMaps.droplets == dropletsSimulated;
    return whole ? &erosionMaps : nullptr;
}

bool PlanetModel::restartErosion() {
    if (pointCount() == 0) return true;
    if (unerodedPositions.size() == pointCount()) {
        for (size_t i = 0; i < positions.size(); ++i) positions[i].position = unerodedPositions[i];
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i].position = unerodedPositions[i];
        positionCopyInStep = false;
        computeNormals();
    } else if (dropletsSimulated > 0) {
        return false; // eroded, and the uneroded positions could not be kept
    }
    ensureBrushCurrent();
    startErosion();
    return true;
}

fast::PositionCopy* PlanetModel::positionCopyInStepWithVertices() {
    if (!positionCopyInStep || positionCopy.positions.size() != vertices.size()) {
        // Without the memory for it the droplets read the vertices themselves: the same planet, slower.
        positionCopyInStep = ranWithinMemory([&] { fast::copyPositions(vertices, positionCopy); });
        if (!positionCopyInStep) std::vector<fast::CopiedPosition>().swap(positionCopy.positions);
    }
    return positionCopyInStep ? &positionCopy : nullptr;
}

bool PlanetModel::simulateBatch() {
    const bool ran = runBatch();
    bringVerticesUpToDate();
    return ran;
}

bool PlanetModel::simulateBatchesFor(double seconds) {
    const bool ran = runBatchesFor(seconds);
    bringVerticesUpToDate();
    return ran;
}

bool PlanetModel::runBatchesFor(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    bool ran = false;
    try {
        ran = runBatch();
        if (ran)
            while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
                       seconds &&
                   runBatch()) {
            }
    } catch (...) {
        bringVerticesUpToDate(); // the batches before the one that ran out of memory
        throw;
    }
    return ran;
}

void PlanetModel::bringVerticesUpToDate() {
    if (positionCopyInStep) fast::writeBackMarked(positionCopy, vertices);
}

bool PlanetModel::runBatch() {
    if (dropletsSimulated >= settings.maxErosionDroplets || fault) return false;
    if (pointCount() == 0) return false; // no planet yet: the first regeneration ran out of memory
    ensureBrushCurrent();
    // Kept only now, not by generate(): in the window the index array has gone to the GPU by the first
    // batch, so the copy does not add to the peak of a regeneration. Batch mode never restarts, so its
    // positions alone keep them only for the erosion maps' wear.
    const bool keepUneroded = !positionsOnly || recordErosionMaps;
    if (keepUneroded && dropletsSimulated == 0 && unerodedPositions.size() != pointCount()) {
        // Without the memory for it a restart rebuilds the terrain instead (restartErosion).
        const PointPositions now = pointPositions();
        if (ranWithinMemory([&] { unerodedPositions.resize(now.size()); }))
            for (size_t i = 0; i < now.size(); ++i) unerodedPositions[i] = now[i];
        else
            std::vector<glm::vec3>().swap(unerodedPositions);
    }
    const int32_t count =
        std::min(settings.dropletsPerBatch, settings.maxErosionDroplets - dropletsSimulated);
    const unsigned threads = workerCount();
    ErosionMaps* maps = mapsToRecordInto();
    const int32_t n = settings.meshDetail;
    if (fastPath() && positionsOnly) {
        const fast::CompactBrush& compact = std::get<fast::CompactBrush>(brush);
        if (threads > 1 && fast::prepareParallelDroplets(parallelDroplets, threads))
            fault = fast::simulateDropletsInParallel(positions, n, compact, settings, erosionRandom, count,
                                                     movedVertices, parallelDroplets, maps);
        else
            fault = fast::simulateDroplets(positions, n, compact, settings, erosionRandom, count,
                                           movedVertices, maps);
    } else if (fastPath()) {
        const fast::CompactBrush& compact = std::get<fast::CompactBrush>(brush);
        if (threads > 1 && fast::prepareParallelDroplets(parallelDroplets, threads)) {
            bringVerticesUpToDate();
            positionCopyInStep = false; // those droplets move the vertices alone
            fault = fast::simulateDropletsInParallel(vertices, n, compact, settings, erosionRandom, count,
                                                     movedVertices, parallelDroplets, maps);
        } else if (fast::PositionCopy* copy = positionCopyInStepWithVertices()) {
            fault = fast::simulateDroplets(vertices, *copy, n, compact, settings, erosionRandom, count,
                                           movedVertices, maps);
        } else {
            fault = fast::simulateDroplets(vertices, n, compact, settings, erosionRandom, count,
                                           movedVertices, maps);
        }
    } else {
        const ReferenceBrush& lists = std::get<ReferenceBrush>(brush);
        fault =
            simulateDroplets(vertices, n, lists.indices, lists.weights, settings, erosionRandom, count, maps);
    }
    dropletsSimulated += count;
    if (maps != nullptr) maps->droplets += count;
    return true;
}

bool PlanetModel::erodeArrays(std::vector<VertexRange>& changed) {
    return erodeArraysFor(0.0, changed);
}

bool PlanetModel::erodeArraysFor(double seconds, std::vector<VertexRange>& changed) {
    changed.clear();
    if (fastPath()) {
        if (!runBatchesFor(seconds)) {
            bringVerticesUpToDate();
            return false;
        }
        try {
            // Only the vertices that share a triangle with a moved one have new normals. The moves still
            // in the copy reach the vertices with them.
            const std::vector<VertexRange> affected =
                fast::takeAffectedRanges(movedVertices, settings.meshDetail, kNormalsJoinGap);
            if (positionCopyInStep)
                fast::recomputeNormalsFromCopy(vertices, positionCopy, settings.meshDetail, affected);
            else
                fast::recomputeNormals(vertices, settings.meshDetail, affected);
            changed = fast::joinRanges(affected, kUploadJoinGap);
        } catch (...) {
            bringVerticesUpToDate();
            throw;
        }
    } else {
        if (!simulateBatchesFor(seconds)) return false;
        computeNormals();
        changed.push_back({0, int32_t(vertices.size())});
    }
    return true;
}

namespace {

// What a regeneration replaces; kept aside so that a regeneration that runs out of memory can put the
// previous planet back as it was.
struct PlanetArrays {
    explicit PlanetArrays(ComputePath path) : brush(emptyBrush(path)) {}
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::variant<ReferenceBrush, fast::CompactBrush> brush; // of the model's path
    fast::MovedVertices movedVertices;
    std::vector<glm::vec3> unerodedPositions;
    ErosionMaps erosionMaps;
};

void swapArrays(PlanetModel& planet, PlanetArrays& arrays) {
    std::swap(planet.vertices, arrays.vertices);
    std::swap(planet.indices, arrays.indices);
    std::swap(planet.brush, arrays.brush);
    std::swap(planet.movedVertices, arrays.movedVertices);
    std::swap(planet.unerodedPositions, arrays.unerodedPositions);
    std::swap(planet.erosionMaps, arrays.erosionMaps);
}

} // namespace

bool PlanetModel::generateKeepingPreviousOnFailure() {
    const int32_t wanted = settings.meshDetail;
    const size_t vertexCount = size_t(gridVertexCount(wanted));
    unbuildableDetail = 0;
    if (fastPath() && vertices.size() == vertexCount) {
        // The same detail: the vertices and the brush keep their size and the planet is rebuilt where
        // it stands (no second copy). Only the index array (released after the last upload), a small
        // allocation or a worker thread can still fail, half way; the CPU arrays are then dropped, so
        // erosion pauses while the GPU keeps showing the previous planet.
        if (ranWithinMemory([&] { generate(); })) return true;
        PlanetArrays dropped(mPath);
        swapArrays(*this, dropped);
        unbuildableDetail = wanted;
        return false;
    }

    PlanetArrays previous(mPath);
    swapArrays(*this, previous); // set aside: generate() fills empty arrays
    if (ranWithinMemory([&] { generate(); })) return true;
    swapArrays(*this, previous); // the half-built arrays go when `previous` does
    // Erosion indexes the grid by meshDetail, so it must describe the planet that is kept.
    if (!vertices.empty()) settings.meshDetail = detailOfVertexCount(vertices.size());
    unbuildableDetail = wanted;
    return false;
}
