// The settings table is what the window, the presets, the clamps, the shader and the rebuild test read,
// so a member left out of it would silently be none of those things.
#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planet/SettingsTable.h"

namespace {

struct Bytes {
    size_t begin, end;
    const char* name;
};

// Where each entry's member lies within a PlanetSettings, sorted by place.
std::vector<Bytes> memberBytes() {
    const PlanetSettings s;
    const auto* base = reinterpret_cast<const unsigned char*>(&s);
    std::vector<Bytes> bytes;
    for (const SettingField& field : settingFields())
        std::visit(
            [&](auto m) {
                const auto* at = reinterpret_cast<const unsigned char*>(&(s.*m));
                bytes.push_back({size_t(at - base), size_t(at - base) + sizeof(s.*m), field.name});
            },
            field.member);
    std::sort(bytes.begin(), bytes.end(), [](const Bytes& a, const Bytes& b) { return a.begin < b.begin; });
    return bytes;
}

TEST(SettingsTable, HoldsEveryMemberOfPlanetSettingsOnce) {
    const std::vector<Bytes> bytes = memberBytes();
    size_t covered = 0;
    for (const Bytes& b : bytes) {
        EXPECT_GE(b.begin, covered) << b.name << " overlaps the entry before it: a member listed twice";
        // Anything of four bytes or more between two entries is a member the table lacks; less is padding.
        EXPECT_LT(b.begin - std::min(b.begin, covered), 4u) << "a member before " << b.name << " is missing";
        covered = std::max(covered, b.end);
    }
    EXPECT_LT(sizeof(PlanetSettings) - covered, 4u)
        << "a member after " << bytes.back().name << " is missing";
}

TEST(SettingsTable, NamesAndLabelsAreUniqueAndEveryShownFieldHasALabel) {
    std::set<std::string> names, labels;
    for (const SettingField& field : settingFields()) {
        EXPECT_TRUE(names.insert(field.name).second) << field.name;
        EXPECT_EQ(findSetting(field.name), &field);
        if (field.section == SettingSection::Hidden) continue;
        ASSERT_NE(field.label, nullptr) << field.name;
        EXPECT_TRUE(labels.insert(field.label).second) << field.label;
    }
    EXPECT_EQ(findSetting("noSuchSetting"), nullptr);
}

// A default outside its clamp would be changed by the first frame of the window; a slider reaching past
// the clamp would snap back as it is dragged.
TEST(SettingsTable, DefaultsAndSlidersLieWithinTheClamps) {
    const PlanetSettings defaults;
    for (const SettingField& field : settingFields()) {
        PlanetSettings clamped = defaults;
        clampSetting(field, clamped);
        EXPECT_FALSE(settingsDiffer(clamped, defaults, field.effect)) << field.name;
        if (!field.clamp || field.section == SettingSection::Hidden) continue;
        if (field.slider.lo == field.slider.hi) continue; // a colour editor has no slider
        EXPECT_GE(field.slider.lo, field.clamp->lo) << field.name;
        EXPECT_LE(field.slider.hi, field.clamp->hi) << field.name;
    }
}

TEST(SettingsTable, OnlyTerrainFieldsAskForARebuild) {
    const PlanetSettings defaults;
    for (const SettingField& field : settingFields()) {
        PlanetSettings changed = defaults;
        std::visit(Overloaded{
                       [&](bool PlanetSettings::*m) { changed.*m = !(changed.*m); },
                       [&](auto m) { changed.*m += 1; },
                   },
                   field.member);
        EXPECT_EQ(differsInTerrain(changed, defaults), field.effect == SettingEffect::Terrain) << field.name;
    }
}

} // namespace
