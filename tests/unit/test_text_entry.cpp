// The keyboard is a text entry's while one is active (a file name, a slider's Ctrl+click entry) and the
// navigation keys' otherwise. Real Dear ImGui widgets, fed as the platform backend would feed them.
#include <gtest/gtest.h>
#include <imgui.h>

#include "ImGuiForTests.h"
#include "ui/TextEntry.h"

namespace {

constexpr int kEnterKey = 257; // any free slot of io.KeysDown will do

class TextEntry : public ::testing::Test {
protected:
    void SetUp() override {
        startImGuiForTests(ImVec2(800.0f, 600.0f));
        ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnterKey;
        frame();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame of a window with a file-name field and two sliders; notes where each widget is and
    // whether a text entry had the keyboard once the widgets had run, where the program asks.
    void frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
        ImGui::Begin("Window");
        ImGui::InputText("Name", text, sizeof text);
        nameCentre = itemCentre();
        ImGui::SliderFloat("Radius", &radius, 0.1f, 10.0f);
        radiusCentre = itemCentre();
        ImGui::SliderFloat("Scale", &scale, 0.0f, 1.0f);
        scaleCentre = itemCentre();
        ImGui::End();
        hadKeyboard = textEntryHasKeyboard();
        ImGui::Render();
    }

    static ImVec2 itemCentre() {
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    }

    // Presses the left button at `at` (with Ctrl held when asked) and leaves it held.
    void press(ImVec2 at, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame();
        io.KeyCtrl = ctrl;
        io.MouseDown[0] = true;
        frame();
    }
    void release() {
        ImGuiIO& io = ImGui::GetIO();
        io.MouseDown[0] = false;
        io.KeyCtrl = false;
        frame();
    }
    void click(ImVec2 at, bool ctrl = false) {
        press(at, ctrl);
        release();
    }
    void tapEnter() {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[kEnterKey] = true;
        frame();
        io.KeysDown[kEnterKey] = false;
        frame();
    }

    char text[32] = "planet.glb";
    float radius = 1.0f;
    float scale = 0.5f;
    ImVec2 nameCentre, radiusCentre, scaleCentre;
    bool hadKeyboard = false;
};

TEST_F(TextEntry, NothingActiveLeavesTheKeysToNavigation) {
    EXPECT_FALSE(hadKeyboard);
    EXPECT_FALSE(textEntryHasKeyboard());
}

TEST_F(TextEntry, AFileNameFieldHasItFromTheClickUntilAClickElsewhere) {
    click(nameCentre);
    EXPECT_TRUE(hadKeyboard);
    frame();
    EXPECT_TRUE(hadKeyboard) << "still typing in the frames after the click";
    click(ImVec2(600.0f, 500.0f)); // outside the window
    EXPECT_FALSE(hadKeyboard);
}

TEST_F(TextEntry, ASlidersCtrlClickEntryHasItFromItsFirstFrameUntilReturn) {
    press(radiusCentre, true);
    EXPECT_TRUE(hadKeyboard) << "the frame that opens the entry already rests the keys";
    release();
    EXPECT_TRUE(hadKeyboard);
    ImGui::GetIO().AddInputCharactersUTF8("e");
    frame();
    EXPECT_TRUE(hadKeyboard);
    tapEnter();
    EXPECT_FALSE(hadKeyboard) << "Return closes the entry and gives the keys back";
}

TEST_F(TextEntry, ASliderDraggedWithTheMouseIsNotAnEntry) {
    const float before = scale;
    press(scaleCentre);
    ImGui::GetIO().MousePos.x += 30.0f;
    frame();
    ASSERT_NE(scale, before) << "the slider should be following the mouse";
    EXPECT_FALSE(hadKeyboard);
    release();
    EXPECT_FALSE(hadKeyboard);
}

} // namespace
