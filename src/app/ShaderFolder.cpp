#include "app/ShaderFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

#ifndef GEODROME_INSTALLED_SHADERS
#define GEODROME_INSTALLED_SHADERS "/usr/local/share/geodrome/Shaders"
#endif

std::vector<std::string> shaderFolderCandidates(const std::string& executableFolder) {
    std::vector<std::string> candidates = {"Resources/Shaders"};
    if (!executableFolder.empty()) {
        candidates.push_back((fs::path(executableFolder) / "Resources" / "Shaders").string());
        candidates.push_back((fs::path(executableFolder).parent_path() / "share" / "geodrome" / "Shaders")
                                 .lexically_normal()
                                 .string());
    }
    candidates.push_back(GEODROME_INSTALLED_SHADERS);
    return candidates;
}

std::string findShaderFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        bool complete = true;
        std::error_code error;
        for (const char* file : kShaderFiles)
            complete = complete && fs::is_regular_file(fs::path(folder) / file, error);
        if (complete) return folder;
    }
    return "";
}

std::string executableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

std::string shadersNotFoundMessage(const std::vector<std::string>& candidates) {
    std::string message = "Shaders not found: looked for Resources/Shaders in the working directory";
    for (size_t i = 1; i < candidates.size(); ++i) message += ", " + candidates[i];
    return message + ". Start geodrome from its source folder, or install it (cmake --install); the planet "
                     "cannot be drawn without them.";
}
