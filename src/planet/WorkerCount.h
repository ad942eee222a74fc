#pragma once
// How many threads the planet's work spreads over: the cores the system reports, unless
// GEODROME_THREADS=N in the environment (read once) or setWorkerCount (batch mode's --threads) says
// otherwise. Tests and benchmarks set it; no result depends on it, only the time taken.
#include <cstdint>

inline constexpr unsigned kMostWorkers = 256;

// At least 1, at most kMostWorkers.
unsigned workerCount();
// 0 goes back to the cores the system reports; more than kMostWorkers is kMostWorkers.
void setWorkerCount(unsigned count);
// A thread count as written in GEODROME_THREADS or --threads: a whole number from 1 to kMostWorkers, or
// 0 when the text is not one.
unsigned parseWorkerCount(const char* text);
