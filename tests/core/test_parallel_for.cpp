// The parallel loop and the thread pool: every index handled once by loops on the shared pool's kept
// threads, from two threads at once and from inside a loop's body; and when memory runs out, a chunk's
// exception reaches the caller (it must not end the program from a worker), and a thread that cannot be
// started costs speed, never an index or an abort.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "planet/ParallelFor.h"
#include "planet/WorkerCount.h"
#include "planet/WorkerPool.h"
#include "support/AddressSpace.h"

namespace {

class ParallelForOnFourThreads : public testing::Test {
protected:
    void SetUp() override { setWorkerCount(4); }
    void TearDown() override { setWorkerCount(0); }
};

// The threads each loop's chunks ran on.
std::set<std::thread::id> threadsOfALoop(size_t count) {
    std::mutex lock;
    std::set<std::thread::id> ids;
    parallelFor(count, 1, [&](size_t, size_t) {
        const std::lock_guard<std::mutex> guard(lock);
        ids.insert(std::this_thread::get_id());
    });
    return ids;
}

TEST_F(ParallelForOnFourThreads, RunsOnKeptThreadsAsManyAsTheWorkerCount) {
    const std::set<std::thread::id> first = threadsOfALoop(4000);
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(threadsOfALoop(4000), first) << "the same threads, not new ones";
    EXPECT_EQ(threadsOfALoop(2).size(), 2u) << "a loop of two chunks";
    setWorkerCount(3);
    EXPECT_EQ(threadsOfALoop(4000).size(), 3u) << "the pool made again for the new count";
}

// Each index of a loop of `count` visited once, and the sum its body makes is the sum of the indices.
void expectEveryIndexOnce(size_t count, size_t minChunk, bool nested) {
    std::vector<std::atomic<int>> visits(count);
    std::atomic<uint64_t> sum{0};
    auto visit = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            visits[i]++;
            sum += i;
        }
    };
    parallelFor(count, minChunk, [&](size_t begin, size_t end) {
        if (nested)
            parallelFor(end - begin, minChunk, [&](size_t b, size_t e) { visit(begin + b, begin + e); });
        else
            visit(begin, end);
    });
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(visits[i].load(), 1) << i;
    EXPECT_EQ(sum.load(), uint64_t(count) * (count - 1) / 2);
}

TEST_F(ParallelForOnFourThreads, ALoopInsideALoopsBodyRunsWhereItIs) {
    expectEveryIndexOnce(100000, 16, true);
}

// Two threads in loops at once (the window's main thread and its export thread): one holds the pool,
// the other finds it held and runs its chunks itself; each gets its whole result, every round.
TEST_F(ParallelForOnFourThreads, TwoCallersAtOnceEachGetTheirWholeResult) {
    constexpr int kRounds = 200;
    std::atomic<int> ready{0};
    auto caller = [&](size_t count) {
        ready++;
        while (ready.load() < 2) std::this_thread::yield(); // both start at once; each is about to
        for (int round = 0; round < kRounds; ++round) expectEveryIndexOnce(count + size_t(round), 64, false);
    };
    std::thread other(caller, size_t(30000));
    caller(20000);
    other.join();
}

TEST_F(ParallelForOnFourThreads, AChunksFailureReachesTheCallerAfterEveryChunkEnded) {
    const size_t count = 4000;
    std::vector<std::atomic<int>> visits(count);
    auto body = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) visits[i]++;
        if (begin > 0 && begin <= count / 2 && end > count / 2) throw std::bad_alloc();
    };
    EXPECT_THROW(parallelFor(count, 16, body), std::bad_alloc);
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(visits[i].load(), 1) << i;
}

TEST_F(ParallelForOnFourThreads, TheFirstChunksFailureIsTheOneThrown) {
    auto body = [](size_t begin, size_t) {
        if (begin == 0) throw std::runtime_error("first");
        throw std::runtime_error("later");
    };
    try {
        parallelFor(4000, 16, body);
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
}

// Ends the process with body()'s status after limiting its address space so that no thread's stack
// (8 MB each) fits. Run as a death test in the "threadsafe" style, which starts the test program afresh
// for it: a process that has run threads before keeps their stacks for reuse, and a new thread would
// start in one of those without asking for memory.
[[noreturn]] void exitWithoutRoomForThreads(int (*body)()) {
    limitAddressSpace(size_t(2) << 20);
    std::_Exit(body());
}

TEST_F(ParallelForOnFourThreads, RunsEveryChunkHereWhenNoThreadCanStart) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 1: an index missed or run twice; an abort: the loop ended the program.
    EXPECT_EXIT(exitWithoutRoomForThreads([] {
                    static int visits[4000] = {};
                    parallelFor(4000, 16, [](size_t begin, size_t end) {
                        for (size_t i = begin; i < end; ++i) visits[i]++;
                    });
                    for (const int v : visits)
                        if (v != 1) return 1;
                    return 0;
                }),
                testing::ExitedWithCode(0), "");
}

TEST(WorkerPoolWithoutMemory, ThrowsAndLeavesNoThreadRunning) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 1: the pool started with no room for its threads; an abort: it ended the program.
    EXPECT_EXIT(exitWithoutRoomForThreads([] {
                    try {
                        WorkerPool pool(4);
                    } catch (const std::system_error&) {
                        return 0;
                    }
                    return 1;
                }),
                testing::ExitedWithCode(0), "");
}

} // namespace
