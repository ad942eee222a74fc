// geodrome-batch: batch mode alone, with no window system or GL library to load.
#include "batch/Headless.h"
#include "io/TemporaryFiles.h"

int main(int argc, char** argv) {
    removeTemporaryFilesOnInterrupt("geodrome-batch"); // before any thread starts
    return runCommandLine(argc, argv, BatchEntry::GeodromeBatch);
}
