/*
 * Picks the first candidate folder that holds all the shader files, and words the message for when
 * none does.
 */
#include "app/ShaderFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string findShaderFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        bool complete = true;
        std::error_code error;
        // With the error code, a failed lookup counts as a missing file instead of throwing.
        for (const char* file : kShaderFiles)
            complete = complete && fs::is_regular_file(fs::path(folder) / file, error);
        if (complete) return folder;
    }
    return "";
}

std::string shadersNotFoundMessage(const std::vector<std::string>& candidates) {
    std::string message = "Shaders not found: looked for Resources/Shaders in the working directory";
    // Starts at 1 because the fixed text stands for the first candidate.
    for (size_t i = 1; i < candidates.size(); ++i) message += ", " + candidates[i];
    return message + ". Start geodrome from its source folder, or install it (cmake --install); the planet "
                     "cannot be drawn without them.";
}
