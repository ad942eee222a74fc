/*
 * Runs file writers on one background thread, in the order they were asked for, while the caller
 * polls for progress and outcomes. start launches the thread or adds to the queue, and writeAll
 * works through that queue before it ends. The lock keeps queueing and ending from overlapping;
 * the row counters are atomics, so fraction needs no lock.
 */
#include "ui/ExportJob.h"

#include <utility>

#include "io/ProgressText.h"

ExportJob::~ExportJob() {
    // writeAll returns only once the queue is empty, so this join waits for the queued files too.
    if (mThread.joinable()) mThread.join();
}

std::optional<std::string> ExportJob::start(std::string file, Work work) {
    {
        // The thread takes the next file under the same lock, so it either sees this one queued or has
        // already ended and cleared mRunning.
        const std::lock_guard<std::mutex> lock(mLock);
        if (running()) {
            std::string after = mPending.empty() ? mFile : mPending.back().file;
            mPending.push_back({std::move(file), std::move(work)});
            return after;
        }
        mFile = std::move(file);
    }
    // A thread that has ended stays joinable until it is joined, and assigning over a joinable
    // std::thread terminates the program.
    if (mThread.joinable()) mThread.join();
    mRowsDone = 0;
    mRows = 0;
    // Set before the thread exists: set afterwards, it could overwrite the false of a thread that
    // had already finished.
    mRunning = true;
    mThread = std::thread([this, work = std::move(work)]() mutable { writeAll(std::move(work)); });
    return std::nullopt;
}

void ExportJob::writeAll(Work work) {
    const PngProgress progress = [this](int32_t rows, int32_t height) {
        mRows = height;
        mRowsDone = rows;
    };
    for (;;) {
        FileResult result = work(progress);
        const std::lock_guard<std::mutex> lock(mLock);
        // Stored before mRunning is cleared, so whoever sees running() turn false finds the
        // outcome waiting.
        mOutcomes.push_back(std::move(result));
        if (mPending.empty()) {
            mRunning = false;
            return;
        }
        mFile = std::move(mPending.front().file);
        work = std::move(mPending.front().work);
        mPending.pop_front();
        mRowsDone = 0;
        mRows = 0;
    }
}

std::optional<FileResult> ExportJob::takeOutcome() {
    const std::lock_guard<std::mutex> lock(mLock);
    if (mOutcomes.empty()) return std::nullopt;
    FileResult outcome = std::move(mOutcomes.front());
    mOutcomes.pop_front();
    return outcome;
}

float ExportJob::fraction() const {
    const int64_t rows = mRows.load();
    return rows > 0 ? float(progressFraction(mRowsDone.load(), rows)) : 0.0f;
}

std::string ExportJob::label() const {
    const std::lock_guard<std::mutex> lock(mLock);
    return "Writing " + mFile;
}

std::vector<std::string> ExportJob::queued() const {
    const std::lock_guard<std::mutex> lock(mLock);
    std::vector<std::string> files;
    for (const Pending& pending : mPending) files.push_back(pending.file);
    return files;
}
