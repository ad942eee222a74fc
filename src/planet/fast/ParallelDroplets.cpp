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

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "planet/DropletPhysics.h"
#include "planet/OutOfMemory.h"
#include "planet/SharedPool.h"
#include "planet/SpinWait.h"
#include "planet/WorkerCount.h"
#include "planet/fast/DropletReach.h"
#include "planet/fast/DropletRegions.h"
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

// A droplet put off, and the droplet of another thread it was last found waiting for (or -1).
struct PutOff {
    int32_t droplet = 0;
    int32_t waitingFor = -1;
    int32_t lookFrom = 0; // the other threads' droplets near it and before this had finished when last looked
};

// The other threads' earlier droplets that a droplet may start before: their balls meet its own, but
// not where it starts (the ball of dropletReach, and dropletTouch around it). Most droplets go only a
// few steps, and never come near them; one that does waits there for them to finish.
struct Guards {
    static constexpr int32_t kMost = 8;
    int32_t droplets[kMost];
    glm::vec3 centres[kMost];
    int32_t count = 0;
    void add(int32_t droplet, glm::vec3 centre) {
        droplets[count] = droplet;
        centres[count] = centre;
        ++count;
    }
    void remove(int32_t m) {
        --count;
        droplets[m] = droplets[count];
        centres[m] = centres[count];
    }
};

// A thread's droplets put off, in order.
struct PutOffs {
    static constexpr int32_t kMost = 32;
    PutOff items[kMost];
    int32_t count = 0;
};

// What one thread keeps: its droplets' undo notes and what they moved, the stretch's droplets it runs,
// and what they cost. On cache lines of its own.
struct alignas(64) DropletThread {
    std::vector<UndoEntry> undo; // the notes are its first `noted`; grown, never shrunk
    size_t noted = 0;
    std::vector<MapUndoEntry> mapUndo; // the same for the erosion maps, when they are recorded
    size_t mapNoted = 0;
    MovedVertices moved;
    std::vector<int32_t> droplets; // of the stretch, those that start in this thread's blocks, in order
    std::vector<int32_t> seen;     // how far each thread had come (ThreadProgress) when this one last read it
    std::vector<double> blockCost; // the time its droplets took, by the block they started in
    PutOffs putOffs;
    int64_t waited = 0,
            putOff = 0; // ParallelCounts, since the stretch began: counted apart, on no shared line
};

// How far one thread has come through its droplets of the stretch: the first it has not finished, or
// the stretch's size. Written by that thread alone, on a line of its own; the others read it only for a
// droplet near their border, or to know whether a droplet can still be undone.
struct alignas(64) ThreadProgress {
    std::atomic<int32_t> firstUnfinished{0};
};

// Where one droplet of a stretch starts, predicted before the stretch on the thread that holds the pool
// and only read while the stretch runs: their lines stay shared by every core, and are packed.
struct PredictedStart {
    Random15 start;    // its state if the droplets before it drew three numbers each
    int32_t block = 0; // of DropletRegions, where it starts
};

// Where a droplet of the stretch starts and which thread runs it, apart from the rest so that a droplet
// near a border looks through the others' in few cache lines.
struct PlacedDroplet {
    glm::vec3 centre;    // on the unit sphere (near enough: the reach allows for it)
    uint32_t thread = 0; // that runs it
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
    bool notedAll = true;     // it noted every position it overwrote (none when nothing could undo it)
    bool interrupted = false; // memory ran out for its notes: undone, then run in turn
    bool faulted = false;
    DropletFault fault = DropletFault::BrokenHeights;
};

} // namespace

