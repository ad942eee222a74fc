#include "planet/fast/ParallelDroplets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "planet/DropletPhysics.h"
#include "planet/OutOfMemory.h"
#include "planet/SharedPool.h"
#include "planet/SpinWait.h"
#include "planet/fast/DropletReach.h"
#include "planet/fast/Erosion.h"
#include "planet/fast/FastTerrain.h"

namespace fast {

namespace {

// A position a droplet overwrote, to put back if it is undone.
struct UndoEntry {
    glm::vec3 position{0.0f};
    int32_t vertex = 0;
};

// An erosion-map value a droplet overwrote (ErosionMaps.h), to put back if it is undone: the flow at
// `vertex`, or the deposit at -1 - vertex.
struct MapUndoEntry {
    int32_t vertex = 0;
    float value = 0.0f;
};

// What one thread keeps: its droplets' undo notes and what they moved. On a cache line of its own.
struct alignas(64) DropletThread {
    std::vector<UndoEntry> undo; // the notes are its first `noted`; grown, never shrunk
    size_t noted = 0;
    std::vector<MapUndoEntry> mapUndo; // the same for the erosion maps, when they are recorded
    size_t mapNoted = 0;
    MovedVertices moved;
    int32_t firstUnfinished = 0; // of the stretch, as far as this thread has seen: see firstUnfinishedSeen
};

// Where one droplet of a stretch starts, predicted before the stretch on the thread that holds the pool
// and only read while the stretch runs: their lines stay shared by every core, and are packed.
struct PredictedStart {
    Random15 start;   // its state if the droplets before it drew three numbers each
    glm::vec3 centre; // where it starts, on the unit sphere (near enough: the reach allows for it)
};

// What became of one droplet of a stretch, written by the thread that ran it alone and on a line of its
// own, so that a core that looks whether it is done takes no line another core is writing. The stretch
// numbers say which stretch it ran and finished in, so that nothing is cleared between stretches.
struct alignas(64) DropletOutcome {
    std::atomic<uint64_t> doneIn{0}; // the stretch in which it is done (run, or passed over past a shift)
    uint64_t ranIn = 0;              // the stretch in which it ran
    Random15 end;                    // its state after it ran
    int32_t thread = 0;
    uint32_t undoFirst = 0, undoLast = 0;       // its notes in that thread's undo
    uint32_t mapUndoFirst = 0, mapUndoLast = 0; // its notes in that thread's mapUndo
    bool notedAll = true;     // it noted every position it overwrote (it stops once nothing can undo it)
    bool interrupted = false; // memory ran out for its notes: undone, then run in turn
    bool faulted = false;
    DropletFault fault = DropletFault::BrokenHeights;
};

} // namespace

// The threads' scratch between batches. The threads themselves are the shared pool's.
struct ParallelDropletsState {
    std::vector<DropletThread> threads;
    std::vector<PredictedStart> predicted;      // the stretch's, and the start state after it
    std::unique_ptr<DropletOutcome[]> outcomes; // one a droplet of the stretch
    int32_t stretchSize = 0;
    uint64_t stretch = 0;        // the number of the current stretch: from 1, and never wraps
    int32_t sequentialAhead = 0; // droplets to run one after another before the next stretch
    PastAShift pastAShift = PastAShift::Skip;
    ParallelCounts counts;
};

std::unique_ptr<ParallelDropletsState>& stateOf(ParallelDroplets& droplets) {
    return droplets.mState;
}

const ParallelDropletsState* stateOf(const ParallelDroplets& droplets) {
    return droplets.mState.get();
}

namespace {

bool isDone(const DropletOutcome& d, uint64_t stretch) {
    return d.doneIn.load(std::memory_order_acquire) == stretch;
}

// The first droplet of the stretch before `upTo` that is not done (or `upTo`), found from the first
// that `own` saw unfinished. Each thread keeps its own: no line that every droplet writes goes between
// the cores, and while that droplet runs its line stays in this core's cache.
int32_t firstUnfinishedSeen(DropletThread& own, const DropletOutcome* outcomes, uint64_t stretch,
                            int32_t upTo) {
    int32_t w = own.firstUnfinished;
    while (w < upTo && isDone(outcomes[size_t(w)], stretch)) ++w;
    own.firstUnfinished = w;
    return w;
}

// The Positions policy of FastTerrain for droplet `droplet` of a stretch: the vertex array itself, every
// overwritten position noted first so that the droplet can be undone, as long as it may have to be: once
// every droplet before it has run, and none drew more than three numbers, nothing can undo it.
struct UndoablePositions {
    static constexpr bool kPrefetchesSteps = true; // FastTerrain::prefetchNear
    StridedPositions positions;
    DropletThread& own;
    const DropletOutcome* outcomes; // the stretch's
    uint64_t stretch;
    const std::atomic<int32_t>& firstOff; // Stretch::firstOff
    int32_t droplet;
    mutable bool noting = true;

