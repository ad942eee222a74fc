#include "ui/TextEntry.h"

#include <imgui.h>
#include <imgui_internal.h>

bool textEntryHasKeyboard() {
    const ImGuiContext& g = *GImGui;
    // A slider's Ctrl+click entry is a text entry under the slider's own id, so it counts as well.
    return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}
