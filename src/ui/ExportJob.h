#pragma once
// Exports written on a thread of their own, so the window goes on drawing, turning and zooming while a
// large file is written. One is written at a time; one asked for meanwhile waits in a queue and is
// written when those before it are done, in the order they were asked for. What they read must not
// change until all have ended: the frame loop holds erosion and rebuilds back while running() (the
// settings each needs it holds as a copy).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/FileResult.h"
#include "io/Png16.h"

class ExportJob {
public:
    using Work = std::function<FileResult(const PngProgress& progress)>;

    ExportJob() = default;
    ~ExportJob(); // waits for the file being written and those queued after it
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Writes `file` with `work` now, or queues it after the exports already asked for. Returns the file
    // it waits for (the last one asked for before it), or nullopt when it starts at once.
    std::optional<std::string> start(std::string file, Work work);
    // True while an export is being written or waits in the queue.
    bool running() const { return mRunning.load(); }
    // The outcomes of the exports that have ended, one a call in the order they ended; nullopt when
    // none is left to hand over.
    std::optional<FileResult> takeOutcome();

    // The fraction written (0 until the writer says; meshes do not) and "Writing heightmap.png".
    float fraction() const;
    std::string label() const;
    // The files waiting their turn, the next first.
    std::vector<std::string> queued() const;

private:
    struct Pending {
        std::string file;
        Work work;
    };
    void writeAll(Work work); // the thread: `work`, then whatever was queued meanwhile

    std::thread mThread;
    std::atomic<bool> mRunning{false};
    std::atomic<int64_t> mRowsDone{0};
    std::atomic<int64_t> mRows{0};
    mutable std::mutex mLock; // guards what follows
    std::string mFile;        // the one being written
    std::deque<Pending> mPending;
    std::deque<FileResult> mOutcomes;
};
