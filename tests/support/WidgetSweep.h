#pragma once
// Finds a widget of a Dear ImGui window the way a user would: by moving the mouse until Dear ImGui says
// the widget is hovered. `frame` draws one GUI frame with the mouse where ImGuiIO puts it.
#include <imgui.h>
#include <imgui_internal.h>

// Moves the mouse from `from` to `to` in steps of 2 pixels, along x (at y = `fixed`) or along y (at
// x = `fixed`), until `id` has been hovered and is no longer; the middle of the hovered run, or -1 if
// it never was.
template <class Frame>
float sweepForHovered(ImGuiID id, bool alongX, float fixed, float from, float to, Frame frame) {
    float first = -1.0f, last = -1.0f;
    for (float t = from; t < to; t += 2.0f) {
        ImGui::GetIO().MousePos = alongX ? ImVec2(t, fixed) : ImVec2(fixed, t);
        frame();
        if (GImGui->HoveredId == id) {
            if (first < 0.0f) first = t;
            last = t;
        } else if (first >= 0.0f) {
            break;
        }
    }
    return first < 0.0f ? -1.0f : (first + last) / 2.0f;
}

// Finds the row of `rowStart` (the first item of its line) down the column x = `left`, then `target`
// along that row, within [min, max]. A coordinate is -1 where nothing was found.
template <class Frame>
ImVec2 locateWidget(ImGuiID rowStart, ImGuiID target, float left, ImVec2 min, ImVec2 max, Frame frame) {
    const float y = sweepForHovered(rowStart, false, left, min.y, max.y, frame);
    const float x = y < 0.0f ? -1.0f : sweepForHovered(target, true, y, min.x, max.x, frame);
    return ImVec2(x, y);
}
