#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "app/Application.h"
#include "batch/Headless.h"
#include "io/Presets.h"
#include "io/ResourceFolders.h"
#include "io/TemporaryFiles.h"

// `geodrome --preset FILE` opens the window from a preset: read here, before the window, so a bad preset
// is a message and status 2 rather than a window with something else in it.
static bool loadStartPreset(const std::string& path, PlanetSettings& settings) {
    std::vector<std::string> clamped;
    const FileResult loaded = loadPreset(presetFileFor(path), settings, &clamped);
    if (!loaded.ok) {
        std::cerr << loaded.message << shippedPresetsNote() << std::endl;
        return false;
    }
    std::cout << loaded.message << std::endl;
    for (const std::string& note : clamped)
        std::cerr << path << ": " << note << ", as the controls would." << std::endl;
    return true;
}

int main(int argc, char** argv) {
    removeTemporaryFilesOnInterrupt("geodrome"); // before any thread starts, the window's included
    PlanetSettings settings;
    if (argc > 1) { // batch mode, --help, --version, or the window from a preset
        int exitCode = 0;
        const std::optional<HeadlessOptions> options =
            parseCommandLine(argc, argv, std::cout, std::cerr, exitCode, BatchEntry::GeodromeHeadless);
        if (!options) return exitCode;
        if (!options->openWindow)
            return runHeadless(*options, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
        if (!loadStartPreset(options->preset, settings)) return kExitUsage;
    }
    static Application* application = new Application(settings);
    if (!application->initialised) return EXIT_FAILURE; // start-up failed: no frame loop, no teardown
    application->run();
    delete application;
    return 0;
}