// The threads' scratch between batches. The threads themselves are the shared pool's.
struct ParallelDropletsState {
    std::vector<DropletThread> threads;
    std::unique_ptr<ThreadProgress[]> progress; // one a thread
    unsigned progressCount = 0;
    std::vector<PredictedStart> predicted;      // the stretch's, and the start state after it
    std::vector<PlacedDroplet> placed;          // the stretch's
    std::unique_ptr<DropletOutcome[]> outcomes; // one a droplet of the stretch
    int32_t stretchSize = 0;
    uint64_t stretch = 0;          // the number of the current stretch: from 1, and never wraps
    int32_t sequentialAhead = 0;   // droplets to run one after another before the next stretch
    DropletRegions regions;        // which thread runs which droplet
    int32_t stretchesMeasured = 0; // since the regions were last cut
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

void waitUntilDone(const DropletOutcome& d, uint64_t stretch) {
    // Then yield: with more threads than cores the awaited one may need this core to finish.
    spinThen(
        2000, [&] { return isDone(d, stretch); }, [] { std::this_thread::yield(); });
}

// Whether droplet `droplet` of the stretch may be undone: some droplet before it had not finished when
// its thread `thread` last read how far the others had come (it may yet draw more than three numbers),
// or one did draw more. `putOff` is its own thread's droplet that waits (or -1). Their progress is not
// read again for it: a read takes a line another core writes, which costs more than the notes it may
// save. A thread's progress is never one of the others' droplets, so "not before" is "past".
bool mayBeUndone(int32_t droplet, int32_t putOff, unsigned thread, const DropletThread& own,
                 const std::atomic<int32_t>& firstOff) {
    if (putOff >= 0 && putOff < droplet) return true;
    for (unsigned u = 0; u < own.seen.size(); ++u)
        if (u != thread && own.seen[u] < droplet) return true;
    return firstOff.load(std::memory_order_acquire) <= droplet;
}

// The Positions policy of FastTerrain for droplet `droplet` of a stretch: the vertex array itself, every
// overwritten position noted first so that the droplet can be undone, as long as it may have to be
// (mayBeUndone, at its start). Before each step it waits for the guards whose balls the step comes
// near.
struct UndoablePositions {
    static constexpr bool kPrefetchesSteps = true; // FastTerrain::beforeStep
    StridedPositions positions;
    const CompactBrush& brush;
    DropletThread& own;
    const ParallelDropletsState& scratch;
    bool noting;     // mayBeUndone
    bool notesMoves; // Stretch::notesMoves
    Guards& guards;
    int32_t n;
    float touchNearSquared;            // Stretch::touchNearSquared
    uint64_t stretch;                  // its number (DropletOutcome)
    mutable int32_t lastTemplate = -1; // the centre of the template brush last noted, or -1
    mutable bool waited = false;       // for a guard (ParallelCounts::waited)

    glm::vec3* at(int32_t v) const { return positions.at(v); }
    void beforeStep(DropletPosition to) const {
        if (guards.count == 0) [[likely]]
            return;
        const glm::vec3 place = dropletCentre(n, to);
        for (int32_t m = 0; m < guards.count;) {
            const glm::vec3 d = place - guards.centres[m];
            if (glm::dot(d, d) >= touchNearSquared) {
                ++m;
                continue;
            }
            const DropletOutcome& guard = scratch.outcomes[size_t(guards.droplets[m])];
            if (!isDone(guard, stretch)) {
                waited = true;
                waitUntilDone(guard, stretch);
            }
            guards.remove(m);
        }
    }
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
    // A template brush mostly overlaps the last one the droplet wore, a step or two away: its vertices
    // were noted then, and undoing puts back the oldest note of each. So only the rest is noted.
    void forWriteTemplate(int32_t centre) const {
        const std::vector<int32_t>* newSteps =
            lastTemplate >= 0 ? templateStepsNewSince(brush, lastTemplate, centre) : nullptr;
        const std::vector<int32_t>& steps = newSteps ? *newSteps : brush.templateSteps;
        UndoEntry* notes = room(steps.size());
        if (notes == nullptr) return;
        for (size_t k = 0; k < steps.size(); ++k) {
            const int32_t v = centre + steps[k];
            notes[k] = {*at(v), v};
        }
        lastTemplate = centre;
    }
    // Room for `count` more notes, or null when they are no longer needed. May throw std::bad_alloc.
    UndoEntry* room(size_t count) const {
        if (!noting) return nullptr;
        if (own.noted + count > own.undo.size()) [[unlikely]]
            own.undo.resize(std::max(own.noted + count, 2 * own.undo.size()));
        UndoEntry* notes = own.undo.data() + own.noted;
        own.noted += count;
        return notes;
    }
    void noteMoved(int32_t v) const {
        if (notesMoves) own.moved.vertices.push_back(v);
    }
    void noteSquare(int32_t centre) const {
        if (notesMoves) own.moved.squareCentres.push_back(centre);
    }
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
        if (!positions.noting) return;
        DropletThread& own = positions.own;
        if (own.mapNoted == own.mapUndo.size()) [[unlikely]]
            own.mapUndo.resize(std::max<size_t>(4096, 2 * own.mapUndo.size()));
        own.mapUndo[own.mapNoted++] = {code, value};
    }
};

