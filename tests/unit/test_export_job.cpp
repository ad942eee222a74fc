// Exports on their own thread: one written at a time, the rest queued and written in the order asked
// for, progress readable while one runs, each outcome handed over once.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/ExportJob.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(10);

// A writer held until the test lets it go, for at most kPatience: a test that fails before letting it
// go still ends (the promises outlive the job, whose end waits for the writer).
void holdUntil(const std::shared_future<void>& released) {
    released.wait_for(kPatience);
}

// Waits until the job has ended, for at most kPatience; false if it has not.
bool endsInTime(const ExportJob& job) {
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (job.running()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ExportJob, ReportsProgressWhileItRunsAndHandsItsOutcomeOverOnce) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> halfway;
    ExportJob job;
    EXPECT_FALSE(job.start("big.png", [&](const PngProgress& progress) {
        progress(50, 200);
        halfway.set_value();
        holdUntil(released);
        progress(200, 200);
        return FileResult{true, "Wrote big.png"};
    })) << "nothing before it: it starts at once";
    ASSERT_EQ(halfway.get_future().wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(job.running());
    EXPECT_FLOAT_EQ(job.fraction(), 0.25f);
    EXPECT_EQ(job.label(), "Writing big.png");
    EXPECT_FALSE(job.takeOutcome()) << "no outcome while it runs";

    release.set_value();
    ASSERT_TRUE(endsInTime(job));
    const std::optional<FileResult> outcome = job.takeOutcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, "Wrote big.png");
    EXPECT_FALSE(job.takeOutcome()) << "handed over once";

    EXPECT_FALSE(job.start("next.glb", [](const PngProgress&) { return FileResult{false, "disk full"}; }));
    ASSERT_TRUE(endsInTime(job));
    EXPECT_EQ(job.takeOutcome()->message, "disk full");
}

TEST(ExportJob, ExportsAskedForWhileOneRunsAreWrittenAfterItInOrder) {
    const fs::path directory =
        fs::temp_directory_path() / ("geodrome-export-queue-" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    std::mutex orderLock;
    std::vector<std::string> order; // the files in the order they were written
    const auto writer = [&](const std::string& name) {
        return [&, name](const PngProgress&) {
            std::ofstream(directory / name) << name;
            const std::lock_guard<std::mutex> lock(orderLock);
            order.push_back(name);
            return FileResult{true, "Wrote " + name};
        };
    };

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    ExportJob job;
    const auto firstWriter = writer("first.png");
    ASSERT_FALSE(job.start("first.png", [&](const PngProgress& progress) {
        started.set_value();
        holdUntil(released);
        return firstWriter(progress);
    }));
    ASSERT_EQ(started.get_future().wait_for(kPatience), std::future_status::ready);

    EXPECT_EQ(job.start("second.glb", writer("second.glb")), "first.png");
    EXPECT_EQ(job.start("third.png", writer("third.png")), "second.glb") << "after the last one queued";
    EXPECT_EQ(job.queued(), (std::vector<std::string>{"second.glb", "third.png"}));
    EXPECT_EQ(job.label(), "Writing first.png");
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(fs::exists(directory / "second.glb")) << "nothing queued runs before the first ends";

    release.set_value();
    ASSERT_TRUE(endsInTime(job)) << "running() holds until the queue is empty";
    EXPECT_TRUE(job.queued().empty());
    EXPECT_EQ(order, (std::vector<std::string>{"first.png", "second.glb", "third.png"}));
    for (const char* expected : {"Wrote first.png", "Wrote second.glb", "Wrote third.png"}) {
        const std::optional<FileResult> outcome = job.takeOutcome();
        ASSERT_TRUE(outcome) << expected;
        EXPECT_EQ(outcome->message, expected);
    }
    EXPECT_FALSE(job.takeOutcome());
    for (const char* file : {"first.png", "second.glb", "third.png"})
        EXPECT_TRUE(fs::exists(directory / file)) << file;
    fs::remove_all(directory);
}

} // namespace
