// Every benchmark program takes GEODROME_THREADS as the Geodrome programs do, before its benchmarks run.
#include <iostream>
#include <string>

#include "planet/WorkerCount.h"

namespace {

const bool gApplied = [] {
    if (const std::string problem = applyWorkerCountFromEnvironment(); !problem.empty())
        std::cerr << problem << std::endl;
    return true;
}();

} // namespace
