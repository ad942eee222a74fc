#pragma once
// One setting's widget, as its line in the settings table describes it: a slider (an int's, a float's,
// three floats' for an offset), a colour editor or a checkbox, with its tooltip. Needs a Dear ImGui
// context with a window begun.
#include "planet/SettingsTable.h"

// Draws the field's widget and holds the field to its clamp. True when the user changed the value
// (a text entry left open that types the same out-of-range value again every frame is no change once
// clamped).
bool drawSettingWidget(const SettingField& field, PlanetSettings& settings);

// Which window a field's widget is in: "Planet Controls" holds every section but Erosion, which is in
// "Planet Tools"; a Hidden field is in neither.
inline bool inPlanetControls(const SettingField& field) {
    return field.section != SettingSection::Hidden && field.section != SettingSection::Erosion;
}
inline bool inPlanetTools(const SettingField& field) {
    return field.section == SettingSection::Erosion;
}

// The widest label of the fields `in` picks, in pixels.
float widestLabel(bool (*in)(const SettingField&));

// True when a widget of one of these fields changed them in a field of that effect: compares `before`
// and `after` only where `changed` says a widget reported a change.
inline bool changedIn(const SettingField& field, bool changed, const PlanetSettings& before,
                      const PlanetSettings& after, SettingEffect effect) {
    return changed && field.effect == effect && fieldDiffers(field, after, before);
}
