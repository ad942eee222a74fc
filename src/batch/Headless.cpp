/*
 * Runs the options parsed from the arguments, or returns the parser's exit status.
 */
#include "batch/Headless.h"

#include <iostream>
#include <unistd.h>

int runCommandLine(int argc, char** argv, BatchEntry entry) {
    int exitCode = 0;
    const std::optional<HeadlessOptions> options =
        parseCommandLine(argc, argv, std::cout, std::cerr, exitCode, entry);
    if (!options) return exitCode;
    // Tests stderr, so piping stdout leaves this flag unchanged.
    return runHeadless(*options, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
