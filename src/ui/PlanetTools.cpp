#include "ui/PlanetTools.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <tuple>

#include <imgui.h>

#include "io/Export.h"
#include "io/NumberText.h"
#include "io/Presets.h"
#include "planet/Planet.h"
#include "planet/fast/CubeSphere.h"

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
    std::uniform_real_distribution<float> continents(-10.0f, 10.0f);
    std::uniform_real_distribution<float> mountains(-10000.0f, 10000.0f);
    for (int i = 0; i < 3; ++i) s.noiseOffset[i] = continents(random);
    for (int i = 0; i < 3; ++i) s.mountainOffset[i] = mountains(random);
    for (int i = 0; i < 3; ++i) s.maskOffset[i] = mountains(random);
}

bool differsInTerrain(const PlanetSettings& a, const PlanetSettings& b) {
    // Everything but the display radius and the colouring, which act through the shader alone.
    auto terrain = [](const PlanetSettings& s) {
        return std::tie(s.meshDetail, s.noiseLayers, s.noiseScale, s.noiseRoughnessBase,
                        s.noiseRoughnessScalar, s.noiseOffset, s.noisePersistence, s.mountainOffset,
                        s.detailLevel, s.detailPersistence, s.detailLacunarity, s.mountainFrequency,
                        s.mountainHeight, s.mountainPower, s.mountainGain, s.mountainBaseHeight, s.maskOffset,
                        s.mountainRoughness, s.showMountainMask, s.erosionRadius, s.maxErosionDroplets,
                        s.dropletsPerBatch, s.initialSpeed, s.initialWater, s.maxDropletLifetime, s.inertia,
                        s.sedimentCapacityFactor, s.minSedimentCapacity, s.evaporateSpeed, s.depositSpeed,
                        s.erodeSpeed, s.gravity);
    };
    return terrain(a) != terrain(b);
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

static std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The arrays as they are now, erosion included. The detail comes from the vertex count, so a detail
// slider moved in this very frame (rebuilt only later in the frame) cannot mismatch the arrays. Once
// uploaded on the fast path the indices are on the GPU alone; they depend on the detail only and are
// rebuilt into `rebuilt`.
static PlanetMesh currentMesh(const Planet& planet, std::vector<uint32_t>& rebuilt) {
    PlanetMesh mesh;
    mesh.vertices = planet.vertices;
    mesh.meshDetail = int32_t(std::lround(std::sqrt(double(planet.vertices.size()) / 6.0)));
    if (planet.indices.empty()) fast::buildIndices(mesh.meshDetail, rebuilt);
    mesh.indices = planet.indices.empty() ? std::span<const uint32_t>(rebuilt) : planet.indices;
    mesh.settings = &planet;
    return mesh;
}

static FileResult exportMesh(const std::string& path, const PlanetMesh& mesh) {
    const std::string extension = lowerExtension(path);
    if (extension == ".glb") return exportGlb(path, mesh);
    if (extension == ".obj") return exportObj(path, mesh);
    if (extension == ".ply") return exportPly(path, mesh);
    return {false, path + ": unknown mesh format; end the name with .glb, .obj or .ply"};
}

// Runs an export of the current planet and reports it; there is nothing to export before the first build.
template <typename Export>
static void exportPlanet(const Planet& planet, PlanetToolsState& state, Export run) {
    if (planet.vertices.empty()) {
        reportOutcome(state, {false, "No planet to export yet"});
        return;
    }
    std::vector<uint32_t> rebuiltIndices;
    reportOutcome(state, run(currentMesh(planet, rebuiltIndices)));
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
    if (ImGui::Button("Export Mesh"))
        exportPlanet(planet, state, [&](const PlanetMesh& mesh) { return exportMesh(state.meshPath, mesh); });

    pathField(state, "Heightmap File", state.heightmapPath);
    ImGui::InputInt("Heightmap Width", &state.heightmapWidth, 256, 1024);
    state.typing |= ImGui::IsItemActive();
    state.heightmapWidth = std::clamp(state.heightmapWidth, kMinHeightmapWidth, kMaxHeightmapWidth);
    if (ImGui::Button("Export Heightmap"))
        exportPlanet(planet, state, [&](const PlanetMesh& mesh) {
            return exportHeightmap(state.heightmapPath, mesh, state.heightmapWidth);
        });
    tooltip("16-bit greyscale PNG, equirectangular, width x width/2");

    pathField(state, "Cube Face Prefix", state.cubeFacePrefix);
    if (ImGui::Button("Export Cube Faces"))
        exportPlanet(planet, state,
                     [&](const PlanetMesh& mesh) { return exportCubeFaces(state.cubeFacePrefix, mesh); });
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
    if (!ImGui::Begin("Planet Tools")) {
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
