#pragma once
// Threads kept waiting for short jobs that come many times a second (a window of droplets is tens of
// microseconds of work, too little to start a thread for). run(job) calls job(0) on the calling thread
// and job(1) ... job(size() - 1) on the pool's own, and returns when every call has returned. Between
// jobs a pool thread spins a little, then sleeps; with more threads than cores it sleeps at once.
// Preconditions: one caller at a time; a job neither throws nor calls run. Every loop shares one pool: see
// SharedPool.h.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // The caller counts as one; at least 1. Throws std::system_error when a thread cannot be started,
    // with none of its threads left running.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return unsigned(mThreads.size()) + 1; }
    void run(const std::function<void(unsigned)>& job);

private:
    void work(unsigned index);
    void stop();

    int mSpins = 0; // turns a waiting thread spins before it sleeps
    std::vector<std::thread> mThreads;
    const std::function<void(unsigned)>* mJob = nullptr;
    std::atomic<uint32_t> mGeneration{0}; // one more for every job, and for the end
    std::atomic<uint32_t> mRunning{0};    // pool threads still inside the current job
    bool mStopping = false;
};
