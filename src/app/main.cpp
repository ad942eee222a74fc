#include <cstdlib>

#include "app/Application.h"
#include "batch/Headless.h"

int main(int argc, char** argv) {
    if (argc > 1)
        return runCommandLine(
            argc, argv, BatchEntry::GeodromeHeadless); // batch mode or --help; the window takes no arguments
    static Application* application = new Application();
    if (!application->initialised) return EXIT_FAILURE; // start-up failed: no frame loop, no teardown
    application->run();
    delete application;
    return 0;
}