    glm::vec3* at(int32_t v) const { return positions.at(v); }
    glm::vec3* forWrite(int32_t v) const {
        glm::vec3* p = at(v);
        if (UndoEntry* note = room(1)) *note = {*p, v};
        return p;
    }
    // The old positions of a brush are copied after all their addresses are known, so that their
    // loads overlap.
    void forWriteMany(const int32_t* vs, size_t count, glm::vec3** out) const {
        for (size_t k = 0; k < count; ++k) out[k] = at(vs[k]);
        if (UndoEntry* notes = room(count))
            for (size_t k = 0; k < count; ++k) notes[k] = {*out[k], vs[k]};
    }
    // Room for `count` more notes, or null when they are no longer needed. May throw std::bad_alloc.
    UndoEntry* room(size_t count) const {
        if (!stillNoting()) return nullptr;
        if (own.noted + count > own.undo.size()) [[unlikely]]
            own.undo.resize(std::max(own.noted + count, 2 * own.undo.size()));
        UndoEntry* notes = own.undo.data() + own.noted;
        own.noted += count;
        return notes;
    }
    bool stillNoting() const {
        if (noting && firstUnfinishedSeen(own, outcomes, stretch, droplet) >= droplet &&
            firstOff.load(std::memory_order_acquire) > droplet)
            noting = false;
        return noting;
    }
    void noteMoved(int32_t v) const { own.moved.vertices.push_back(v); }
    void noteSquare(int32_t centre) const { own.moved.squareCentres.push_back(centre); }
    [[noreturn]] void fail(DropletFault fault) const { throw DropletFaulted{fault}; }
};

// Records into the maps as they are, noting each value first while the droplet's positions are noted
// (UndoablePositions), so that it can be undone with them. May throw std::bad_alloc.
struct UndoableRecord {
    ErosionMaps& maps;
    const UndoablePositions& positions;
    void flow(int32_t v, float water) const {
        note(v, maps.flow[size_t(v)]);
        maps.flow[size_t(v)] += water;
    }
    void deposit(int32_t v, float amount) const {
        note(-1 - v, maps.deposit[size_t(v)]);
        maps.deposit[size_t(v)] += amount;
    }
    void note(int32_t code, float value) const {
        if (!positions.stillNoting()) return;
        DropletThread& own = positions.own;
        if (own.mapNoted == own.mapUndo.size()) [[unlikely]]
            own.mapUndo.resize(std::max<size_t>(4096, 2 * own.mapUndo.size()));
        own.mapUndo[own.mapNoted++] = {code, value};
    }
};

// The start states of `count` droplets from `random`, each drawing three numbers, and where they start.
void predictStarts(ParallelDropletsState& scratch, int32_t n, Random15 random, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        scratch.predicted[size_t(k)] = {random, dropletCentre(n, random)};
        dropletStart(n, random);
    }
    scratch.predicted[size_t(count)].start = random;
}

struct Stretch {
    ParallelDropletsState& scratch;
    StridedPositions store;
    int32_t n;
    const CompactBrush& brush;
    const PlanetSettings& settings;
    int32_t size;
    float nearSquared; // droplets whose centres are closer than this (squared) may touch the same vertex
    ErosionMaps* maps; // recorded into, when not null
    uint64_t number;   // of the stretch (DropletOutcome)

