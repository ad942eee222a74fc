// The presets that come with the program: found by name, each loading cleanly and each showing a planet
// the defaults do not.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/Presets.h"
#include "io/ResourceFolders.h"
#include "planet/SettingsTable.h"

TEST(ShippedPresets, AreFoundByNameAndLoadWithoutAValueOutsideItsRange) {
    const std::vector<std::string> names = shippedPresetNames(); // Resources/Presets: tests run at the root
    EXPECT_EQ(names, (std::vector<std::string>{"alpine", "archipelago", "desert", "waterworld"}));
    for (const std::string& name : names) {
        const std::string path = shippedPresetPath(name);
        EXPECT_EQ(presetFileFor(name), path);
        PlanetSettings settings;
        std::vector<std::string> clamped;
        const FileResult loaded = loadPreset(path, settings, &clamped);
        ASSERT_TRUE(loaded.ok) << loaded.message;
        EXPECT_TRUE(clamped.empty()) << name << ": " << clamped.front();
        EXPECT_TRUE(differsInTerrain(settings, PlanetSettings{})) << name << " shows the default terrain";
    }
}

TEST(ShippedPresets, AFileOfThatNameComesFirstAndAnUnknownNameIsLeftAsGiven) {
    EXPECT_EQ(presetFileFor("README.md"), "README.md");
    EXPECT_EQ(presetFileFor("no such preset"), "no such preset");
    EXPECT_EQ(shippedPresetPath("no such preset"), "");
    EXPECT_NE(shippedPresetsNote().find("alpine"), std::string::npos);
}
