// Escape is the GUI's while a text entry or a popup is open, and the program's otherwise.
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
