#pragma once
// Child processes for tests: started by fork, waited for with a bound, never left running.
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using Clock = std::chrono::steady_clock;

// Runs `body` in a child process that exits with its status; the parent gets the child's pid.
inline pid_t forkChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

// The wait status of `pid` once it ends, or nullopt (and the child killed) when it is still running
// after `limit`: a hang fails the test instead of stopping the run.
inline std::optional<int> waitForChild(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        if (ended < 0) return std::nullopt;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// True once `condition()` holds, false when `limit` passes first.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A pid that no process has: a child's, once it has ended and been waited for.
inline pid_t endedPid() {
    const pid_t pid = forkChild([] { return 0; });
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// `command` (one program and its arguments) for a shell, stopped if it still runs after `limit` and
// killed ten seconds later: the shell then ends with status 124 or 137.
inline std::string boundedCommand(const std::string& command, std::chrono::seconds limit) {
    return "timeout -k 10 " + std::to_string(limit.count()) + " " + command;
}
