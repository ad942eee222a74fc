/*
 * Fills the settings from a preset argument, either by resetting them to their defaults or by
 * loading the file the name resolves to, and reports the outcome on the given streams.
 */
#include "batch/StartPreset.h"

#include <filesystem>
#include <ostream>
#include <vector>

#include "io/Presets.h"
#include "io/ResourceFolders.h"

bool loadStartPreset(const std::string& given, PlanetSettings& settings, std::ostream* out, std::ostream& err,
                     SettingsUse use) {
    std::error_code error;
    // A file that happens to bear the default name wins over the built-in defaults. The error_code
    // overload keeps a failed lookup from throwing; it then counts as absent.
    if (given == kDefaultPresetName && !std::filesystem::exists(given, error)) {
        settings = presetDefaults(settings);
        if (out) *out << "Every setting at its default" << std::endl;
        return true;
    }
    std::vector<std::string> clamped;
    const FileResult loaded = loadPreset(presetFileFor(given), settings, &clamped, use);
    if (!loaded.ok) {
        // The shipped names help only when what was given is not there at all.
        err << loaded.message << (std::filesystem::exists(given, error) ? "" : shippedPresetsNote())
            << std::endl;
        return false;
    }
    if (out) *out << loaded.message << std::endl;
    for (const std::string& note : clamped)
        err << given << ": " << note << ", as the controls would." << std::endl;
    return true;
}
