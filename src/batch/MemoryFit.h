#pragma once
// Whether a batch run fits in memory, known before any work: what its peak is expected to be, from a model
// measured on this program, against what the machine and the process's limits leave it. A run that
// cannot fit is refused at once rather than after minutes of building and eroding.
#include <cstdint>
#include <optional>
#include <string>

#include "batch/HeadlessOptions.h"
#include "planet/ComputePath.h"

// The expected peak resident memory in bytes of a run of `options` at Mesh Detail `detail` >= 2 on `path`:
// the build and the erosion, and the most that any file asked for adds while it is written.
double expectedPeakBytes(const HeadlessOptions& options, int32_t detail, ComputePath path);

// The memory the process may still take, in bytes: the machine's MemAvailable (/proc/meminfo), less where
// an address-space or data limit (RLIMIT_AS, RLIMIT_DATA) leaves less room above what the process already
// holds. nullopt when none of them can be read.
std::optional<double> availableBytes();

// "" when a run needing `needed` bytes fits in `available`, else why not, in words for the user.
std::string memoryFitProblem(double needed, std::optional<double> available, int32_t detail);
