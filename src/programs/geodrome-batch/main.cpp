// geodrome-batch: batch mode alone, with no window system or GL library to load.
#include <iostream>
#include <string>

#include "batch/Headless.h"
#include "io/TemporaryFiles.h"
#include "planet/WorkerCount.h"

int main(int argc, char** argv) {
    removeTemporaryFilesOnInterrupt("geodrome-batch"); // before any thread starts
    if (const std::string problem = applyWorkerCountFromEnvironment(); !problem.empty())
        std::cerr << problem << std::endl;
    return runCommandLine(argc, argv, BatchEntry::GeodromeBatch);
}
