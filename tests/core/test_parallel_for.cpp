// The parallel loop and the thread pool when memory runs out: a chunk's exception reaches the caller
// (it must not end the program from a worker), and a thread that cannot be started costs speed, never
// an index or an abort.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <system_error>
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
