#pragma once
// A Dear ImGui context for tests that drive the windows with no window system and no GL: no layout or
// log file left behind, a font atlas built, the mouse nowhere. The platform's part (mouse, keys) goes in
// through ImGuiIO as a backend would feed it.
#include <cfloat>

#include <imgui.h>

inline void startImGuiForTests(ImVec2 displaySize) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // never leave an imgui.ini in the working directory
    io.LogFilename = nullptr;
    io.DisplaySize = displaySize;
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}
