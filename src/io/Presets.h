#pragma once
// Presets: every field the controls edit, by field name, in a JSON file.
// Loading checks each value's type and clamps it as the controls do; an unknown key or a malformed file
// gives a message that names the problem and changes nothing. Keys a preset leaves out keep the values
// the settings already hold, so a preset may name only the fields it cares about.
#include <string>
#include <string_view>
#include <vector>

#include "io/FileResult.h"
#include "planet/PlanetSettings.h"

std::string presetToJson(const PlanetSettings& settings);
// On failure `settings` is left exactly as it was. Each value pulled into its range is noted in
// `clamped` when given: "\"noiseScale\" 5 is outside 0.01 to 0.2; using 0.2".
FileResult parsePreset(std::string_view json, PlanetSettings& settings,
                       std::vector<std::string>* clamped = nullptr);
FileResult savePreset(const std::string& path, const PlanetSettings& settings);
FileResult loadPreset(const std::string& path, PlanetSettings& settings,
                      std::vector<std::string>* clamped = nullptr);
