#include "ui/PlanetTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <imgui.h>

#include "io/NumberText.h"
#include "io/PlanetFiles.h"
#include "io/Presets.h"
#include "planet/Planet.h"
#include "planet/SettingsTable.h"
#include "ui/OnScreen.h"

std::string erosionProgressText(int64_t simulated, int64_t budget) {
    if (simulated >= budget || budget <= 0) return "Erosion done: " + withThousands(simulated) + " droplets";
    // Tenths of a percent in integers, rounded, but never 100.0% before the end.
    const int64_t tenths =
        std::min<int64_t>((std::max<int64_t>(simulated, 0) * 2000 + budget) / (2 * budget), 999);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%lld.%lld%%", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    return withThousands(simulated) + " / " + withThousands(budget) + " droplets (" + percent + ")";
}

void randomizeOffsets(PlanetSettings& s, std::mt19937& random) {
    for (glm::vec3 PlanetSettings::*offset :
         {&PlanetSettings::noiseOffset, &PlanetSettings::mountainOffset, &PlanetSettings::maskOffset}) {
        const Range<float> slider = settingOf(offset).slider;
        std::uniform_real_distribution<float> draw(slider.lo, slider.hi);
        for (int i = 0; i < 3; ++i) (s.*offset)[i] = draw(random);
    }
}

void reportOutcome(PlanetToolsState& state, const FileResult& result) {
    state.status = result.message;
    state.statusOk = result.ok;
    std::cout << result.message << std::endl;
}

static void tooltip(const char* text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

static void heading(const char* title) {
    ImGui::Spacing();
    ImGui::Text("%s", title);
}

// A text field for a file name; notes whether it has the keyboard.
static void pathField(PlanetToolsState& state, const char* label, char* buffer) {
    ImGui::InputText(label, buffer, PlanetToolsState::kPathSize);
    state.typing |= ImGui::IsItemActive();
}

static void drawErosionProgress(const Planet& planet) {
    const int64_t simulated = planet.dropletsSimulated;
    const int64_t budget = planet.maxErosionDroplets;
    const float fraction =
        budget > 0 ? float(std::min<double>(double(simulated) / double(budget), 1.0)) : 1.0f;
    const std::string text = erosionProgressText(simulated, budget);
    ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 0.0f), text.c_str());
}

static void drawPresets(Planet& planet, PlanetToolsState& state) {
    heading("Preset:");
    pathField(state, "Preset File", state.presetPath);
    if (ImGui::Button("Save Preset")) reportOutcome(state, savePreset(state.presetPath, planet));
    ImGui::SameLine();
    if (ImGui::Button("Load Preset")) {
        PlanetSettings loaded = planet;
        const FileResult result = loadPreset(state.presetPath, loaded);
        if (result.ok) {
            planet.regenerate |= differsInTerrain(planet, loaded);
            static_cast<PlanetSettings&>(planet) = loaded;
        }
        reportOutcome(state, result);
    }
}

static void drawExports(Planet& planet, PlanetToolsState& state) {
    heading("Export (erosion included):");
    pathField(state, "Mesh File", state.meshPath);
    tooltip("The format follows the name: .glb (glTF with vertex colours), .obj or .ply");
    if (ImGui::Button("Export Mesh")) reportOutcome(state, writeMesh(planet, state.meshPath));

    pathField(state, "Heightmap File", state.heightmapPath);
    ImGui::InputInt("Heightmap Width", &state.heightmapWidth, 256, 1024);
    state.typing |= ImGui::IsItemActive();
    state.heightmapWidth = clampToRange(state.heightmapWidth, kHeightmapWidthRange);
    if (ImGui::Button("Export Heightmap"))
        reportOutcome(state, writeHeightmap(planet, state.heightmapPath, state.heightmapWidth));
    tooltip("16-bit greyscale PNG, equirectangular, width x width/2");

    pathField(state, "Cube Face Prefix", state.cubeFacePrefix);
    if (ImGui::Button("Export Cube Faces"))
        reportOutcome(state, writeCubeFaces(planet, state.cubeFacePrefix));
    tooltip("Six 16-bit greyscale PNGs: <prefix>_face0.png ... <prefix>_face5.png");
}

static void drawScreenshot(PlanetToolsState& state) {
    heading("Screenshot:");
    pathField(state, "Screenshot File", state.screenshotPath);
    auto request = [&](bool withGui) { state.screenshot = {true, withGui, state.screenshotPath}; };
    if (ImGui::Button("Screenshot with GUI")) request(true);
    tooltip("PNG of the window as it is shown, both windows included");
    ImGui::SameLine();
    if (ImGui::Button("Screenshot without GUI")) request(false);
    tooltip("PNG of the planet and the stars alone");
}

void drawPlanetTools(Planet& planet, PlanetToolsState& state) {
    // In the bottom-right corner the first time, clear of "Planet Controls" at the top left and of the
    // planet in the middle; after that where the user left it (Dear ImGui's layout file).
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 20.0f, io.DisplaySize.y - 20.0f),
                            ImGuiCond_FirstUseEver, ImVec2(1.0f, 1.0f));
    ImGui::SetNextWindowSize(ImVec2(430.0f, 0.0f), ImGuiCond_FirstUseEver);
    state.typing = false;
    limitNextWindowToDisplay();
    const bool open = ImGui::Begin("Planet Tools");
    keepWindowOnScreen(); // collapsed too: its title bar must stay reachable
    if (!open) {
        ImGui::End();
        return;
    }

    heading("Erosion:");
    drawErosionProgress(planet);
    if (ImGui::Button("Randomize")) {
        randomizeOffsets(planet, state.random);
        planet.regenerate = true;
    }
    tooltip("New random offsets for the continents, the mountains and the mask, then a rebuild");
    ImGui::SameLine();
    if (ImGui::Button("Reset view")) resetPlacement(planet);
    tooltip(
        "The planet back where it started: centred and facing you, as after start-up (also the Home key)");

    drawPresets(planet, state);
    drawExports(planet, state);
    drawScreenshot(state);

    if (!state.status.empty()) {
        ImGui::Separator();
        const ImVec4 colour =
            state.statusOk ? ImVec4(0.55f, 0.85f, 0.55f, 1.0f) : ImVec4(1.0f, 0.45f, 0.4f, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::TextWrapped("%s", state.status.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::End();
}
