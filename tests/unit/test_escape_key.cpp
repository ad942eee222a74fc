// Escape is the GUI's while a text entry or a popup is open or a slider is held, and the program's
// otherwise.
#include <cfloat>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ImGuiForTests.h"
#include "ui/EscapeKey.h"

namespace {

constexpr int kEscapeKey = 256; // any free slot of io.KeysDown will do

class EscapeKey : public ::testing::Test {
protected:
    void SetUp() override {
        startImGuiForTests(ImVec2(800.0f, 600.0f));
        ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscapeKey;
        frame();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame of a window with a text field and a popup; `openPopup` opens the popup in it.
    void frame(bool openPopup = false, bool focusText = false) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::Begin("Window");
        if (focusText) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("Name", text, sizeof text);
        ImGui::SliderFloat("Scale", &scale, 0.0f, 1.0f);
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        sliderCentre = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
        if (openPopup) ImGui::OpenPopup("Picker");
        if (ImGui::BeginPopup("Picker")) {
            ImGui::Text("picking");
            ImGui::EndPopup();
        }
        ImGui::End();
        ImGui::Render();
    }

    void pressEscape() {
        ImGui::GetIO().KeysDown[kEscapeKey] = true;
        frame();
        ImGui::GetIO().KeysDown[kEscapeKey] = false;
        frame();
    }

    char text[32] = "planet.glb";
    float scale = 0.5f;
    ImVec2 sliderCentre;
};

TEST_F(EscapeKey, IsTheProgramsWhenNothingIsOpen) {
    EXPECT_FALSE(guiTakesEscape());
}

TEST_F(EscapeKey, LeavesATextEntryFirst) {
    frame(false, true);
    frame();
    ASSERT_TRUE(guiTakesEscape());
    pressEscape(); // the entry lets go of the keyboard by itself
    EXPECT_FALSE(guiTakesEscape());
}

TEST_F(EscapeKey, IsNotAQuitWhileASliderIsDragged) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = sliderCentre;
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MousePos.x += 20.0f;
    frame();
    ASSERT_NE(scale, 0.5f) << "the slider should be following the mouse";
    EXPECT_TRUE(guiTakesEscape());
    io.MouseDown[0] = false;
    frame();
    EXPECT_FALSE(guiTakesEscape());
}

TEST_F(EscapeKey, ClosesAnOpenPopupFirst) {
    frame(true);
    frame();
    ASSERT_TRUE(guiTakesEscape());
    ImGui::NewFrame();
    closeOpenPopups();
    ImGui::Render();
    frame();
    EXPECT_FALSE(guiTakesEscape());
}

} // namespace
