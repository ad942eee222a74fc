#include "ui/PlanetControls.h"

#include <glm/gtc/type_ptr.hpp>
#include <imgui.h>

#include "planet/Planet.h"
#include "planet/SettingsLimits.h"

// A blank line, then the heading. Written with "%s" since an empty format string draws a warning.
static void sectionHeading(const char* title) {
    ImGui::Text("%s", "");
    ImGui::Text("%s", title);
}

// An unbounded slider that refuses a typed value that is not finite (see finiteOr). It reports a change
// only when a value was taken.
static bool finiteSliderFloat3(const char* label, glm::vec3& value, float lo, float hi) {
    const glm::vec3 before = value;
    const bool changed = ImGui::SliderFloat3(label, glm::value_ptr(value), lo, hi, "%.3f");
    const glm::vec3 taken = finiteOr(value, before);
    const bool refused = taken != value;
    value = taken;
    return changed && !(refused && value == before);
}

static void finiteSliderFloat(const char* label, float& value, float lo, float hi) {
    const float before = value;
    ImGui::SliderFloat(label, &value, lo, hi, "%.3f");
    value = finiteOr(value, before);
}

bool drawPlanetControls(PlanetSettings& s) {
    bool regenerate = false;
    // Not testing Begin's result: while collapsed the widgets report no change, but the clamps still run.
    ImGui::Begin("Planet Controls");

    regenerate |= ImGui::SliderInt("Mesh Detail", &s.meshDetail, 2, 500, "%d");
    ImGui::SliderFloat("Planet Radius", &s.planetRadius, 0.5f, 10.0f, "%.3f");
    // Typed slider input is stored unbounded, so each group of bounded fields is pulled back after its
    // widgets, every frame.
    clampDetailAndRadius(s);

    sectionHeading("Base Planet Variables:");
    regenerate |= ImGui::SliderFloat("Noise Scale", &s.noiseScale, 0.01f, 0.2f, "%.3f");
    regenerate |= ImGui::SliderFloat("Noise Roughness Base", &s.noiseRoughnessBase, 0.0f, 200.0f, "%.3f");
    regenerate |= ImGui::SliderFloat("Noise Roughness Scalar", &s.noiseRoughnessScalar, 1.0f, 5.0f, "%.3f");
    regenerate |= ImGui::SliderInt("Noise Layers", &s.noiseLayers, 1, 10, "%d");
    regenerate |= ImGui::SliderFloat("Noise Persistence", &s.noisePersistence, 0.0f, 1.0f, "%.3f");
    regenerate |= finiteSliderFloat3("Noise Offset", s.noiseOffset, -10.0f, 10.0f);
    clampContinents(s);

    sectionHeading("Mountain Variables:");
    regenerate |= finiteSliderFloat3("Offset", s.mountainOffset, -10000.0f, 10000.0f);
    regenerate |= ImGui::SliderInt("Detail Level", &s.detailLevel, 1, 10, "%d");
    regenerate |= ImGui::SliderFloat("Detail Persistence", &s.detailPersistence, 0.0f, 1.0f, "%.3f");
    regenerate |= ImGui::SliderFloat("Detail Lacunarity", &s.detailLacunarity, 0.0f, 5.0f, "%.3f");
    regenerate |= ImGui::SliderFloat("Frequency", &s.mountainFrequency, 0.0f, 10.0f, "%.3f");
    regenerate |= ImGui::SliderFloat("Height", &s.mountainHeight, 0.0f, 50.0f, "%.3f");
    regenerate |= ImGui::SliderFloat("Power", &s.mountainPower, 0.0f, 10.0f, "%.3f");
    regenerate |= ImGui::SliderFloat("Gain", &s.mountainGain, 0.0f, 4.0f, "%.3f");
    regenerate |= ImGui::SliderFloat("Base Height", &s.mountainBaseHeight, -2.0f, 2.0f, "%.3f");
    regenerate |= finiteSliderFloat3("Mask Offset", s.maskOffset, -10000.0f, 10000.0f);
    regenerate |= ImGui::SliderFloat("Mountain Roughness", &s.mountainRoughness, 0.0f, 4.0f, "%.3f");
    regenerate |= ImGui::Checkbox("Show Mountain Mask", &s.showMountainMask);
    clampMountains(s);

    // Shader-only values: they act through uniforms and never rebuild the mesh.
    sectionHeading("Shader Colouring:");
    finiteSliderFloat("Max Flat Height", s.maxFlatHeight, 0.0f, 1.0f);
    finiteSliderFloat("Shore Height", s.shoreHeight, 1.0f, 1.1f);
    finiteSliderFloat("Shore Blend", s.shoreBlend, 0.0f, 0.05f);
    finiteSliderFloat("Steep Threshold", s.steepThreshold, 0.0f, 1.0f);
    finiteSliderFloat("Ocean Blend", s.oceanBlend, 0.0f, 0.1f);
    ImGui::ColorEdit3("Grass Colour", glm::value_ptr(s.grassCol));
    ImGui::ColorEdit3("Shore Colour", glm::value_ptr(s.shoreCol));
    ImGui::ColorEdit3("Mountain Colour", glm::value_ptr(s.steepCol));
    ImGui::ColorEdit3("Deep Ocean Colour", glm::value_ptr(s.deepOceanCol));
    ImGui::ColorEdit3("Shallow Ocean Colour", glm::value_ptr(s.shallowOceanCol));
    clampColours(s);

    const float framerate = ImGui::GetIO().Framerate;
    ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", 1000.0f / framerate, framerate);
    ImGui::End();
    return regenerate;
}

void Planet::drawControls() {
    regenerate |= drawPlanetControls(*this);
}