    alignas(64) std::atomic<int32_t> next{0};
    // The first droplet that drew more than three numbers, or failed: read by every running droplet,
    // written once at most.
    alignas(64) std::atomic<int32_t> firstOff{std::numeric_limits<int32_t>::max()};
    alignas(64) std::atomic<int64_t> waited{0};
    std::atomic<int64_t> putOffs{0};

    bool done(int32_t k) const { return isDone(scratch.outcomes[size_t(k)], number); }

    int32_t firstUnfinished(unsigned thread, int32_t upTo) const {
        return firstUnfinishedSeen(scratch.threads[thread], scratch.outcomes.get(), number, upTo);
    }

    bool near(const PredictedStart& a, const PredictedStart& b) const {
        const glm::vec3 d = a.centre - b.centre;
        return !(glm::dot(d, d) >= nearSquared); // a centre that is not a number is near everything
    }

    // An earlier droplet near droplet k that has not finished (running, or put off by its thread).
    bool blocked(int32_t k, unsigned thread) const {
        const PredictedStart& d = scratch.predicted[size_t(k)];
        for (int32_t j = firstUnfinished(thread, k); j < k; ++j)
            if (!done(j) && near(scratch.predicted[size_t(j)], d)) return true;
        return false;
    }

    // Waits for the earlier droplets near droplet k that have not finished.
    void waitForNeighbours(int32_t k, unsigned thread) {
        const PredictedStart& d = scratch.predicted[size_t(k)];
        bool hadToWait = false;
        for (int32_t j = firstUnfinished(thread, k); j < k; ++j) {
            if (done(j) || !near(scratch.predicted[size_t(j)], d)) continue;
            hadToWait = true;
            // Then yield: with more threads than cores the awaited one may need this core to finish.
            spinThen(
                2000, [&] { return done(j); }, [] { std::this_thread::yield(); });
        }
        if (hadToWait) waited.fetch_add(1, std::memory_order_relaxed);
    }

    void run(int32_t k, unsigned thread) {
        DropletThread& own = scratch.threads[thread];
        const size_t undoFirst = own.noted, mapUndoFirst = own.mapNoted;
        UndoablePositions positions{store, own, scratch.outcomes.get(), number, firstOff, k};
        const FastTerrain<UndoablePositions> terrain{n, brush, positions};
        Random15 random = scratch.predicted[size_t(k)].start;
        bool faulted = false, interrupted = false;
        DropletFault fault = DropletFault::BrokenHeights;
        try {
            if (maps != nullptr)
                simulateDroplet(terrain, settings, random, UndoableRecord{*maps, positions});
            else
                simulateDroplet(terrain, settings, random);
        } catch (const DropletFaulted& f) {
            faulted = true;
            fault = f.fault;
        } catch (const std::bad_alloc&) {
            interrupted = true;
        }
        // Written at once, as the droplet ends: the line then goes to a core that waits for it once.
        DropletOutcome& d = scratch.outcomes[size_t(k)];
        d.ranIn = number;
        d.end = random;
        d.thread = int32_t(thread);
        d.undoFirst = uint32_t(undoFirst);
        d.undoLast = uint32_t(own.noted);
        d.mapUndoFirst = uint32_t(mapUndoFirst);
        d.mapUndoLast = uint32_t(own.mapNoted);
        d.notedAll = positions.noting;
        d.interrupted = interrupted;
        d.faulted = faulted;
        d.fault = fault;
        if (faulted || interrupted || !(random == scratch.predicted[size_t(k + 1)].start)) {
            int32_t first = firstOff.load(std::memory_order_relaxed);
            while (k < first && !firstOff.compare_exchange_weak(first, k, std::memory_order_acq_rel)) {
            }
        }
    }

