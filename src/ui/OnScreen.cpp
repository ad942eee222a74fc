#include "ui/OnScreen.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>

void limitNextWindowToDisplay() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, std::max(display.y, 1.0f)));
}

void keepWindowOnScreen() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (display.x <= 0.0f || display.y <= 0.0f) return; // minimised: nothing to be inside of
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // max after min: a window larger than the display keeps its top-left corner (its title bar) in view.
    const ImVec2 inside(std::max(std::min(position.x, display.x - size.x), 0.0f),
                        std::max(std::min(position.y, display.y - size.y), 0.0f));
    if (inside.x != position.x || inside.y != position.y) ImGui::SetWindowPos(inside);
}
