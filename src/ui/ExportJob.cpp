#include "ui/ExportJob.h"

#include <utility>

ExportJob::~ExportJob() {
    if (mThread.joinable()) mThread.join();
}

bool ExportJob::start(std::string file, Work work) {
    if (running()) return false;
    if (mThread.joinable()) mThread.join();
    mFile = std::move(file);
    mRowsDone = 0;
    mRows = 0;
    mRunning = true;
    mThread = std::thread([this, work = std::move(work)] {
        const PngProgress progress = [this](int32_t rows, int32_t height) {
            mRows = height;
            mRowsDone = rows;
        };
        FileResult result = work(progress);
        {
            const std::lock_guard<std::mutex> lock(mOutcomeLock);
            mOutcome = std::move(result);
        }
        mRunning = false;
    });
    return true;
}

std::optional<FileResult> ExportJob::takeOutcome() {
    const std::lock_guard<std::mutex> lock(mOutcomeLock);
    std::optional<FileResult> outcome;
    outcome.swap(mOutcome);
    return outcome;
}

float ExportJob::fraction() const {
    const int64_t rows = mRows.load();
    return rows > 0 ? float(double(mRowsDone.load()) / double(rows)) : 0.0f;
}