    void markDone(int32_t k) { scratch.outcomes[size_t(k)].doneIn.store(number, std::memory_order_release); }

    // Runs droplet k once the earlier droplets near it have finished, unless it lies past a shift.
    void runInTurn(int32_t k, unsigned thread) {
        // Past a droplet that drew more, every start is wrong: nothing to run.
        if (scratch.pastAShift == PastAShift::RunAndUndo || k <= firstOff.load(std::memory_order_acquire)) {
            waitForNeighbours(k, thread);
            run(k, thread);
        }
        markDone(k);
    }

    int32_t take() {
        const int32_t k = next.fetch_add(1, std::memory_order_relaxed);
        // The droplet this thread most likely takes next: its memory loads while this one runs. To
        // read: another thread may take it, and would have to take the lines back.
        const int32_t threads = int32_t(scratch.threads.size());
        if (k + threads < size) {
            Random15 ahead = scratch.predicted[size_t(k + threads)].start;
            prefetchAround(store, n, dropletStart(n, ahead), brush.reach + 1, PrefetchFor::Reading);
        }
        return k;
    }

    // A droplet that would wait for a near one is put off, and the thread runs the next instead if that
    // one need not wait: droplets whose balls do not meet give the same terrain in either order
    // (docs/design.md, "Determinism"). A put-off droplet still holds back the later droplets near it, as
    // it is not done. A thread waits only for its earliest droplet, and only for earlier ones, so some
    // thread can always go on.
    void work(unsigned thread) {
        int32_t putOff = -1;
        for (;;) {
            if (putOff >= 0 && !blocked(putOff, thread)) {
                runInTurn(std::exchange(putOff, -1), thread);
                continue;
            }
            const int32_t k = take();
            if (k >= size) break;
            if (putOff < 0 && blocked(k, thread)) {
                putOff = k;
                putOffs.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            if (putOff >= 0 && blocked(k, thread)) runInTurn(std::exchange(putOff, -1), thread);
            runInTurn(k, thread);
        }
        if (putOff >= 0) runInTurn(putOff, thread);
    }
};

void undo(ParallelDropletsState& scratch, const DropletOutcome& d, StridedPositions store,
          ErosionMaps* maps) {
    const DropletThread& own = scratch.threads[size_t(d.thread)];
    for (size_t k = d.undoLast; k > d.undoFirst; --k)
        *store.at(own.undo[k - 1].vertex) = own.undo[k - 1].position;
    if (maps == nullptr) return;
    for (size_t k = d.mapUndoLast; k > d.mapUndoFirst; --k) {
        const MapUndoEntry& e = own.mapUndo[k - 1];
        if (e.vertex >= 0)
            maps->flow[size_t(e.vertex)] = e.value;
        else
            maps->deposit[size_t(-1 - e.vertex)] = e.value;
    }
}

// Runs one stretch of at most `count` droplets from `random`; returns how many it kept, and leaves
// `random` after the last of them.
int32_t runStretch(ParallelDropletsState& scratch, StridedPositions store, int32_t n,
                   const CompactBrush& brush, const PlanetSettings& settings, Random15& random, int32_t count,
                   float nearSquared, MovedVertices& moved, ErosionMaps* maps, WorkerPool& pool) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const int32_t size = std::min(count, scratch.stretchSize);
    predictStarts(scratch, n, random, size);
    ++scratch.stretch;
    for (DropletThread& own : scratch.threads) own.firstUnfinished = 0;
    Stretch stretch{scratch, store, n, brush, settings, size, nearSquared, maps, scratch.stretch};
    const Clock::time_point parallelStart = Clock::now();
    pool.run([&](unsigned thread) { stretch.work(thread); });
    const Clock::time_point parallelEnd = Clock::now();

