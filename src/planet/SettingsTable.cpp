#include "planet/SettingsTable.h"

#include <limits>

namespace {

using S = PlanetSettings;
using Section = SettingSection;
using Effect = SettingEffect;
constexpr auto kTerrain = Effect::Terrain;
constexpr auto kShader = Effect::Shader;
constexpr std::nullopt_t kUnbounded = std::nullopt;
// 255, not 1.0: a component typed above full intensity is left as entered.
constexpr Range<float> kColourComponents{0.0f, 255.0f};
constexpr Range<float> kNoSlider{0.0f, 0.0f};

// clang-format off
const SettingField kSettings[] = {
    // name                    member                     section              effect    label                     slider             clamp
    {"meshDetail",             &S::meshDetail,            Section::Top,        kTerrain, "Mesh Detail",            {2, 500},          Range<float>{2, 1000}},
    {"planetRadius",           &S::planetRadius,          Section::Top,        kShader,  "Planet Radius",          {0.5f, 10},        Range<float>{0.5f, 10}},

    {"noiseScale",             &S::noiseScale,            Section::Continents, kTerrain, "Noise Scale",            {0.01f, 0.2f},     Range<float>{0.01f, 0.2f}},
    {"noiseRoughnessBase",     &S::noiseRoughnessBase,    Section::Continents, kTerrain, "Noise Roughness Base",   {0, 200},          Range<float>{0, 400}},
    {"noiseRoughnessScalar",   &S::noiseRoughnessScalar,  Section::Continents, kTerrain, "Noise Roughness Scalar", {1, 5},            Range<float>{1, 10}},
    {"noiseLayers",            &S::noiseLayers,           Section::Continents, kTerrain, "Noise Layers",           {1, 10},           Range<float>{1, 10}},
    {"noisePersistence",       &S::noisePersistence,      Section::Continents, kTerrain, "Noise Persistence",      {0, 1},            Range<float>{0, 1}},
    {"noiseOffset",            &S::noiseOffset,           Section::Continents, kTerrain, "Noise Offset",           {-1000, 1000},         kUnbounded, Vec3Kind::Offset},

    {"mountainOffset",         &S::mountainOffset,        Section::Mountains,  kTerrain, "Offset",                 {-10000, 10000},   kUnbounded, Vec3Kind::Offset},
    {"detailLevel",            &S::detailLevel,           Section::Mountains,  kTerrain, "Detail Level",           {1, 10},           Range<float>{1, 10}},
    {"detailPersistence",      &S::detailPersistence,     Section::Mountains,  kTerrain, "Detail Persistence",     {0, 1},            Range<float>{0, 1}},
    {"detailLacunarity",       &S::detailLacunarity,      Section::Mountains,  kTerrain, "Detail Lacunarity",      {0, 5},            Range<float>{0, 5}},
    {"mountainFrequency",      &S::mountainFrequency,     Section::Mountains,  kTerrain, "Frequency",              {0, 10},           Range<float>{0, 10}},
    {"mountainHeight",         &S::mountainHeight,        Section::Mountains,  kTerrain, "Height",                 {0, 50},           Range<float>{0, 50}},
    {"mountainPower",          &S::mountainPower,         Section::Mountains,  kTerrain, "Power",                  {0, 10},           Range<float>{0, 10}},
    {"mountainGain",           &S::mountainGain,          Section::Mountains,  kTerrain, "Gain",                   {0, 4},            Range<float>{0, 4}},
    {"mountainBaseHeight",     &S::mountainBaseHeight,    Section::Mountains,  kTerrain, "Base Height",            {-2, 2},           Range<float>{-2, 2}},
    {"maskOffset",             &S::maskOffset,            Section::Mountains,  kTerrain, "Mask Offset",            {-10000, 10000},   kUnbounded, Vec3Kind::Offset},
    {"mountainRoughness",      &S::mountainRoughness,     Section::Mountains,  kTerrain, "Mountain Roughness",     {0, 4},            Range<float>{0, 4}},
    {"showMountainMask",       &S::showMountainMask,      Section::Mountains,  kTerrain, "Show Mountain Mask",     kNoSlider,         kUnbounded},

    {"maxFlatHeight",          &S::maxFlatHeight,         Section::Colouring,  kShader,  "Max Flat Height",        {0, 1},            kUnbounded},
    {"shoreHeight",            &S::shoreHeight,           Section::Colouring,  kShader,  "Shore Height",           {1, 1.1f},         kUnbounded},
    {"shoreBlend",             &S::shoreBlend,            Section::Colouring,  kShader,  "Shore Blend",            {0, 0.05f},        kUnbounded},
    {"steepThreshold",         &S::steepThreshold,        Section::Colouring,  kShader,  "Steep Threshold",        {0, 1},            kUnbounded},
    {"steepBlend",             &S::steepBlend,            Section::Hidden,     kShader,  nullptr,                  kNoSlider,         kUnbounded},
    {"oceanBlend",             &S::oceanBlend,            Section::Colouring,  kShader,  "Ocean Blend",            {0, 0.1f},         kUnbounded},
    {"grassCol",               &S::grassCol,              Section::Colouring,  kShader,  "Grass Colour",           kNoSlider,         kColourComponents, Vec3Kind::Colour},
    {"shoreCol",               &S::shoreCol,              Section::Colouring,  kShader,  "Shore Colour",           kNoSlider,         kColourComponents, Vec3Kind::Colour},
    {"steepCol",               &S::steepCol,              Section::Colouring,  kShader,  "Mountain Colour",        kNoSlider,         kColourComponents, Vec3Kind::Colour},
    {"deepOceanCol",           &S::deepOceanCol,          Section::Colouring,  kShader,  "Deep Ocean Colour",      kNoSlider,         kColourComponents, Vec3Kind::Colour},
    {"shallowOceanCol",        &S::shallowOceanCol,       Section::Colouring,  kShader,  "Shallow Ocean Colour",   kNoSlider,         kColourComponents, Vec3Kind::Colour},

    {"erosionRadius",          &S::erosionRadius,         Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"maxErosionDroplets",     &S::maxErosionDroplets,    Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"dropletsPerBatch",       &S::dropletsPerBatch,      Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"initialSpeed",           &S::initialSpeed,          Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"initialWater",           &S::initialWater,          Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"maxDropletLifetime",     &S::maxDropletLifetime,    Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"inertia",                &S::inertia,               Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"sedimentCapacityFactor", &S::sedimentCapacityFactor,Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"minSedimentCapacity",    &S::minSedimentCapacity,   Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"evaporateSpeed",         &S::evaporateSpeed,        Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"depositSpeed",           &S::depositSpeed,          Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"erodeSpeed",             &S::erodeSpeed,            Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},
    {"gravity",                &S::gravity,               Section::Hidden,     kTerrain, nullptr,                  kNoSlider,         kUnbounded},

    // Last: the shader receives the uniforms in table order, and this switch has always gone last.
    {"erosionTest",            &S::erosionTest,           Section::Hidden,     kShader,  nullptr,                  kNoSlider,         kUnbounded},
};
// clang-format on

} // namespace

