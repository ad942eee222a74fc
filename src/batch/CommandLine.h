#pragma once
// Batch mode's command line: the options, their help, the usage errors, and the checks of the outputs
// made before any work.
#include <iosfwd>
#include <optional>

#include "batch/HeadlessOptions.h"

// Reads the command line. Returns the options to run with, or nothing when the program should end at
// once with `exitCode` (0 after --help or --version; kExitUsage after a usage error, which is explained
// on `err`). Outputs are checked before anything runs: each has a name, the extension its option writes
// and a file of its own.
std::optional<HeadlessOptions> parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                std::ostream& err, int& exitCode,
                                                BatchEntry entry = BatchEntry::GeodromeHeadless);
