/*
 * Turns one row of the settings table into a Dear ImGui control that edits the setting in place.
 * The type behind the field's member pointer picks the widget at compile time. drawSettingWidget
 * then reports the item, tests it for hovering and clamps the value; the report and the hover test
 * both read the last item drawn, so no other item may come between.
 */
#include "ui/SettingWidget.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>
#include <imgui.h>

#include "ui/WidgetReport.h"

namespace {

// An unbounded slider that refuses a typed value that is not finite (see finiteOr). It reports a change
// only when a value was taken.
template <class Value, class Widget> bool finiteSlider(Value& value, Widget widget) {
    const Value before = value;
    const bool changed = widget();
    const Value taken = finiteOr(value, before);
    // NaN compares unequal to everything, so a typed NaN counts as refused.
    const bool refused = taken != value;
    value = taken;
    // A refusal hides the change only when the value ended where it began.
    return changed && !(refused && value == before);
}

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
                // A bounded float is pulled back by clampSetting afterwards, so finiteSlider is
                // left to the unbounded ones.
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

float widestLabel(bool (*in)(const SettingField&)) {
    // Starting from 0 makes the result 0 when `in` picks no field.
    float widest = 0.0f;
    for (const SettingField& field : settingFields())
        if (in(field)) widest = std::max(widest, ImGui::CalcTextSize(field.label).x);
    return widest;
}

bool drawSettingWidget(const SettingField& field, PlanetSettings& s) {
    const bool changed = drawWidget(field, s);
    reportWidget(field.label);
    if (field.help && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", field.help);
    // Typed slider input is stored unbounded, so a bounded field is pulled back after its widget, every
    // frame.
    clampSetting(field, s);
    return changed;
}