    int32_t kept = size;
    const int32_t off = stretch.firstOff.load();
    if (off < size) {
        for (int32_t m = size - 1; m > off; --m)
            if (scratch.outcomes[size_t(m)].ranIn == scratch.stretch) {
                undo(scratch, scratch.outcomes[size_t(m)], store, maps);
                ++scratch.counts.undone;
            }
        const DropletOutcome& d = scratch.outcomes[size_t(off)];
        if (d.faulted) throwFault(d.fault); // once every droplet before it has run
        if (d.interrupted) {
            // Without its notes it stays as far as it came, as one after another it would have.
            if (!d.notedAll) throw std::bad_alloc();
            undo(scratch, d, store, maps);
            random = scratch.predicted[size_t(off)].start;
            DirectPositions<StridedPositions> positions{store, moved};
            const FastTerrain<DirectPositions<StridedPositions>> terrain{n, brush, positions};
            if (maps != nullptr)
                simulateDroplet(terrain, settings, random, RecordInMaps{*maps});
            else
                simulateDroplet(terrain, settings, random);
        } else {
            random = d.end;
            ++scratch.counts.shifted;
        }
        kept = off + 1;
    } else {
        random = scratch.outcomes[size_t(size - 1)].end;
    }
    scratch.counts.waited += stretch.waited.load();
    scratch.counts.putOff += stretch.putOffs.load();
    scratch.counts.droplets += kept;

    for (DropletThread& own : scratch.threads) {
        moved.vertices.insert(moved.vertices.end(), own.moved.vertices.begin(), own.moved.vertices.end());
        moved.squareCentres.insert(moved.squareCentres.end(), own.moved.squareCentres.begin(),
                                   own.moved.squareCentres.end());
        own.moved.vertices.clear();
        own.moved.squareCentres.clear();
        own.noted = 0;
        own.mapNoted = 0;
    }
    const Clock::time_point end = Clock::now();
    scratch.counts.parallelSeconds += std::chrono::duration<double>(parallelEnd - parallelStart).count();
    scratch.counts.serialSeconds +=
        std::chrono::duration<double>((parallelStart - start) + (end - parallelEnd)).count();
    return kept;
}

// A megabyte of notes a thread.
constexpr size_t kNotesAhead = size_t(1) << 16;
// Room for what a thread's droplets move in a busy stretch (a square a step inside a face, single
// vertices near its edges), 256 kB a thread: grown on demand instead, each thread's lists would creep up
// to their largest stretch over the first minutes, the more the more threads.
constexpr size_t kMovedAhead = size_t(1) << 15;

// The droplets of one stretch: enough to keep every thread busy, few enough that the undo notes stay
// small.
int32_t stretchSize(unsigned threads) {
    return int32_t(std::max(256u, 64u * threads));
}

} // namespace

ParallelDroplets::ParallelDroplets() = default;
ParallelDroplets::~ParallelDroplets() = default;
ParallelDroplets::ParallelDroplets(ParallelDroplets&&) noexcept = default;
ParallelDroplets& ParallelDroplets::operator=(ParallelDroplets&&) noexcept = default;

bool prepareParallelDroplets(ParallelDroplets& droplets, unsigned threads, PastAShift pastAShift) {
    const bool ready = ranWithinMemory([&] {
        if (!stateOf(droplets)) stateOf(droplets) = std::make_unique<ParallelDropletsState>();
        ParallelDropletsState& scratch = *stateOf(droplets);
        scratch.pastAShift = pastAShift;
        scratch.threads.resize(threads);
        // Room for the notes of a busy stretch from the start, so that they rarely grow later.
        for (DropletThread& own : scratch.threads) {
            if (own.undo.size() < kNotesAhead) own.undo.resize(kNotesAhead);
            own.moved.vertices.reserve(kMovedAhead);
            own.moved.squareCentres.reserve(kMovedAhead);
        }
        const size_t size = size_t(stretchSize(threads));
        if (size_t(scratch.stretchSize) != size) {
            scratch.predicted.resize(size + 1);
            scratch.outcomes = std::make_unique<DropletOutcome[]>(size);
            scratch.stretchSize = int32_t(size);
            scratch.stretch = 0;
        }
    });
    if (!ready) stateOf(droplets).reset();
    return ready;
}

