#pragma once
// Presets: every field the controls edit, by field name, in a JSON file.
// Loading checks each value's type and clamps it as the controls do; an unknown key or a malformed file
// gives a message that names the problem and changes nothing. Every setting a preset leaves out takes
// its default, so a preset may name only the fields it cares about and still gives the same planet
// whatever was set before it.
#include <string>
#include <string_view>
#include <vector>

#include "io/FileResult.h"
#include "planet/PlanetSettings.h"
#include "planet/SettingsTable.h"

std::string presetToJson(const PlanetSettings& settings);
// On failure `settings` is left exactly as it was. Each value pulled into its range is noted in
// `clamped` when given: "\"noiseScale\" 5 is outside 0.01 to 0.2; using 0.2". `use`: whose clamps
// (settingFor): batch mode's reach a finer Mesh Detail.
FileResult parsePreset(std::string_view json, PlanetSettings& settings,
                       std::vector<std::string>* clamped = nullptr, SettingsUse use = SettingsUse::Window);
FileResult savePreset(const std::string& path, const PlanetSettings& settings);
// `path` must name a regular file: a FIFO, a device or a directory is refused without being read.
FileResult loadPreset(const std::string& path, PlanetSettings& settings,
                      std::vector<std::string>* clamped = nullptr, SettingsUse use = SettingsUse::Window);
// What loading an empty preset gives: every setting a preset holds at its default, the others (which
// no preset names) as `settings` holds them. The "Defaults" button and `--preset default`.
PlanetSettings presetDefaults(const PlanetSettings& settings);
inline constexpr const char* kDefaultPresetName = "default";

struct SettingField;
// One setting read as a preset holds it (`jsonValue` is its JSON: "0.3", "[1, 2, 3]", "true") and
// clamped as a preset's is: "" or the problem ("expected a whole number, found 2.5"); `clampNote` says
// what was used instead of a value outside the clamp ("is outside 0 to 1; using 1"), for the caller to
// put after the value as the user wrote it.
std::string readSettingValue(const SettingField& field, const std::string& jsonValue,
                             PlanetSettings& settings, std::string& clampNote);
