#include "ui/EscapeKey.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/TextEntry.h"

bool guiTakesEscape() {
    const ImGuiContext& g = *GImGui;
    // A text entry leaves on Escape by itself (reverting what was typed) in the frame that sees it.
    const bool typing = textEntryHasKeyboard();
    // Anything held (a slider being dragged, a window being moved) takes it too: an Escape in the middle
    // of a drag is a change of mind about the drag, not about the whole session.
    const bool holding = g.ActiveId != 0;
    return typing || holding ||
           ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void closeOpenPopups() {
    if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
}