std::span<const SettingField> settingFields() {
    return kSettings;
}

const SettingField* findSetting(std::string_view name) {
    for (const SettingField& field : kSettings)
        if (name == field.name) return &field;
    return nullptr;
}

Range<int32_t> intClamp(const SettingField& field) {
    if (!field.clamp) return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    return {int32_t(field.clamp->lo), int32_t(field.clamp->hi)};
}

void clampSetting(const SettingField& field, PlanetSettings& s) {
    if (!field.clamp) return;
    const Range<float> range = *field.clamp;
    std::visit(Overloaded{
                   [&](int32_t S::*m) { s.*m = clampToRange(s.*m, intClamp(field)); },
                   [&](float S::*m) { s.*m = clampToRange(s.*m, range); },
                   [&](glm::vec3 S::*m) {
                       for (int i = 0; i < 3; ++i) (s.*m)[i] = clampToRange((s.*m)[i], range);
                   },
                   [](bool S::*) {},
               },
               field.member);
}

void clampSettings(PlanetSettings& s) {
    for (const SettingField& field : kSettings) clampSetting(field, s);
}

bool fieldDiffers(const SettingField& field, const PlanetSettings& a, const PlanetSettings& b) {
    return std::visit([&](auto m) { return a.*m != b.*m; }, field.member);
}

bool settingsDiffer(const PlanetSettings& a, const PlanetSettings& b, SettingEffect effect) {
    for (const SettingField& field : kSettings)
        if (field.effect == effect && fieldDiffers(field, a, b)) return true;
    return false;
}
