#pragma once
// An export written on a thread of its own, so the window goes on drawing, turning and zooming while a
// large file is written. What it reads must not change until it has ended: the frame loop holds erosion
// and rebuilds back while running() (the settings it needs it holds as a copy).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "io/FileResult.h"
#include "io/Png16.h"

class ExportJob {
public:
    using Work = std::function<FileResult(const PngProgress& progress)>;

    ExportJob() = default;
    ~ExportJob(); // waits for a file still being written
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Starts writing `file` with `work` unless another export is still running (false then).
    bool start(std::string file, Work work);
    bool running() const { return mRunning.load(); }
    // The outcome once the work has ended, once; nullopt while it runs and after it was taken.
    std::optional<FileResult> takeOutcome();

    // The fraction written (0 until the writer says; meshes do not) and "Writing heightmap.png".
    float fraction() const;
    std::string label() const { return "Writing " + mFile; }

private:
    std::thread mThread;
    std::atomic<bool> mRunning{false};
    std::atomic<int64_t> mRowsDone{0};
    std::atomic<int64_t> mRows{0};
    std::mutex mOutcomeLock;
    std::optional<FileResult> mOutcome;
    std::string mFile;
};
