#pragma once
// Where the program's own files are (its shaders, its shipped presets), wherever it was started from.
#include <string>
#include <vector>

// The folders looked in for Resources/<kind> ("Shaders", "Presets"), in order: in the working directory
// (a checkout, as always), beside the executable (a build directory, which copies them there), the
// installed share/geodrome/<kind> relative to the executable's bin/ folder, and the one under the
// install prefix the program was built for.
std::vector<std::string> resourceFolderCandidates(const std::string& kind,
                                                  const std::string& executableFolder);

// The folder of the running executable ("" if the system will not say).
std::string executableFolder();

// The shipped presets: the names (file names without ".json", sorted) in the first candidate folder
// that exists.
std::vector<std::string> shippedPresetNames();

// The file of a shipped preset by its name, or "" when there is none of that name.
std::string shippedPresetPath(const std::string& name);

// The file a --preset argument means: the file itself when it exists, else the shipped preset of that
// name, else the argument as given (so that loading it says what is wrong with it).
std::string presetFileFor(const std::string& given);

// " (shipped presets: alpine, desert)" for a message, or "" when none are found.
std::string shippedPresetsNote();
