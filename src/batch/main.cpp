// geodrome-batch: batch mode alone, with no window system or GL library to load.
#include "batch/Headless.h"

int main(int argc, char** argv) {
    return runCommandLine(argc, argv, BatchEntry::GeodromeBatch);
}