// The start states of droplets first ... last - 1 of the stretch, the first of them from `random`, each
// drawing three numbers, where they start and in which block. Returns the state after them.
Random15 predictStarts(ParallelDropletsState& scratch, int32_t n, Random15 random, int32_t first,
                       int32_t last) {
    for (int32_t k = first; k < last; ++k) {
        PredictedStart& d = scratch.predicted[size_t(k)];
        d.start = random;
        const DropletPosition place = dropletFirstPlace(n, random);
        d.block = regionBlock(n, place);
        scratch.placed[size_t(k)] = {dropletCentre(n, place), scratch.regions.owner[size_t(d.block)]};
    }
    return random;
}

// The processor's time stamp, to measure what a block's droplets cost (DropletRegions.h).
inline uint64_t timeStamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

struct Stretch {
    ParallelDropletsState& scratch;
    StridedPositions store;
    int32_t n;
    const CompactBrush& brush;
    const PlanetSettings& settings;
    int32_t size;
    float nearSquared; // droplets whose centres are closer than this (squared) may touch the same vertex
    // A droplet around a place closer than this (squared) to another's centre may touch what that one
    // touches: the one's reach and the other's touch (DropletReach.h).
    float touchNearSquared;
    ErosionMaps* maps; // recorded into, when not null
    uint64_t number;   // of the stretch (DropletOutcome)
    // Whether the droplets list what they move: not while everything counts as moved already
    // (MovedVertices), as in batch mode once its first droplets have listed as many as the planet has.
    bool notesMoves;
    Random15 start; // before its first droplet

    // The threads that have predicted their share of the starts (predictShare).
    alignas(64) std::atomic<uint32_t> sharesPredicted{0};

    // The first droplet that drew more than three numbers, or failed: read by every running droplet,
    // written once at most.
    alignas(64) std::atomic<int32_t> firstOff{std::numeric_limits<int32_t>::max()};

    bool done(int32_t k) const { return isDone(scratch.outcomes[size_t(k)], number); }

    // Predicts this thread's share of the stretch's starts (the generator jumps to it), then waits for
    // the other threads' shares: each thread looks through them all. Predicted on one thread, they held
    // every other thread up.
    void predictShare(unsigned thread) {
        const unsigned shares = scratch.regions.threads;
        if (thread >= shares) return;
        const auto bound = [&](unsigned share) { return int32_t(int64_t(size) * share / shares); };
        Random15 random = start;
        random.advance(3u * uint64_t(bound(thread)));
        random = predictStarts(scratch, n, random, bound(thread), bound(thread + 1));
        if (thread + 1 == shares) scratch.predicted[size_t(size)].start = random;
        sharesPredicted.fetch_add(1, std::memory_order_acq_rel);
        spinThen(
            2000, [&] { return sharesPredicted.load(std::memory_order_acquire) == shares; },
            [] { std::this_thread::yield(); });
    }
    unsigned ownerOf(int32_t k) const { return scratch.placed[size_t(k)].thread; }
    bool onBorder(int32_t k) const {
        return scratch.regions.border[size_t(scratch.predicted[size_t(k)].block)];
    }

    float distanceSquared(int32_t j, int32_t k) const {
        const glm::vec3 d = scratch.placed[size_t(j)].centre - scratch.placed[size_t(k)].centre;
        return glm::dot(d, d);
    }
    bool near(int32_t j, int32_t k) const {
        return !(distanceSquared(j, k) >= nearSquared); // a centre that is not a number is near everything
    }

    // Where to look for the other threads' droplets that may hold droplet k of `thread` back: from the
    // first any of them had not finished, as far as this thread knows, read again only when what it
    // knew is not past k, as the line the other writes goes between the cores at every read.
    int32_t firstToLookAt(int32_t k, unsigned thread) const {
        DropletThread& own = scratch.threads[thread];
        int32_t first = k;
        for (unsigned u = 0; u < own.seen.size(); ++u) {
            if (u == thread) continue;
            if (own.seen[u] < k)
                own.seen[u] = scratch.progress[u].firstUnfinished.load(std::memory_order_acquire);
            first = std::min(first, own.seen[u]);
        }
        return first;
    }
    // The first droplet from `from` on, before droplet k, of another thread, near k and unfinished, that
    // k must wait for before it starts; or -1. What comes before `from` near k has finished. The others
    // near k and unfinished become its `guards`, where there is room and where k's thread may wait for
    // them in the middle of k: only for droplets before `ownFirst`, the thread's earliest unfinished
    // droplet but k (or -1: none). Then a thread never holds back, in a wait, a droplet of its own that
    // the awaited droplet waits for.
    int32_t blockerOf(int32_t k, unsigned thread, int32_t from, int32_t ownFirst, Guards& guards) const {
        guards.count = 0;
        if (from >= k || !onBorder(k)) return -1;
        const DropletThread& own = scratch.threads[thread];
        for (int32_t j = std::max(from, firstToLookAt(k, thread)); j < k; ++j) {
            const float d2 = distanceSquared(j, k);
            if (d2 >= nearSquared) continue; // as near(): a centre that is not a number is near everything
            const unsigned u = ownerOf(j);
            if (u == thread || j < own.seen[u] || done(j)) continue;
            if (!(d2 >= touchNearSquared) || (ownFirst >= 0 && j > ownFirst) || guards.count == Guards::kMost)
                return j;
            guards.add(j, scratch.placed[size_t(j)].centre);
        }
        return -1;
    }

