#include "ui/OnScreen.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

namespace {

bool displayIsEmpty(ImVec2 display) {
    return display.x < 1.0f || display.y < 1.0f;
}

} // namespace

void fitNextWindowToDisplay(const char* name, float firstWidth) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    // Fitting a collapsed window would make Dear ImGui lay out its hidden widgets to measure them.
    if (window != nullptr && window->Collapsed) return;
    const float width = window != nullptr ? window->SizeFull.x : firstWidth;
    // A height of 0 fits the content, every frame; the constraint caps it.
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_Always);
    if (!displayIsEmpty(display))
        ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, display.y));
}

void keepWindowOnScreen() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (displayIsEmpty(display)) return;
    // Kept with the window: where the user last put it, and where this function last moved it. A
    // position that is neither came from the user (a drag, the layout file) and becomes the new home.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID homeX = ImGui::GetID("##homeX"), homeY = ImGui::GetID("##homeY");
    const ImGuiID movedX = ImGui::GetID("##movedX"), movedY = ImGui::GetID("##movedY");
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    if (position.x != storage->GetFloat(movedX, FLT_MAX) ||
        position.y != storage->GetFloat(movedY, FLT_MAX)) {
        storage->SetFloat(homeX, position.x);
        storage->SetFloat(homeY, position.y);
    }
    const ImVec2 home(storage->GetFloat(homeX), storage->GetFloat(homeY));
    // max after min: a window larger than the display keeps its top-left corner (its title bar) in view.
    const ImVec2 inside(std::max(std::min(home.x, display.x - size.x), 0.0f),
                        std::max(std::min(home.y, display.y - size.y), 0.0f));
    if (inside.x != position.x || inside.y != position.y) ImGui::SetWindowPos(inside);
    storage->SetFloat(movedX, inside.x);
    storage->SetFloat(movedY, inside.y);
}
