// The widget report on real Dear ImGui frames: what it names, where, and when the file is replaced.
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "ImGuiForTests.h"
#include "support/SameBytes.h"
#include "ui/WidgetReport.h"

namespace {

namespace fs = std::filesystem;

class WidgetReport : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id together give each test its own directory, even when several
        // run at once.
        directory = fs::temp_directory_path() /
                    ("geodrome-widget-report-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                     std::to_string(::getpid()));
        // Process ids are reused, so an earlier run that was cut short may have left files under
        // this name.
        fs::remove_all(directory);
        fs::create_directories(directory);
        report = directory / "widgets.txt";
        startImGuiForTests(ImVec2(800.0f, 600.0f));
        setWidgetReportPath(report.string());
    }
    void TearDown() override {
        // The path is set through a free function and outlives the fixture, so it is reset before
        // the directory is removed.
        setWidgetReportPath("");
        ImGui::DestroyContext();
        fs::remove_all(directory);
    }

    // One frame: a window at `place` with a button and a slider, and a collapsed window with a button.
    // Returns where Dear ImGui put the button, the slider and the two windows.
    std::string frame(ImVec2 place) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(place, ImGuiCond_Always);
        ImGui::Begin("Tools");
        ImGui::Button("Go");
        reportWidget("Go");
        // Dear ImGui keeps the rectangle of the last item only, so this has to run before the
        // slider is submitted.
        const std::string go = rectangle("Tools", "Go");
        ImGui::SliderInt("Count##slider", &count, 0, 10);
        reportWidget("Count##slider");
        const std::string slider = rectangle("Tools", "Count##slider");
        ImGui::End();
        // Applies to the next Begin only, so it folds "Folded" and leaves "Tools" open.
        ImGui::SetNextWindowCollapsed(true, ImGuiCond_Always);
        ImGui::Begin("Folded");
        ImGui::Button("Hidden");
        reportWidget("Hidden");
        ImGui::End();
        ImGui::Render();
        writeWidgetReport();
        // Widgets come first in the order submitted, then the windows; the tests compare the file
        // with this string exactly.
        return go + slider + windowPlace("Tools") + windowPlace("Folded");
    }

    // A window's line has an empty label, hence two tabs in a row. The right and bottom edges are
    // position plus size, summed before rounding.
    static std::string windowPlace(const char* name) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        return widgetReportText({{name, "", pixel(w->Pos.x), pixel(w->Pos.y), pixel(w->Pos.x + w->Size.x),
                                  pixel(w->Pos.y + w->Size.y)}});
    }
    // Rounds to the nearest pixel, halves away from zero: 107.5 gives 108 and -2.5 gives -3, where
    // a bare int cast would give 107 and -2.
    static int pixel(float coordinate) { return int(std::lround(coordinate)); }
    static std::string rectangle(const char* window, const char* label) {
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        return widgetReportText({{window, label, pixel(min.x), pixel(min.y), pixel(max.x), pixel(max.y)}});
    }

    fs::path directory;
    fs::path report;
    int count = 3;
};

TEST(WidgetReportText, IsALineAWidgetWithTabsBetweenWindowLabelAndRectangle) {
    EXPECT_EQ(widgetReportText({}), "");
    EXPECT_EQ(widgetReportText({{"Planet Tools", "Save Preset", 1460, 590, 1548, 612},
                                {"Planet Controls", "Noise Scale", -3, 0, 7, 12}}),
              "Planet Tools\tSave Preset\t1460 590 1548 612\nPlanet Controls\tNoise Scale\t-3 0 7 12\n");
}

TEST_F(WidgetReport, NamesEachShownWidgetWhereDearImGuiDrewItThenEachWindowButNotACollapsedWindowsWidgets) {
    // No size is set for the windows, so Dear ImGui fits them to contents measured in an earlier
    // frame. The second frame is the one compared.
    frame(ImVec2(100.0f, 50.0f));
    const std::string expected = frame(ImVec2(100.0f, 50.0f));
    EXPECT_EQ(readFile(report.string()), expected);
    // The button sits slightly right of the window's left edge at 100, so only the first digit is
    // checked and the style's padding doesn't matter.
    EXPECT_NE(expected.find("Tools\tGo\t1"), std::string::npos) << expected;
    EXPECT_NE(expected.find("Tools\t\t100 50 "), std::string::npos) << expected;
    EXPECT_EQ(readFile(report.string()).find("Hidden"), std::string::npos);
}

TEST_F(WidgetReport, IsReplacedOnlyAfterAFrameWhoseWidgetsMoved) {
    frame(ImVec2(100.0f, 50.0f));
    frame(ImVec2(100.0f, 50.0f));
    ASSERT_TRUE(fs::exists(report));
    // With the file gone, any write during the next identical frame would show up as a new file.
    fs::remove(report);
    frame(ImVec2(100.0f, 50.0f));
    EXPECT_FALSE(fs::exists(report)) << "written again though nothing moved";

    const std::string moved = frame(ImVec2(300.0f, 200.0f));
    EXPECT_EQ(readFile(report.string()), moved);
    EXPECT_NE(moved.find("Tools\tGo\t3"), std::string::npos) << moved;
    for (const auto& entry : fs::directory_iterator(directory))
        EXPECT_EQ(entry.path(), report) << "a temporary was left behind";
}

TEST_F(WidgetReport, WritesNothingWhenOff) {
    setWidgetReportPath("");
    // The second frame moves the window, which would cause a write if reporting were on.
    frame(ImVec2(100.0f, 50.0f));
    frame(ImVec2(300.0f, 200.0f));
    EXPECT_TRUE(fs::is_empty(directory));
}

} // namespace