    // Where to look again for what droplet k waits for, once `blocker` (or -1) has finished.
    static int32_t lookFromAfter(int32_t k, int32_t blocker, const Guards& guards) {
        int32_t from = blocker >= 0 ? blocker : k;
        for (int32_t m = 0; m < guards.count; ++m) from = std::min(from, guards.droplets[m]);
        return from;
    }

    // Waits for what droplet k, its thread's earliest unfinished, must wait for before it starts, from
    // `from` on, and leaves its guards in `guards`.
    void waitForNeighbours(int32_t k, unsigned thread, int32_t from, Guards& guards) {
        bool hadToWait = false;
        for (int32_t j = blockerOf(k, thread, from, -1, guards); j >= 0;
             j = blockerOf(k, thread, from, -1, guards)) {
            hadToWait = true;
            waitUntilDone(scratch.outcomes[size_t(j)], number);
        }
        if (hadToWait) ++scratch.threads[thread].waited;
    }

    void run(int32_t k, unsigned thread, int32_t putOff, Guards& guards) {
        DropletThread& own = scratch.threads[thread];
        const uint64_t started = timeStamp();
        const size_t undoFirst = own.noted, mapUndoFirst = own.mapNoted;
        const bool noting = mayBeUndone(k, putOff, thread, own, firstOff);
        UndoablePositions positions{store,      brush,  own, scratch,          noting,
                                    notesMoves, guards, n,   touchNearSquared, number};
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
        own.blockCost[size_t(scratch.predicted[size_t(k)].block)] += double(timeStamp() - started);
        if (positions.waited) ++own.waited;
    }

    void markDone(int32_t k) { scratch.outcomes[size_t(k)].doneIn.store(number, std::memory_order_release); }

    // Runs droplet k, whose earlier neighbours have finished but for its guards, unless it lies past a
    // shift.
    void runInTurn(int32_t k, unsigned thread, int32_t putOff, Guards& guards) {
        // Past a droplet that drew more, every start is wrong: nothing to run.
        if (scratch.pastAShift == PastAShift::RunAndUndo || k <= firstOff.load(std::memory_order_acquire))
            run(k, thread, putOff, guards);
        markDone(k);
    }

    void publish(unsigned thread, int32_t firstUnfinished) {
        scratch.progress[thread].firstUnfinished.store(firstUnfinished, std::memory_order_release);
    }

    void prefetchStart(int32_t k) const {
        Random15 ahead = scratch.predicted[size_t(k)].start;
        prefetchAround(store, n, dropletStart(n, ahead), brush.reach + 1, PrefetchFor::Reading);
    }

    // Whether droplet k lies near one of the first `count` droplets this thread put off.
    bool nearAPutOff(int32_t k, const PutOffs& putOffs, int32_t count) const {
        for (int32_t m = 0; m < count; ++m)
            if (near(putOffs.items[m].droplet, k)) return true;
        return false;
    }

    // Runs the droplets put off that need wait no longer, in order; returns whether any ran.
    bool runPutOffsThatCan(unsigned thread) {
        PutOffs& putOffs = scratch.threads[thread].putOffs;
        Guards guards;
        int32_t kept = 0;
        for (int32_t m = 0; m < putOffs.count; ++m) {
            PutOff p = putOffs.items[m];
            if (p.waitingFor >= 0 && !done(p.waitingFor)) {
                putOffs.items[kept++] = p;
                continue;
            }
            const int32_t ownFirst = kept > 0 ? putOffs.items[0].droplet : -1;
            p.waitingFor = blockerOf(p.droplet, thread, p.lookFrom, ownFirst, guards);
            p.lookFrom = lookFromAfter(p.droplet, p.waitingFor, guards);
            if (p.waitingFor >= 0 || nearAPutOff(p.droplet, putOffs, kept)) {
                putOffs.items[kept++] = p;
                continue;
            }
            runInTurn(p.droplet, thread, ownFirst, guards);
        }
        const bool ran = kept < putOffs.count;
        putOffs.count = kept;
        return ran;
    }

