#include "ui/PlanetControls.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>
#include <imgui.h>

#include "planet/Planet.h"
#include "planet/SettingsTable.h"
#include "ui/OnScreen.h"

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

// An unbounded slider that refuses a typed value that is not finite (see finiteOr). It reports a change
// only when a value was taken.
template <class Value, class Widget> bool finiteSlider(Value& value, Widget widget) {
    const Value before = value;
    const bool changed = widget();
    const Value taken = finiteOr(value, before);
    const bool refused = taken != value;
    value = taken;
    return changed && !(refused && value == before);
}

// The field's widget; true when the user changed the value.
bool drawWidget(const SettingField& field, PlanetSettings& s) {
    const char* label = field.label;
    const Range<float> slider = field.slider;
    const bool bounded = field.clamp.has_value();
    return std::visit(
        [&](auto member) -> bool {
            auto& value = s.*member;
            using T = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int32_t>) {
                return ImGui::SliderInt(label, &value, int(slider.lo), int(slider.hi), "%d");
            } else if constexpr (std::is_same_v<T, float>) {
                auto widget = [&] { return ImGui::SliderFloat(label, &value, slider.lo, slider.hi, "%.3f"); };
                return bounded ? widget() : finiteSlider(value, widget);
            } else if constexpr (std::is_same_v<T, glm::vec3>) {
                if (field.vec3 == Vec3Kind::Colour) return ImGui::ColorEdit3(label, glm::value_ptr(value));
                return finiteSlider(value, [&] {
                    return ImGui::SliderFloat3(label, glm::value_ptr(value), slider.lo, slider.hi, "%.3f");
                });
            } else {
                return ImGui::Checkbox(label, &value);
            }
        },
        field.member);
}

} // namespace

// The widest label of the window's widgets, in pixels.
float widestLabel() {
    float widest = 0.0f;
    for (const SettingField& field : settingFields())
        if (field.label) widest = std::max(widest, ImGui::CalcTextSize(field.label).x);
    return widest;
}

bool drawPlanetControls(PlanetSettings& s) {
    bool regenerate = false;
    // The first time, wide enough for every label in full beside widgets of kWidgetWidths font sizes;
    // after that as wide as the user leaves it, the widgets taking what the labels leave; as high as
    // the display lets it be.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float labels = widestLabel() + style.ItemInnerSpacing.x;
    const float widgets = kWidgetWidths * ImGui::GetFontSize();
    fitNextWindowToDisplay("Planet Controls", widgets + labels + 2.0f * style.WindowPadding.x);
    // Not testing Begin's result: while collapsed the widgets report no change, but the clamps still run.
    ImGui::Begin("Planet Controls");
    keepWindowOnScreen();
    ImGui::PushItemWidth(-labels);

    const PlanetSettings before = s;
    SettingSection section = SettingSection::Top;
    for (const SettingField& field : settingFields()) {
        if (field.section == SettingSection::Hidden) continue;
        if (field.section != section) {
            section = field.section;
            if (const char* title = sectionHeading(section)) drawHeading(title);
        }
        const bool changed = drawWidget(field, s);
        if (field.help && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", field.help);
        // Typed slider input is stored unbounded, so a bounded field is pulled back after its widget,
        // every frame.
        clampSetting(field, s);
        // An open text entry applies its text again every frame; once clamped, that is no change.
        regenerate |= changed && field.effect == SettingEffect::Terrain && fieldDiffers(field, s, before);
    }

    ImGui::PopItemWidth();
    const float framerate = ImGui::GetIO().Framerate;
    ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", 1000.0f / framerate, framerate);
    ImGui::End();
    return regenerate;
}

void Planet::drawControls() {
    regenerate |= drawPlanetControls(*this);
}
