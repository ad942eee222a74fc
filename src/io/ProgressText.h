#pragma once
// The words of a progress bar, shared by the window's bars and batch mode's: how far the work has gone,
// as a share, a count and a percentage, and the time it took or has left.
#include <cstdint>
#include <string>

// `done` of `total` as a share from 0 to 1; 1 when there is nothing to do (`total` <= 0).
double progressFraction(int64_t done, int64_t total);

// "1,000,000 / 5,000,000"
std::string doneOfTotal(int64_t done, int64_t total);

// `fraction` (0 to 1) as a percentage with `decimals` digits after the point: "20.0%".
std::string percentText(double fraction, int decimals);

// Unfinished work (0 < `total`, `done` < `total`) in tenths of a percent, rounded but never up to
// "100.0%": "99.9%" for 999,999 of 1,000,000.
std::string percentBelowFull(int64_t done, int64_t total);

// The clock time at the end of a bar: "0:12 taken" once `finished`, else "0:12 left".
std::string timeText(double seconds, bool finished);
