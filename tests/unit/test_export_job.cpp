// An export on its own thread: one at a time, its progress readable while it runs, its outcome once.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "ui/ExportJob.h"

TEST(ExportJob, RunsOneExportAtATimeAndHandsItsOutcomeOverOnce) {
    ExportJob job;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> halfway;
    ASSERT_TRUE(job.start("big.png", [&](const PngProgress& progress) {
        progress(50, 200);
        halfway.set_value();
        released.wait();
        progress(200, 200);
        return FileResult{true, "Wrote big.png"};
    }));
    halfway.get_future().wait();
    EXPECT_TRUE(job.running());
    EXPECT_FLOAT_EQ(job.fraction(), 0.25f);
    EXPECT_EQ(job.label(), "Writing big.png");
    EXPECT_FALSE(job.takeOutcome()) << "no outcome while it runs";
    EXPECT_FALSE(job.start("other.glb", [](const PngProgress&) { return FileResult{true, "never"}; }));

    release.set_value();
    while (job.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::optional<FileResult> outcome = job.takeOutcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, "Wrote big.png");
    EXPECT_FALSE(job.takeOutcome()) << "handed over once";

    EXPECT_TRUE(job.start("next.glb", [](const PngProgress&) { return FileResult{false, "disk full"}; }));
    while (job.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(job.takeOutcome()->message, "disk full");
}
