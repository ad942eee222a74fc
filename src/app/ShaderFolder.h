#pragma once
// Where the program's shader files are, wherever it was started from (io/ResourceFolders.h).
#include <string>
#include <vector>

// The four shader files every folder must hold.
inline constexpr const char* kShaderFiles[] = {"vertex.glsl", "fragment.glsl", "FinalVertex.glsl",
                                               "StarfieldFragment.glsl"};

// The first of `candidates` that holds every shader file, or "" when none does.
std::string findShaderFolder(const std::vector<std::string>& candidates);

// "Shaders not found: looked in a, b, c. ..." for standard error and the window.
std::string shadersNotFoundMessage(const std::vector<std::string>& candidates);
