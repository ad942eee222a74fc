// The GUI windows stay reachable when the program's window is smaller than the layout remembers.
#include <cfloat>

#include <gtest/gtest.h>
#include <imgui.h>

#include "ImGuiForTests.h"
#include "ui/OnScreen.h"

namespace {

class OnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        startImGuiForTests(ImVec2(0.0f, 0.0f)); // each frame sets the display it needs
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame at the given display size with a window of `rows` lines first placed at `at`; returns
    // where the window is and how large, as the frame leaves it.
    void frame(ImVec2 display, ImVec2 at, int rows) {
        ImGui::GetIO().DisplaySize = display;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(at, ImGuiCond_Once);
        fitNextWindowToDisplay("Window", 300.0f);
        ImGui::Begin("Window");
        keepWindowOnScreen();
        for (int i = 0; i < rows; ++i) ImGui::Text("line %d", i);
        position = ImGui::GetWindowPos();
        size = ImGui::GetWindowSize();
        ImGui::End();
        ImGui::Render();
    }

    ImVec2 position, size;
};

TEST_F(OnScreen, AWindowRememberedBeyondTheDisplayIsPulledBackInside) {
    frame(ImVec2(1900, 1000), ImVec2(1450, 560), 10);
    frame(ImVec2(1900, 1000), ImVec2(1450, 560), 10);
    EXPECT_EQ(position.x, 1450.0f);
    frame(ImVec2(1280, 720), ImVec2(1450, 560), 10); // the program's window made smaller
    frame(ImVec2(1280, 720), ImVec2(1450, 560), 10);
    EXPECT_LE(position.x + size.x, 1280.0f);
    EXPECT_LE(position.y + size.y, 720.0f);
    EXPECT_GE(position.x, 0.0f);
    EXPECT_GE(position.y, 0.0f);
}

// A display made small for a while (or minimised: 0 x 0) moves the window in; made large again, the
// window is back where the user left it, at its full height.
TEST_F(OnScreen, AWindowGoesBackWhereItWasOnceTheDisplayHasRoomAgain) {
    for (int i = 0; i < 2; ++i) frame(ImVec2(1900, 1000), ImVec2(60, 60), 40);
    const ImVec2 home = position, fullSize = size;
    for (int i = 0; i < 2; ++i) frame(ImVec2(900, 400), ImVec2(60, 60), 40);
    EXPECT_LT(position.y, home.y);
    EXPECT_LE(position.y + size.y, 400.0f);
    for (int i = 0; i < 2; ++i) frame(ImVec2(0, 0), ImVec2(60, 60), 40);
    for (int i = 0; i < 2; ++i) frame(ImVec2(1900, 1000), ImVec2(60, 60), 40);
    EXPECT_EQ(position.x, home.x);
    EXPECT_EQ(position.y, home.y);
    EXPECT_EQ(size.y, fullSize.y);
}

TEST_F(OnScreen, AWindowTallerThanTheDisplayKeepsItsTitleBarInViewAndFitsTheHeight) {
    for (int i = 0; i < 3; ++i) frame(ImVec2(800, 300), ImVec2(50, -40), 60);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_LE(size.y, 300.0f);
}

} // namespace
