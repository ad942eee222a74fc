#pragma once
// The planet's settings as command-line options, one for each a preset holds: --inertia 0.1,
// --noise-offset 1 2 3, --show-mountain-mask on.
#include <string>
#include <vector>

#include "planet/SettingsTable.h"

// A setting's option: its name in kebab case, "erosionRadius" -> "--erosion-radius".
std::string optionName(const SettingField& field);

// The setting fields with an option of their own: all a preset holds but Mesh Detail and the droplet
// budget, which have --detail and --droplets.
bool hasSettingOption(const SettingField& field);

// Mesh Detail as batch mode holds it, in --detail and in the presets it reads (settingFor).
Range<int32_t> batchMeshDetails();

// The option's help: the setting's label and, when it has one, its range ("Inertia, 0 to 1").
std::string settingHelp(const SettingField& field);

// The words given to an option as the user typed them, one space between: "1e30 1e30 1e30".
std::string typedText(const std::vector<std::string>& words);

// What a user typed for a setting's option (three words for a vector, one otherwise), as the JSON a
// preset would hold, into `json`. Returns "" or the problem ("expected a number").
std::string settingJson(const SettingField& field, const std::vector<std::string>& typed, std::string& json);
