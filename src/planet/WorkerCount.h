#pragma once
// How many threads the planet's work spreads over: the cores this process may use (usableCores), unless
// setWorkerCount says otherwise (the programs apply GEODROME_THREADS=N at start-up, batch mode's --threads
// after it; tests and benchmarks set it). No result depends on it, only the time taken.
#include <cstdint>
#include <string>

inline constexpr unsigned kMostWorkers = 256;

// At least 1, at most kMostWorkers.
unsigned workerCount();
// 0 goes back to the cores this process may use; more than kMostWorkers is kMostWorkers.
void setWorkerCount(unsigned count);
// A thread count as written in GEODROME_THREADS or --threads: a whole number from 1 to kMostWorkers, or
// 0 when the text is not one.
unsigned parseWorkerCount(const char* text);
// For a program's start: applies GEODROME_THREADS when it is set. Returns the problem to report when it
// is set but not a count from 1 to kMostWorkers (then the usable cores are used), "" otherwise.
std::string applyWorkerCountFromEnvironment();

// The cores this process may run on: those its affinity mask allows (a process started under taskset
// gets fewer than the machine has), at least 1.
unsigned usableCores();
