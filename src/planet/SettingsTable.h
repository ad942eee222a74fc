#pragma once
// The table of the planet's settings: every field of PlanetSettings once, with what the controls window,
// the clamps, the presets, the planet shader and the rebuild test need to know about it. They all derive
// from this table, so adding a setting is its member and default in PlanetSettings.h and one line in
// kSettings (SettingsTable.cpp).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "planet/PlanetSettings.h"
#include "planet/SettingsLimits.h"

enum class SettingEffect : uint8_t {
    Terrain, // shapes the uneroded terrain: a change rebuilds the planet
    Erosion, // shapes the erosion: a change starts it over from the uneroded terrain
    Pace,    // how far and how fast erosion runs, not what it makes: a change restarts nothing
    Shader,  // reaches the picture through the planet shader's uniform of the same name alone
};

// The heading a field's widget sits under: in "Planet Controls", or Erosion in "Planet Tools". A Hidden
// field has no widget and no preset key: it keeps its default unless code sets it.
enum class SettingSection : uint8_t { Top, Continents, Mountains, Colouring, Erosion, Hidden };

// A three-float field is an Offset (three sliders) or a Colour (a colour editor).
enum class Vec3Kind : uint8_t { NotVec3, Offset, Colour };

using SettingMember = std::variant<int32_t PlanetSettings::*, float PlanetSettings::*,
                                   glm::vec3 PlanetSettings::*, bool PlanetSettings::*>;

// For std::visit over a SettingMember with one lambda per type.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

struct SettingField {
    const char* name; // the member's name: the preset key and the shader uniform
    SettingMember member;
    SettingSection section;
    SettingEffect effect;
    const char* label;   // the widget's label; nullptr when Hidden
    Range<float> slider; // the widget's range (an int's too); typing goes past it, the clamp bounds it
    // The field (each component of a three-float field) is held to this range wherever it is set: the
    // window every frame, presets, batch mode. nullopt: unbounded, so the window refuses a typed value
    // that is not finite instead.
    std::optional<Range<float>> clamp;
    const char* help = nullptr; // the widget's tooltip: what the setting does to the planet
    Vec3Kind vec3 = Vec3Kind::NotVec3;
};

// Where the settings are held to their clamps: the window, or batch mode, which builds planets finer than
// the window can show.
enum class SettingsUse : uint8_t { Window, Batch };
// The highest Mesh Detail batch mode builds: 402,653,184 points, about 6.5 GB as positions alone.
inline constexpr int32_t kBatchMeshDetailHighest = 8192;
// The field as `use` holds it: in batch mode Mesh Detail's clamp reaches kBatchMeshDetailHighest from the
// window's lowest; every other field, and every field in the window, as the table has it.
SettingField settingFor(const SettingField& field, SettingsUse use);

// The droplet budget of `perPoint` (> 0) droplets a grid point at Mesh Detail `detail`: 6 * detail^2 times
// it, rounded to nearest, limited to the budget's range (the product alone may be far beyond it, and
// beyond int32). `limited` tells whether the range held it back.
int32_t dropletBudgetOfPoints(double perPoint, int32_t detail, bool& limited);
// The default budget as droplets a grid point at the default Mesh Detail (9.26 at detail 300).
double defaultDropletsPerPoint();

// Every setting, in the window's order (Hidden ones where they belong).
std::span<const SettingField> settingFields();

// The entry of a member. Precondition: the member is in the table (every member of PlanetSettings is).
template <class T> const SettingField& settingOf(T PlanetSettings::*member) {
    for (const SettingField& field : settingFields())
        if (const auto* m = std::get_if<T PlanetSettings::*>(&field.member); m && *m == member) return field;
    return settingFields().front(); // not reached
}

// The entry whose name is `name`, or nullptr.
const SettingField* findSetting(std::string_view name);

// The int form of an int field's clamp; the whole int32 range for an unbounded one.
Range<int32_t> intClamp(const SettingField& field);

// Pulls one field into its clamp (see SettingsLimits.h for NaN); unbounded fields are left as they are.
void clampSetting(const SettingField& field, PlanetSettings& settings);
// Every field: what one frame of the window does, what a preset and batch mode apply.
void clampSettings(PlanetSettings& settings);

// True when the two differ in this field (a NaN differs from everything, itself included).
bool fieldDiffers(const SettingField& field, const PlanetSettings& a, const PlanetSettings& b);

// True when the two differ in a field of that effect (a NaN differs from everything, itself included).
bool settingsDiffer(const PlanetSettings& a, const PlanetSettings& b, SettingEffect effect);

// True when the two differ in a field that shapes the uneroded terrain: the planet must be rebuilt.
inline bool differsInTerrain(const PlanetSettings& a, const PlanetSettings& b) {
    return settingsDiffer(a, b, SettingEffect::Terrain);
}

// True when the two differ in a field that shapes the erosion: it must start over.
inline bool differsInErosion(const PlanetSettings& a, const PlanetSettings& b) {
    return settingsDiffer(a, b, SettingEffect::Erosion);
}

// A preset holds the fields that are not Hidden.
inline bool inPresets(const SettingField& field) {
    return field.section != SettingSection::Hidden;
}