ParallelCounts parallelCounts(const ParallelDroplets& droplets) {
    const ParallelDropletsState* scratch = stateOf(droplets);
    return scratch ? scratch->counts : ParallelCounts{};
}

namespace {

void throwIfFaulted(std::optional<DropletFault> fault) {
    if (fault) throwFault(*fault);
}

void runInParallel(StridedPositions store, int32_t n, const CompactBrush& brush,
                   const PlanetSettings& settings, Random15& random, int32_t count, MovedVertices& moved,
                   ParallelDroplets& droplets, ErosionMaps* maps) {
    ParallelDropletsState& scratch = *stateOf(droplets);
    const unsigned threads = unsigned(scratch.threads.size());
    const double near = 2.0 * dropletReach(n, settings.maxDropletLifetime, brush.reach);
    // Every droplet may meet every other, or every droplet draws a fresh direction at its first step
    // (an inertia of 1 keeps the zero heading it starts with): one after another, without the notes.
    if (near >= 2.0 || !(settings.inertia < 1.0f) || threads < 2) {
        throwIfFaulted(simulateDroplets(store, n, brush, settings, random, count, moved, maps));
        scratch.counts.sequential += count;
        return;
    }
    int32_t done = 0;
    auto oneAfterAnother = [&](int32_t some) {
        throwIfFaulted(simulateDroplets(store, n, brush, settings, random, some, moved, maps));
        scratch.counts.sequential += some;
        done += some;
    };
    while (done < count) {
        if (scratch.sequentialAhead > 0) {
            // After a fresh direction more may follow (level ground): a stretch one after another.
            const int32_t some = std::min(scratch.sequentialAhead, count - done);
            oneAfterAnother(some);
            scratch.sequentialAhead -= some;
            continue;
        }
        // Held for one stretch at a time, so that another caller's loop finds the pool free between them.
        const SharedPoolHold hold(threads);
        if (!hold.pool()) {
            // Held by another caller, or its threads cannot start: this stretch one after another.
            oneAfterAnother(std::min(scratch.stretchSize, count - done));
            continue;
        }
        keepMovedVerticesBounded(moved, store.size(), brush.reach);
        const int64_t shifted = scratch.counts.shifted;
        done += runStretch(scratch, store, n, brush, settings, random, count - done, float(near * near),
                           moved, maps, *hold.pool());
        if (scratch.counts.shifted != shifted) scratch.sequentialAhead = scratch.stretchSize;
    }
}

} // namespace

std::optional<DropletFault> simulateDropletsInParallel(std::span<Vertex> vertices, int32_t n,
                                                       const CompactBrush& brush,
                                                       const PlanetSettings& settings, Random15& random,
                                                       int32_t count, MovedVertices& moved,
                                                       ParallelDroplets& droplets, ErosionMaps* maps) {
    return faultOf([&] {
        runInParallel(stridedPositionsOf(vertices), n, brush, settings, random, count, moved, droplets, maps);
    });
}

std::optional<DropletFault> simulateDropletsInParallel(std::span<CopiedPosition> positions, int32_t n,
                                                       const CompactBrush& brush,
                                                       const PlanetSettings& settings, Random15& random,
                                                       int32_t count, MovedVertices& moved,
                                                       ParallelDroplets& droplets, ErosionMaps* maps) {
    return faultOf([&] {
        runInParallel(stridedPositionsOf(positions), n, brush, settings, random, count, moved, droplets,
                      maps);
    });
}

} // namespace fast
