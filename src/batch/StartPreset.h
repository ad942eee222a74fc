#pragma once
// The preset a run starts from, as --preset names it: for batch mode and for the window opened with
// `geodrome --preset FILE` alike.
#include <iosfwd>
#include <string>

#include "planet/PlanetSettings.h"
#include "planet/SettingsTable.h"

// Loads what a --preset argument names into `settings`: a file, a shipped preset's name, or "default"
// (every setting at its default), in that order. Says what was loaded on `out` when given, and each
// value pulled into its range on `err`. False, with the problem on `err` and `settings` unchanged, when
// it cannot be loaded. `use`: whose clamps (settingFor), batch mode's or the window's.
bool loadStartPreset(const std::string& given, PlanetSettings& settings, std::ostream* out, std::ostream& err,
                     SettingsUse use);
