#pragma once
// Where the program's shader files are, wherever it was started from.
#include <string>
#include <vector>

// The four shader files every folder must hold.
inline constexpr const char* kShaderFiles[] = {"vertex.glsl", "fragment.glsl", "FinalVertex.glsl",
                                               "StarfieldFragment.glsl"};

// The folders looked in, in order: Resources/Shaders in the working directory (a checkout, as always),
// then beside the executable (a build directory), then the installed share/geodrome/Shaders relative to
// the executable's bin/ folder, then the one under the install prefix the program was built for.
std::vector<std::string> shaderFolderCandidates(const std::string& executableFolder);

// The first candidate that holds every shader file, or "" when none does.
std::string findShaderFolder(const std::vector<std::string>& candidates);

// The folder of the running executable ("" if the system will not say).
std::string executableFolder();

// "Shaders not found: looked in a, b, c. ..." for standard error and the window.
std::string shadersNotFoundMessage(const std::vector<std::string>& candidates);
