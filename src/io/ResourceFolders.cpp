/*
 * Finds the program's data folders by trying a fixed list of places, and answers questions about
 * the shipped presets from the first preset folder that exists. Nothing is cached: each query
 * searches the disk again, so the answers follow the working directory and the files present at
 * that moment. A folder that is not found shows up as an empty string or an empty list.
 */
#include "io/ResourceFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

#ifndef GEODROME_INSTALLED_DATA
#define GEODROME_INSTALLED_DATA "/usr/local/share/geodrome"
#endif

std::vector<std::string> resourceFolderCandidates(const std::string& kind,
                                                  const std::string& executableFolder) {
    std::vector<std::string> candidates = {(fs::path("Resources") / kind).string()};
    if (!executableFolder.empty()) {
        candidates.push_back((fs::path(executableFolder) / "Resources" / kind).string());
        // One level up from the executable's folder: /opt/app/bin gives
        // /opt/app/share/geodrome/Presets for the kind "Presets".
        candidates.push_back((fs::path(executableFolder).parent_path() / "share" / "geodrome" / kind)
                                 .lexically_normal()
                                 .string());
    }
    candidates.push_back((fs::path(GEODROME_INSTALLED_DATA) / kind).string());
    return candidates;
}

std::string executableFolder() {
    std::error_code error;
    // Linux's link to the running program. When it cannot be read, the empty result makes
    // resourceFolderCandidates leave out the two places relative to the executable.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

namespace {

std::string presetFolder() {
    std::error_code error;
    // The first folder that exists wins even if it holds no presets; names from later candidates
    // are not merged in.
    for (const std::string& folder : resourceFolderCandidates("Presets", executableFolder()))
        if (fs::is_directory(folder, error)) return folder;
    return "";
}

} // namespace

std::vector<std::string> shippedPresetNames() {
    std::vector<std::string> names;
    const std::string folder = presetFolder();
    if (folder.empty()) return names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string shippedPresetPath(const std::string& name) {
    const std::vector<std::string> names = shippedPresetNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return "";
    return (fs::path(presetFolder()) / (name + ".json")).string();
}

std::string presetFileFor(const std::string& given) {
    std::error_code error;
    // An existing path of that name, relative to the working directory, takes precedence over a
    // shipped preset.
    if (fs::exists(given, error)) return given;
    const std::string shipped = shippedPresetPath(given);
    return shipped.empty() ? given : shipped;
}

std::string shippedPresetsNote() {
    const std::vector<std::string> names = shippedPresetNames();
    if (names.empty()) return "";
    std::string note = " (shipped presets:";
    for (size_t i = 0; i < names.size(); ++i) note += (i == 0 ? " " : ", ") + names[i];
    return note + ")";
}