    // Waits for the first droplet put off to need wait no longer, and runs it.
    void runFirstPutOff(unsigned thread) {
        PutOffs& putOffs = scratch.threads[thread].putOffs;
        const PutOff first = putOffs.items[0];
        Guards guards;
        waitForNeighbours(first.droplet, thread, first.lookFrom, guards);
        runInTurn(first.droplet, thread, -1, guards);
        std::copy(putOffs.items + 1, putOffs.items + putOffs.count, putOffs.items);
        --putOffs.count;
    }

    // Runs this thread's droplets in order. One that would wait for another thread's droplet near it is
    // put off, and the next runs instead if it lies far from every droplet put off and need not wait
    // either: droplets whose balls do not meet give the same terrain in either order (docs/design.md,
    // "Determinism"). A thread waits only for earlier droplets, and the earliest unfinished droplet waits
    // for none, so some thread can always go on.
    void work(unsigned thread) {
        // Threads beyond the regions' have no droplets: with more threads than cores, each region's
        // thread would otherwise wait for the others' to be given a core.
        if (thread >= scratch.regions.threads) return;
        DropletThread& own = scratch.threads[thread];
        own.droplets.clear();
        for (int32_t k = 0; k < size; ++k)
            if (ownerOf(k) == thread) own.droplets.push_back(k);
        own.seen.assign(scratch.regions.threads, 0);
        PutOffs& putOffs = own.putOffs;
        putOffs.count = 0;
        const size_t count = own.droplets.size();
        // This thread's first unfinished droplet, once the one at i (or none) is the next to run.
        const auto publishBefore = [&](size_t i) {
            publish(thread,
                    putOffs.count > 0 ? putOffs.items[0].droplet : (i < count ? own.droplets[i] : size));
        };
        publishBefore(0);
        Guards guards;
        for (size_t i = 0; i < count; ++i) {
            const int32_t k = own.droplets[i];
            if (i + 1 < count) prefetchStart(own.droplets[i + 1]);
            if (putOffs.count > 0 && runPutOffsThatCan(thread)) publishBefore(i);
            bool putOff = false;
            for (;;) {
                const int32_t ownFirst = putOffs.count > 0 ? putOffs.items[0].droplet : -1;
                const int32_t blocker = blockerOf(k, thread, 0, ownFirst, guards);
                if (blocker < 0 && !nearAPutOff(k, putOffs, putOffs.count)) break;
                if (putOffs.count < PutOffs::kMost) {
                    putOffs.items[putOffs.count++] = {k, blocker, lookFromAfter(k, blocker, guards)};
                    ++own.putOff;
                    putOff = true;
                    break;
                }
                runFirstPutOff(thread);
                runPutOffsThatCan(thread);
                publishBefore(i);
            }
            if (putOff) continue;
            runInTurn(k, thread, putOffs.count > 0 ? putOffs.items[0].droplet : -1, guards);
            publishBefore(i + 1);
        }
        while (putOffs.count > 0) {
            runFirstPutOff(thread);
            runPutOffsThatCan(thread);
            publishBefore(count);
        }
        publish(thread, size);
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

// Stretches between two cuts of the regions: cutting often follows the work as the terrain changes,
// but each block that changes thread takes its vertices to another core.
constexpr int32_t kStretchesBetweenCuts = 16;

// Cuts the regions again from what the droplets of each block cost lately, the stretches before counting
// half as much each time.
void shareOutAgain(ParallelDropletsState& scratch) {
    DropletRegions& regions = scratch.regions;
    for (int32_t b = 0; b < kRegionBlocks; ++b) {
        double cost = 0.5 * regions.cost[size_t(b)];
        for (DropletThread& own : scratch.threads) cost += std::exchange(own.blockCost[size_t(b)], 0.0);
        regions.cost[size_t(b)] = cost;
    }
    shareRegions(regions);
}

// Runs one stretch of at most `count` droplets from `random`; returns how many it kept, and leaves
// `random` after the last of them.
int32_t runStretch(ParallelDropletsState& scratch, StridedPositions store, int32_t n,
                   const CompactBrush& brush, const PlanetSettings& settings, Random15& random, int32_t count,
                   float nearSquared, float touchNearSquared, MovedVertices& moved, ErosionMaps* maps,
                   WorkerPool& pool) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const int32_t size = std::min(count, scratch.stretchSize);
    ++scratch.stretch;
    // Nothing finished yet: read before a thread has said where it starts, its progress says so.
    for (size_t t = 0; t < scratch.threads.size(); ++t)
        scratch.progress[t].firstUnfinished.store(0, std::memory_order_relaxed);
    const bool notesMoves = !moved.everything;
    Stretch stretch{
        scratch, store,           n,          brush, settings, size, nearSquared, touchNearSquared,
        maps,    scratch.stretch, notesMoves, random};
    const Clock::time_point parallelStart = Clock::now();
    pool.run([&](unsigned thread) {
        stretch.predictShare(thread);
        stretch.work(thread);
    });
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
    scratch.counts.droplets += kept;

    for (DropletThread& own : scratch.threads) {
        scratch.counts.waited += std::exchange(own.waited, 0);
        scratch.counts.putOff += std::exchange(own.putOff, 0);
        moved.vertices.insert(moved.vertices.end(), own.moved.vertices.begin(), own.moved.vertices.end());
        moved.squareCentres.insert(moved.squareCentres.end(), own.moved.squareCentres.begin(),
                                   own.moved.squareCentres.end());
        own.moved.vertices.clear();
        own.moved.squareCentres.clear();
        own.noted = 0;
        own.mapNoted = 0;
    }
    if (++scratch.stretchesMeasured == kStretchesBetweenCuts) {
        scratch.stretchesMeasured = 0;
        shareOutAgain(scratch);
    }
    const Clock::time_point end = Clock::now();
    scratch.counts.parallelSeconds += std::chrono::duration<double>(parallelEnd - parallelStart).count();
    scratch.counts.serialSeconds +=
        std::chrono::duration<double>((parallelStart - start) + (end - parallelEnd)).count();
    return kept;
}

// Two megabytes of notes a thread.
constexpr size_t kNotesAhead = size_t(1) << 17;
// Room for what a thread's droplets move in a busy stretch (a square a step inside a face, single
// vertices near its edges), 256 kB a thread: grown on demand instead, each thread's lists would creep up
// to their largest stretch over the first minutes, the more the more threads.
constexpr size_t kMovedAhead = size_t(1) << 15;

// The droplets of one stretch: 256 a thread, and enough for each thread's region to get work of about
// the same cost as the others' (a quarter run all their steps, more than half end at once), few enough
// that the undo notes stay small.
int32_t stretchSize(unsigned threads) {
    return int32_t(256u * std::max(4u, threads));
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
        const size_t size = size_t(stretchSize(threads));
        for (DropletThread& own : scratch.threads) {
            if (own.undo.size() < kNotesAhead) own.undo.resize(kNotesAhead);
            own.droplets.reserve(size);
            own.seen.reserve(threads);
            if (own.blockCost.size() != size_t(kRegionBlocks)) own.blockCost.assign(kRegionBlocks, 0.0);
            own.moved.vertices.reserve(kMovedAhead);
            own.moved.squareCentres.reserve(kMovedAhead);
        }
        if (scratch.progressCount != threads) {
            scratch.progress = std::make_unique<ThreadProgress[]>(threads);
            scratch.progressCount = threads;
        }
        if (size_t(scratch.stretchSize) != size) {
            scratch.predicted.resize(size + 1);
            scratch.placed.resize(size);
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
    // A region a core: more would only take turns on the cores, each waiting for the others' turns.
    const unsigned regionCount = std::min(threads, usableCores());
    const double reach = dropletReach(n, settings.maxDropletLifetime, brush.reach);
    const double near = 2.0 * reach, touchNear = reach + dropletTouch(n, brush.reach);
    // Every droplet may meet every other, or every droplet draws a fresh direction at its first step
    // (an inertia of 1 keeps the zero heading it starts with), or there is one core: one after another,
    // without the notes.
    if (near >= 2.0 || !(settings.inertia < 1.0f) || regionCount < 2) {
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
        if (scratch.regions.n != n || scratch.regions.near != near || scratch.regions.threads != regionCount)
            scratch.regions = makeDropletRegions(n, near, regionCount);
        keepMovedVerticesBounded(moved, store.size(), brush.reach);
        const int64_t shifted = scratch.counts.shifted;
        done += runStretch(scratch, store, n, brush, settings, random, count - done, float(near * near),
                           float(touchNear * touchNear), moved, maps, *hold.pool());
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
