#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "app/Application.h"
#include "batch/Headless.h"
#include "io/TemporaryFiles.h"
#include "planet/WorkerCount.h"

int main(int argc, char** argv) {
    removeTemporaryFilesOnInterrupt("geodrome"); // before any thread starts, the window's included
    if (const std::string problem = applyWorkerCountFromEnvironment(); !problem.empty())
        std::cerr << problem << std::endl;
    PlanetSettings settings;
    if (argc > 1) { // batch mode, --help, --version, or the window from a preset
        int exitCode = 0;
        const std::optional<HeadlessOptions> options =
            parseCommandLine(argc, argv, std::cout, std::cerr, exitCode, BatchEntry::GeodromeHeadless);
        if (!options) return exitCode;
        if (!options->openWindow)
            return runHeadless(*options, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
        // Read here, before the window, so that a bad preset is a message and status 2 rather than a
        // window with something else in it.
        if (!loadStartPreset(options->preset, settings, &std::cout, std::cerr, SettingsUse::Window))
            return kExitUsage;
    }
    static Application* application = new Application(settings);
    if (!application->initialised) return EXIT_FAILURE; // start-up failed: no frame loop, no teardown
    application->run();
    delete application;
    return 0;
}
