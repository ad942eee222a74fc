// GEODROME_THREADS as the programs apply it at start-up: a count sets it, anything else is named and the
// system's cores are used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "planet/WorkerCount.h"

namespace {

struct ThreadsCase {
    const char* value; // nullptr: unset
    unsigned count;    // 0: the system's cores
    bool named;        // the value is reported as not a count
};

class WorkerCountFromEnvironment : public testing::TestWithParam<ThreadsCase> {
protected:
    void TearDown() override {
        unsetenv("GEODROME_THREADS");
        setWorkerCount(0);
    }
};

TEST_P(WorkerCountFromEnvironment, SetsTheCountOrSaysWhyNot) {
    const ThreadsCase c = GetParam();
    setWorkerCount(7);
    if (c.value) setenv("GEODROME_THREADS", c.value, 1);
    const std::string problem = applyWorkerCountFromEnvironment();
    const unsigned cores = std::min(usableCores(), kMostWorkers);
    if (!c.value || !*c.value) {
        EXPECT_EQ(workerCount(), 7u) << "unset or empty: the count is left as it was";
    } else {
        EXPECT_EQ(workerCount(), c.count ? c.count : cores);
    }
    if (c.named)
        EXPECT_EQ(problem, "GEODROME_THREADS=" + std::string(c.value) +
                               " is not a thread count from 1 to 256; using " + std::to_string(cores) + ".");
    else
        EXPECT_EQ(problem, "");
}

INSTANTIATE_TEST_SUITE_P(Values, WorkerCountFromEnvironment,
                         testing::Values(ThreadsCase{nullptr, 0, false}, ThreadsCase{"", 0, false},
                                         ThreadsCase{"3", 3, false}, ThreadsCase{"256", 256, false},
                                         ThreadsCase{"0", 0, true}, ThreadsCase{"257", 0, true},
                                         ThreadsCase{"two", 0, true}, ThreadsCase{"4x", 0, true}));

} // namespace

#if defined(__linux__)
// A process started on fewer cores than the machine has (taskset) counts only those.
TEST(UsableCores, AreTheOnesTheThreadMayRunOn) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const unsigned onOne = usableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(onOne, 1u);
    EXPECT_EQ(usableCores(), unsigned(CPU_COUNT(&before)));
}
#endif
