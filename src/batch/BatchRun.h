#pragma once
// Batch mode's run: the planet built from the options, eroded through its whole budget and written to
// every file asked for, with what happened said on the way.
#include <iosfwd>

#include "batch/HeadlessOptions.h"

// Builds, erodes and exports. Outcomes go to `out`, problems to `err`; the progress bars, redrawn in
// place, go to `err` only when `showProgress` is set (a terminal is watching). Returns the exit status.
// `options` are as parseCommandLine gives them (their settings checked already).
int runHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err, bool showProgress);
