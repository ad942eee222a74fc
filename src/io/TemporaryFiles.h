#pragma once
// The temporary files being written at this moment (AtomicFile's), so that a run stopped by SIGINT,
// SIGTERM or SIGHUP takes them with it instead of leaving hidden files of up to hundreds of MB behind.
#include <mutex>
#include <string>

// While this lock is held no interruption removes anything: a temporary is created and registered, or
// moves from temporary to target and is forgotten, as one step.
std::unique_lock<std::mutex> holdTemporaryFiles();
// `temporary` is being written to become `target` (as the user named it). Called with the lock held.
void registerTemporaryFile(const std::unique_lock<std::mutex>& held, const std::string& temporary,
                           const std::string& target);
// `temporary` is gone or in place. Called with the lock held.
void forgetTemporaryFile(const std::unique_lock<std::mutex>& held, const std::string& temporary);

// The first thing main does, before any thread starts (threads take the mask of their creator): blocks
// SIGINT, SIGTERM and SIGHUP in every thread and starts one that waits for them. On one, it removes every
// registered temporary, says so on standard error ("<program>: interrupted (SIGINT); removed 1 unfinished
// file: big.png") and ends the process with status 128 + the signal (130, 143, 129).
void removeTemporaryFilesOnInterrupt(const char* program);
