#include "ui/PlanetControls.h"

#include <imgui.h>

#include "planet/SettingsTable.h"
#include "ui/OnScreen.h"
#include "ui/SettingWidget.h"

namespace {

constexpr float kWidgetWidths = 17.0f; // the widgets' first width, in font sizes

const char* sectionHeading(SettingSection section) {
    switch (section) {
    case SettingSection::Continents:
        return "Base Planet Variables:";
    case SettingSection::Mountains:
        return "Mountain Variables:";
    case SettingSection::Colouring:
        return "Shader Colouring:";
    default:
        return nullptr;
    }
}

// A blank line, then the heading. Written with "%s" since an empty format string draws a warning.
void drawHeading(const char* title) {
    ImGui::Text("%s", "");
    ImGui::Text("%s", title);
}

} // namespace

bool drawPlanetControls(PlanetSettings& s) {
    bool regenerate = false;
    // The first time, wide enough for every label in full beside widgets of kWidgetWidths font sizes;
    // after that as wide as the user leaves it, the widgets taking what the labels leave; as high as
    // the display lets it be.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float labels = widestLabel(inPlanetControls) + style.ItemInnerSpacing.x;
    const float widgets = kWidgetWidths * ImGui::GetFontSize();
    fitNextWindowToDisplay("Planet Controls", widgets + labels + 2.0f * style.WindowPadding.x);
    // Not testing Begin's result: while collapsed the widgets report no change, but the clamps still run.
    ImGui::Begin("Planet Controls");
    keepWindowOnScreen();
    ImGui::PushItemWidth(-labels);

    const PlanetSettings before = s;
    SettingSection section = SettingSection::Top;
    for (const SettingField& field : settingFields()) {
        if (!inPlanetControls(field)) continue;
        if (field.section != section) {
            section = field.section;
            if (const char* title = sectionHeading(section)) drawHeading(title);
        }
        const bool changed = drawSettingWidget(field, s);
        regenerate |= changedIn(field, changed, before, s, SettingEffect::Terrain);
    }

    ImGui::PopItemWidth();
    const float framerate = ImGui::GetIO().Framerate;
    ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", 1000.0f / framerate, framerate);
    ImGui::End();
    return regenerate;
}
