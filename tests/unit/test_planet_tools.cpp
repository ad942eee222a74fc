// Drives the "Planet Tools" window through a real Dear ImGui context: no window system, no GL. The mouse
// goes in through ImGuiIO as the platform backend would feed it; file names are set in the window's
// state as the text fields would store them.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "ImGuiForTests.h"
#include "io/MeshFiles.h"
#include "planet/SettingsTable.h"
#include "support/OutputCapture.h"
#include "support/SameBytes.h"
#include "support/WidgetSweep.h"
#include "ui/PlanetTools.h"
#include "ui/PlanetView.h"
#include "ui/TextEntry.h"

namespace {

namespace fs = std::filesystem;

// Holds a small generated planet, the window's state, a directory for the files and the captured
// output. A test sets state or settings, clicks through locate() and press(), then checks the
// planet's flags, state.status, the printed lines and the files. The window is drawn with planet
// and state on each frame(), and that is where its buttons take effect.
class PlanetTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process ID keep tests that run at the same time in separate
        // processes out of one another's files.
        directory = fs::temp_directory_path() /
                    ("geodrome-tools-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                     std::to_string(::getpid()));
        // Clears what an earlier run with the same process ID may have left, so that the checks
        // for an empty directory hold.
        fs::remove_all(directory);
        fs::create_directories(directory);

        startImGuiForTests(ImVec2(1200.0f, 1400.0f));

        // 6 * 6 * 6 = 216 vertices, which keeps generating and exporting quick. Several expected
        // texts and counts below depend on this detail.
        planet.model.settings.meshDetail = 6;
        planet.model.generate();
        // A new view starts with this flag set. Clearing it lets a test tell that a button set it.
        planet.regenerate = false;
        // The first frame creates the window that locate() looks up. The second lays it out with
        // the content size measured in the first.
        frame();
        frame();
    }
    void TearDown() override {
        ImGui::DestroyContext();
        fs::remove_all(directory);
    }

    // One GUI frame; the window's text output is captured through Dear ImGui's logging.
    void frame() {
        ImGui::NewFrame();
        // The log ends with the first top-level window that ends, and a tooltip counts as one.
        // Tests that need the full text after hovering over a widget therefore move the mouse away
        // first.
        ImGui::LogToClipboard();
        drawPlanetTools(planet, state);
        shownText = ImGui::GetClipboardText();
        ImGui::Render();
    }

    // Null until the window has been drawn once; SetUp() takes care of that.
    ImGuiWindow* window() const { return ImGui::FindWindowByName("Planet Tools"); }

    // Finds the row of `rowStart` (the first item of its line) at the window's left edge, then `label`
    // along it.
    ImVec2 locate(const char* label, const char* rowStart = nullptr) {
        const ImGuiWindow* w = window();
        // This window sits in a corner of the display, so its position has to be added to reach
        // the left edge of the widgets.
        const float left = w->Pos.x + GImGui->Style.WindowPadding.x + 4.0f;
        // The position and size are read at the moment of the search, since unfolding a section
        // makes the window taller. Without a rowStart the label is taken to be the first item of
        // its own row; "Reset view", for instance, is reached through "Randomize".
        const ImVec2 at =
            locateWidget(ImHashStr(rowStart ? rowStart : label, 0, w->ID), ImHashStr(label, 0, w->ID), left,
                         w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y), [this] { frame(); });
        EXPECT_GE(at.x, 0.0f) << "no widget found for " << label;
        return at;
    }

    // Clicks the button and goes on at once, whatever it started.
    void press(const char* label, const char* rowStart = nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = locate(label, rowStart);
        // A button acts when the mouse is released over it, so the press and the release each get
        // a frame.
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }

    // Clicks the button, then waits for the exports it started to end and draws the frame that reports
    // them.
    void click(const char* label, const char* rowStart = nullptr) {
        press(label, rowStart);
        // For a button that starts no export this returns at once, so click() serves for those
        // too. A failed ASSERT leaves click() but not the test that called it.
        ASSERT_TRUE(exportsEnd());
        frame();
    }

    // Waits until no export runs or waits, for at most a minute; false if one still does.
    bool exportsEnd() const {
        // The steady clock does not jump when the system time is changed, so the limit stays a
        // real minute.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (state.exportJob.running()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            // Sleeping between looks leaves the processor to the thread that writes the file.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static void setPath(char* buffer, const fs::path& path) {
        // Cuts a long path to kPathSize - 1 characters and ends it with a zero, so the buffer
        // cannot overflow. The buffer must have that size, as the path fields of PlanetToolsState
        // do.
        std::snprintf(buffer, PlanetToolsState::kPathSize, "%s", path.c_str());
    }

    // Empties the capture as it reads it, so the next check sees just the lines printed since.
    std::string printed() {
        std::string text = output.text();
        output.clear();
        return text;
    }

    // The view the window edits. The window only sets flags such as regenerate and restart; no
    // application loop runs here to act on them, so they stay readable until a test clears them.
    PlanetView planet{ComputePath::Fast};
    PlanetToolsState state;
    std::string shownText;
    fs::path directory;
    OutputCapture output;
};

TEST_F(PlanetTools, OpensInTheBottomRightCornerAndShowsTheErosionProgress) {
    // The count is set by hand, since the text depends on the numbers and not on real droplets.
    // 1,234,000 of 5,000,000 is 24.68 %, shown as 24.7.
    planet.model.dropletsSimulated = 1234000;
    frame();
    const ImGuiWindow* w = window();
    // The right and bottom edges keep 20 pixels from the edges of the 1200 by 1400 display.
    EXPECT_NEAR(w->Pos.x + w->Size.x, 1200.0f - 20.0f, 1.0f);
    EXPECT_NEAR(w->Pos.y + w->Size.y, 1400.0f - 20.0f, 1.0f);
    EXPECT_GT(w->Size.y, 200.0f) << "fitted to its contents";
    EXPECT_NE(shownText.find("1,234,000 / 5,000,000 droplets (24.7%)"), std::string::npos) << shownText;

    planet.model.dropletsSimulated = planet.model.settings.maxErosionDroplets;
    frame();
    EXPECT_NE(shownText.find("Erosion done: 5,000,000 droplets"), std::string::npos) << shownText;
}

TEST(ErosionProgressText, CountsWithThousandsAndNeverShowsFullBeforeTheEnd) {
    struct Case {
        int64_t simulated, budget;
        const char* text;
    };
    // 4,998,000 of 5,000,000 is 99.96 %, which would round to 100.0 but has to read 99.9 while
    // droplets remain. A budget of 0 counts as done, so no division by zero is shown.
    const Case cases[] = {
        {0, 5000000, "0 / 5,000,000 droplets (0.0%)"},
        {2000, 5000000, "2,000 / 5,000,000 droplets (0.0%)"},
        {1234000, 5000000, "1,234,000 / 5,000,000 droplets (24.7%)"},
        {4998000, 5000000, "4,998,000 / 5,000,000 droplets (99.9%)"},
        {5000000, 5000000, "Erosion done: 5,000,000 droplets"},
        {6000, 5000, "Erosion done: 6,000 droplets"}, // the last batch may run past a budget
        {0, 0, "Erosion done: 0 droplets"},
        {999, 1000, "999 / 1,000 droplets (99.9%)"},
    };
    for (const Case& c : cases) EXPECT_EQ(erosionProgressText(c.simulated, c.budget), c.text);
}

TEST_F(PlanetTools, RandomizeDrawsNewOffsetsWithinTheSliderRangesAndRegenerates) {
    // Moves on to the latest settings after each round, so a click is compared with the one before
    // it and not just with the defaults.
    PlanetSettings before = planet.model.settings;
    for (int round = 0; round < 3; ++round) {
        click("Randomize");
        EXPECT_TRUE(planet.regenerate);
        planet.regenerate = false;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(planet.model.settings.noiseOffset[i], before.noiseOffset[i]);
            EXPECT_NE(planet.model.settings.mountainOffset[i], before.mountainOffset[i]);
            EXPECT_NE(planet.model.settings.maskOffset[i], before.maskOffset[i]);
            EXPECT_LE(std::abs(planet.model.settings.noiseOffset[i]),
                      settingOf(&PlanetSettings::noiseOffset).slider.hi);
            EXPECT_LE(std::abs(planet.model.settings.mountainOffset[i]),
                      settingOf(&PlanetSettings::mountainOffset).slider.hi);
            EXPECT_LE(std::abs(planet.model.settings.maskOffset[i]),
                      settingOf(&PlanetSettings::maskOffset).slider.hi);
        }
        // Nothing else moves.
        PlanetSettings rest = planet.model.settings;
        // Puts the old offsets back into a copy. Whatever still differs from before was changed by
        // something other than the three offsets.
        rest.noiseOffset = before.noiseOffset;
        rest.mountainOffset = before.mountainOffset;
        rest.maskOffset = before.maskOffset;
        EXPECT_FALSE(differsInTerrain(rest, before));
        // Compared on its own because the radius acts through the shader and is not part of the
        // terrain.
        EXPECT_EQ(rest.planetRadius, before.planetRadius);
        before = planet.model.settings;
    }
    // Offsets spread over the range rather than clustering near zero.
    EXPECT_GT(
        std::abs(planet.model.settings.mountainOffset.x) + std::abs(planet.model.settings.mountainOffset.y) +
            std::abs(planet.model.settings.mountainOffset.z) + std::abs(planet.model.settings.maskOffset.x),
        100.0f);
}

TEST_F(PlanetTools, ResetViewPutsThePlanetBackWhereItStarted) {
    planet.mesh.position = glm::vec3(1.0f, -2.0f, -7.0f);
    planet.mesh.rotation = glm::vec3(30.0f, 45.0f, 90.0f);
    planet.mesh.scale = glm::vec3(2.0f);
    click("Reset view", "Randomize");
    EXPECT_EQ(planet.mesh.position, glm::vec3(0.0f));
    EXPECT_EQ(planet.mesh.rotation, glm::vec3(0.0f));
    EXPECT_EQ(planet.mesh.scale, glm::vec3(2.0f)) << "the scale is not the view's";
    // The view is a matter of the mesh's position and rotation, so resetting it leaves the
    // generated terrain valid.
    EXPECT_FALSE(planet.regenerate);
}

// The heights of an uneroded planet at a small detail, one per vertex: the same directions every time, so
// two planets compare as two heightmaps would.
std::vector<double> heightsOf(const PlanetSettings& settings) {
    PlanetModel planet(ComputePath::Fast, settings);
    // Replaces the detail given in the settings, so that two results have the same length: 6 * 40
    // * 40 = 9600 heights.
    planet.settings.meshDetail = 40;
    planet.generate();
    std::vector<double> heights;
    // The distance from the planet's centre, which is the height whatever the direction of the
    // vertex.
    for (const Vertex& v : planet.vertices) heights.push_back(glm::length(v.position));
    return heights;
}

// The Pearson correlation: 1 for the same shape even if scaled or shifted, about 0 for unrelated
// ones, -1 for opposites. Both lists must have the same length, and neither may be constant, as
// that would make the divisor 0.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = double(a.size());
    double ma = 0, mb = 0;
    // Dividing each term by n as it is added gives the means directly.
    for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// Randomize must give another planet, not the same continents nudged. The continents have only a few
// features across the globe, so even two unrelated planets correlate by 0.1 on average and now and then
// by 0.3: the test asks for that chance level (offsets of +-10 gave 0.93 on average).
TEST(Randomize, GivesPlanetsUnrelatedToTheDefaultAndToEachOther) {
    // A fixed seed makes the test try the same twenty draws on each run, so a failure can be
    // repeated.
    std::mt19937 random(20261216);
    const std::vector<double> defaults = heightsOf(PlanetSettings{});
    // Starts as the default planet, so the first draw is compared with the defaults twice.
    std::vector<double> previous = defaults;
    double sum = 0.0;
    for (int draw = 0; draw < 20; ++draw) {
        PlanetSettings settings;
        randomizeOffsets(settings, random);
        const std::vector<double> heights = heightsOf(settings);
        // The cast gives both list elements the same pointer type, without which the loop's list
        // has no deducible type. Two comparisons for each of 20 draws make the 40 in the average
        // below.
        for (const std::vector<double>* other :
             {&defaults, static_cast<const std::vector<double>*>(&previous)}) {
            // The magnitude counts, since a planet that mirrors the heights of another is related
            // to it as well.
            const double r = std::abs(correlation(heights, *other));
            EXPECT_LT(r, 0.4) << "draw " << draw;
            sum += r;
        }
        // Has to follow the comparisons, or the new planet would be compared with itself.
        previous = heights;
    }
    EXPECT_LT(sum / 40.0, 0.15);
}

TEST_F(PlanetTools, PresetSavedAndLoadedThroughTheButtonsRestoresTheFieldsAndRegeneratesOnlyForTerrain) {
    const fs::path preset = directory / "planet.json";
    setPath(state.presetPath, preset);
    planet.model.settings.noiseScale = 0.1f;
    planet.model.settings.planetRadius = 2.0f;
    planet.model.settings.grassCol = glm::vec3(0.25f, 0.5f, 0.75f);
    click("Save Preset");
    EXPECT_TRUE(state.statusOk) << state.status;
    EXPECT_TRUE(fs::exists(preset));
    EXPECT_NE(state.status.find(preset.string()), std::string::npos) << state.status;
    // The window and standard output must give the same message, and nothing else may be printed.
    EXPECT_EQ(printed(), state.status + "\n");

    // Moves both fields away from the saved values, so that finding them again proves the load.
    // The noise scale is the one that makes a rebuild necessary.
    planet.model.settings.noiseScale = 0.05f;
    planet.model.settings.planetRadius = 3.0f;
    click("Load Preset", "Save Preset");
    EXPECT_TRUE(state.statusOk) << state.status;
    EXPECT_EQ(planet.model.settings.noiseScale, 0.1f);
    EXPECT_EQ(planet.model.settings.planetRadius, 2.0f);
    EXPECT_EQ(planet.model.settings.grassCol, glm::vec3(0.25f, 0.5f, 0.75f));
    EXPECT_TRUE(planet.regenerate);
    EXPECT_EQ(printed(), state.status + "\n");

    planet.regenerate = false;
    // The noise scale already equals the preset's, so this load differs in the radius and the
    // shore colour alone.
    planet.model.settings.planetRadius = 5.0f;
    planet.model.settings.shoreCol = glm::vec3(0.0f);
    click("Load Preset", "Save Preset");
    EXPECT_EQ(planet.model.settings.planetRadius, 2.0f);
    EXPECT_FALSE(planet.regenerate) << "the radius and the colours act through the shader alone";

    // The preset was saved while the inertia was still at its default, so loading brings that
    // default back.
    planet.model.settings.inertia = 0.5f; // an erosion setting: erosion starts over, the terrain stays
    click("Load Preset", "Save Preset");
    EXPECT_EQ(planet.model.settings.inertia, PlanetSettings{}.inertia);
    EXPECT_TRUE(planet.restart);
    EXPECT_FALSE(planet.regenerate);
}

bool sameSettings(const PlanetSettings& a, const PlanetSettings& b) {
    // Walks the settings table, so a setting added there is compared without a change here.
    for (const SettingField& field : settingFields())
        if (fieldDiffers(field, a, b)) return false;
    return true;
}

// The planet's bytes after it is built from its settings and eroded by a few batches.
std::string builtAndEroded(PlanetModel& planet) {
    // Works on the caller's planet and leaves it eroded. At the default 2000 droplets a batch the
    // three batches run 6000.
    planet.generate();
    for (int batch = 0; batch < 3; ++batch) planet.simulateBatch();
    // Returned as a string of raw bytes, so that a plain == compares two planets bit for bit.
    return std::string(reinterpret_cast<const char*>(planet.vertices.data()),
                       planet.vertices.size() * sizeof(Vertex));
}

TEST_F(PlanetTools, DefaultsBringsEverySettingBackAsAFreshStartHasIt) {
    click("Randomize");
    planet.model.settings.noiseScale = 0.12f; // as a slider leaves it
    planet.model.settings.inertia = 0.4f;
    planet.model.settings.planetRadius = 3.0f;
    // Randomize has set the flag; clearing both leaves the next click as the one possible source.
    planet.regenerate = planet.restart = false;
    // Throws away the output so far, so the check below sees the line from "Defaults" alone.
    printed();

    click("Defaults", "Save Preset");
    EXPECT_TRUE(sameSettings(planet.model.settings, PlanetSettings{}));
    EXPECT_TRUE(planet.regenerate) << "the terrain changed";
    EXPECT_TRUE(planet.restart) << "an erosion setting changed";
    EXPECT_TRUE(state.statusOk);
    EXPECT_EQ(state.status, "Settings back to their defaults");
    EXPECT_EQ(printed(), state.status + "\n");

    PlanetModel fresh(ComputePath::Fast);
    // "Defaults" has also taken the detail from the fixture's 6 back to 300, so both sides build 6
    // * 300 * 300 = 540,000 vertices.
    EXPECT_EQ(builtAndEroded(planet.model), builtAndEroded(fresh)) << "the same bytes as a fresh start";

    // Already at the defaults: nothing to rebuild or start over.
    planet.regenerate = planet.restart = false;
    click("Defaults", "Save Preset");
    EXPECT_FALSE(planet.regenerate);
    EXPECT_FALSE(planet.restart);

    // Only the radius away from them: it acts through the shader, so nothing is rebuilt either.
    planet.model.settings.planetRadius = 4.0f;
    click("Defaults", "Save Preset");
    EXPECT_EQ(planet.model.settings.planetRadius, PlanetSettings{}.planetRadius);
    EXPECT_FALSE(planet.regenerate);
    EXPECT_FALSE(planet.restart);
}

TEST_F(PlanetTools, PauseRestartAndFinishNowAskThePlanetForThem) {
    // The button's label changes between "Pause" and "Resume", and its ID with it. Later clicks on
    // this row must therefore name whichever label is showing as the row's start.
    click("Pause");
    EXPECT_TRUE(planet.erosionPaused);
    click("Resume");
    EXPECT_FALSE(planet.erosionPaused);
    click("Restart erosion", "Pause");
    // The window just asks for the restart; the flag stays set because no application loop is here
    // to carry it out.
    EXPECT_TRUE(planet.restart);

    // Starts from a paused erosion, which makes "Resume" the start of the row and lets the test
    // see that finishing lifts the pause.
    planet.erosionPaused = true;
    click("Finish now", "Resume");
    EXPECT_TRUE(planet.finishing);
    EXPECT_FALSE(planet.erosionPaused) << "finishing runs the droplets";
    click("Cancel finish", "Pause");
    EXPECT_FALSE(planet.finishing);

    planet.model.dropletsSimulated = planet.model.settings.maxErosionDroplets; // nothing left to finish
    click("Finish now", "Pause");
    EXPECT_FALSE(planet.finishing);
}

TEST_F(PlanetTools, TheErosionSettingsUnfoldAndAChangeStartsErosionOverWithinTheClamp) {
    // Looks at the text of the last frame in SetUp(), before anything was clicked.
    EXPECT_EQ(shownText.find("Brush Radius"), std::string::npos) << "folded away at first";
    click("Erosion Settings");
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX); // no tooltip, which would end the text log
    frame();
    // Goes through the settings table, so an erosion setting without a widget in the window fails
    // here.
    for (const SettingField& field : settingFields()) {
        if (field.section == SettingSection::Erosion) {
            EXPECT_NE(shownText.find(field.label), std::string::npos) << field.label;
        }
    }

    // A click on a slider sets the value under the mouse.
    const float before = planet.model.settings.inertia;
    // Where along the slider the click lands depends on the search, so the test asks for a changed
    // value between 0 and 1 and not for a particular one.
    click("Inertia");
    EXPECT_NE(planet.model.settings.inertia, before);
    EXPECT_GE(planet.model.settings.inertia, 0.0f);
    EXPECT_LE(planet.model.settings.inertia, 1.0f);
    EXPECT_TRUE(planet.restart);
    EXPECT_FALSE(planet.regenerate) << "the uneroded terrain is kept";

    planet.restart = false;
    click("Droplet Budget");
    EXPECT_FALSE(planet.restart) << "the budget restarts nothing by itself";
}

// "Set budget" gives the Droplet Budget as droplets a grid point of the planet's detail (6: 216 points),
// rounded, held to the budget's range, as batch mode's --droplets-per-point does; it restarts nothing.
TEST_F(PlanetTools, SetBudgetMakesTheBudgetOfDropletsAPoint) {
    // The button lies inside the folded section, and locate() cannot find it until that is open.
    click("Erosion Settings");
    struct Case {
        float perPoint;
        int32_t budget;
        const char* said;
    };
    // 2.5 * 216 is exactly 540, and 0.1 * 216 = 21.6 rounds to 22. 1e20 a point is held at two
    // billion, which still fits a 32-bit integer.
    const Case cases[] = {
        {2.5f, 540, "Droplet Budget: 540 droplets, 2.50 a point at Mesh Detail 6"},
        {0.1f, 22, "Droplet Budget: 22 droplets, 0.10 a point at Mesh Detail 6"}, // 21.6
        {1e20f, 2000000000, "Droplet Budget: 2,000,000,000 droplets, the most it takes at Mesh Detail 6"},
    };
    for (const Case& c : cases) {
        state.dropletsPerPoint = c.perPoint;
        planet.restart = false;
        click("Set budget");
        EXPECT_EQ(planet.model.settings.maxErosionDroplets, c.budget) << c.perPoint;
        EXPECT_EQ(state.status, c.said);
        EXPECT_FALSE(planet.restart) << "the budget restarts nothing by itself";
    }
    state.dropletsPerPoint = -1.0f;
    // Drawing the window is enough to correct the field; no button is involved.
    frame();
    EXPECT_FLOAT_EQ(state.dropletsPerPoint, float(defaultDropletsPerPoint()))
        << "a number above 0, or the default";
}

TEST_F(PlanetTools, AFailedLoadSaysWhyAndChangesNothing) {
    const fs::path broken = directory / "broken.json";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is loaded. The text breaks off before the value, which makes it invalid JSON.
    std::ofstream(broken) << "{ \"noiseScale\": ";
    // Differs from the default 0.07, so a load that failed but still reset the settings would
    // show.
    planet.model.settings.noiseScale = 0.12f;
    for (const fs::path& path : {broken, directory / "missing.json"}) {
        setPath(state.presetPath, path);
        click("Load Preset", "Save Preset");
        EXPECT_FALSE(state.statusOk);
        EXPECT_NE(state.status.find(path.filename().string()), std::string::npos) << state.status;
        EXPECT_EQ(printed(), state.status + "\n");
        EXPECT_EQ(planet.model.settings.noiseScale, 0.12f);
        EXPECT_FALSE(planet.regenerate);
    }
}

TEST_F(PlanetTools, ExportErrorsShowInTheStatusAndOnStandardOutput) {
    struct Case {
        const char* button;
        char* field;
        fs::path path;
        const char* named; // what the message must name
    };
    // Four cases point into a directory that does not exist, and one names a format the mesh
    // export does not know, where the message has to list those it does.
    const Case cases[] = {
        {"Export Mesh", state.meshPath, directory / "missing" / "planet.glb", "planet.glb"},
        {"Export Mesh", state.meshPath, directory / "planet.step", ".glb, .obj, .ply or .stl"},
        {"Export Heightmap", state.heightmapPath, directory / "missing" / "height.png", "height.png"},
        {"Export GeoTIFF", state.geotiffPath, directory / "missing" / "height.tif", "height.tif"},
        {"Export RAW16", state.raw16Path, directory / "missing" / "height.raw", "height.raw"},
    };
    for (const Case& c : cases) {
        setPath(c.field, c.path);
        click(c.button);
        EXPECT_FALSE(state.statusOk) << c.path;
        EXPECT_NE(state.status.find(c.named), std::string::npos) << state.status;
        EXPECT_EQ(printed(), state.status + "\n");
        EXPECT_FALSE(fs::exists(c.path));
    }
    // This also shows that the exports did not create the "missing" directory.
    EXPECT_TRUE(fs::is_empty(directory)) << "no temporary file is left behind";

    // Without vertices there is nothing to export, and the button must say so instead of starting
    // a job.
    planet.model.vertices.clear();
    setPath(state.meshPath, directory / "planet.obj");
    click("Export Mesh");
    EXPECT_EQ(state.status, "No planet to export yet");
}

TEST_F(PlanetTools, ExportsWriteTheTypedPaths) {
    setPath(state.meshPath, directory / "planet.ply");
    click("Export Mesh");
    EXPECT_TRUE(state.statusOk) << state.status;
    EXPECT_GT(fs::file_size(directory / "planet.ply"), 0u);

    setPath(state.heightmapPath, directory / "height.png");
    // The height is half the width, so this gives 64 by 32 pixels.
    state.heightmapWidth = 64;
    click("Export Heightmap");
    EXPECT_TRUE(state.statusOk) << state.status;
    EXPECT_GT(fs::file_size(directory / "height.png"), 0u);

    // At the Heightmap Width too.
    setPath(state.geotiffPath, directory / "height.tif");
    click("Export GeoTIFF");
    EXPECT_TRUE(state.statusOk) << state.status;
    EXPECT_NE(state.status.find("64 x 32 Float32 GeoTIFF"), std::string::npos) << state.status;
    setPath(state.raw16Path, directory / "height.raw");
    click("Export RAW16");
    EXPECT_TRUE(state.statusOk) << state.status;
    // Two bytes a sample and no header: 2 * 64 * 32 = 4096 bytes. The size and range a reader
    // needs cannot come from such a file, so a JSON file goes with it.
    EXPECT_EQ(fs::file_size(directory / "height.raw"), 2u * 64u * 32u);
    EXPECT_GT(fs::file_size(directory / "height.raw.json"), 0u);

    // A prefix and not a file name: the export adds "_face0" to "_face5" and the extension.
    setPath(state.cubeFacePrefix, directory / "cube");
    click("Export Cube Faces");
    EXPECT_TRUE(state.statusOk) << state.status;
    for (int face = 0; face < 6; ++face)
        EXPECT_TRUE(fs::exists(directory / ("cube_face" + std::to_string(face) + ".png"))) << face;
}

// A PNG's width, from its header.
uint32_t pngWidth(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[20] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // The width is stored with its highest byte first, after 16 bytes of signature and chunk
    // header. If the file is missing the array stays zero and the result is 0, which matches no
    // expected width.
    return uint32_t(header[16]) << 24 | uint32_t(header[17]) << 16 | uint32_t(header[18]) << 8 | header[19];
}

TEST_F(PlanetTools, FaceSizeSetsTheHeightAndMapFacesAndZeroKeepsAPixelAVertex) {
    setPath(state.cubeFacePrefix, directory / "cube");
    setPath(state.mapPrefix, directory / "map");
    // Makes the normal map come out as six faces as well, so one loop can check both kinds of
    // file.
    state.mapsAsCubeFaces = true;
    locate("Face size", "Export Cube Faces"); // beside the button
    // The second round writes the same file names, so the widths must change from 37 to the
    // planet's detail of 6.
    for (const int size : {37, kFaceSizeOfMesh}) {
        state.faceSize = size;
        click("Export Cube Faces");
        EXPECT_TRUE(state.statusOk) << state.status;
        click("Export Normal Map", "Export Colour Map");
        EXPECT_TRUE(state.statusOk) << state.status;
        const uint32_t expected = size == kFaceSizeOfMesh ? uint32_t(planet.model.settings.meshDetail) : 37u;
        for (int face = 0; face < 6; ++face) {
            const std::string n = std::to_string(face);
            EXPECT_EQ(pngWidth(directory / ("cube_face" + n + ".png")), expected) << face;
            EXPECT_EQ(pngWidth(directory / ("map_normal_face" + n + ".png")), expected) << face;
        }
    }
    // Below the least size is a pixel a vertex; above the most, the most.
    for (const auto& [typed, kept] : {std::pair{1, kFaceSizeOfMesh}, std::pair{-256, kFaceSizeOfMesh},
                                      std::pair{kCubeFaceSizeRange.lo, kCubeFaceSizeRange.lo},
                                      std::pair{kCubeFaceSizeRange.hi + 1, kCubeFaceSizeRange.hi}}) {
        state.faceSize = typed;
        // Drawing the window corrects the field in place, so an export takes the corrected size.
        frame();
        EXPECT_EQ(state.faceSize, kept) << typed;
    }
}

TEST_F(PlanetTools, ExportsAskedForWhileOneIsWrittenAreQueuedAndWrittenInTurn) {
    // Holds the first job open until the test has queued the others and looked at them; without it
    // the job could end before the next button is pressed.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_FALSE(state.exportJob.start("slow.png", [released](const PngProgress&) {
        released.wait_for(std::chrono::minutes(1)); // a test that failed first still ends
        return FileResult{true, "Wrote slow.png"};
    }));
    setPath(state.meshPath, directory / "queued.ply");
    // press() and not click(), because click() would wait for the very job that is being held
    // open.
    press("Export Mesh");
    EXPECT_TRUE(state.statusOk);
    EXPECT_EQ(state.status, "Queued: " + (directory / "queued.ply").string() + " (after slow.png)");
    setPath(state.heightmapPath, directory / "queued.png");
    state.heightmapWidth = 64;
    press("Export Heightmap");
    // The message names the file directly ahead in the queue, here the mesh and not slow.png.
    EXPECT_EQ(state.status, "Queued: " + (directory / "queued.png").string() + " (after " +
                                (directory / "queued.ply").string() + ")");
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX); // no tooltip, which would end the text log
    frame();
    for (const char* file : {"queued.ply", "queued.png"})
        EXPECT_NE(shownText.find("Queued: " + (directory / file).string()), std::string::npos) << shownText;
    // The mesh export must wait even though it is ready to run, since the first job still holds
    // the turn.
    EXPECT_FALSE(fs::exists(directory / "queued.ply")) << "nothing is written before its turn";

    // Lets the first job end; the two queued exports can then follow.
    release.set_value();
    ASSERT_TRUE(exportsEnd());
    frame();
    EXPECT_TRUE(state.statusOk) << state.status;
    EXPECT_NE(state.status.find("queued.png"), std::string::npos) << "the last outcome shows";
    const std::string lines = printed();
    // The queue's two lines, then the outcomes in the order the files were asked for.
    const size_t slow = lines.find("Wrote slow.png");
    ASSERT_NE(slow, std::string::npos) << lines;
    // Searching on from the previous match checks the order. It also skips the "Queued:" lines,
    // which name the same files but were printed earlier.
    const size_t mesh = lines.find("queued.ply", slow);
    ASSERT_NE(mesh, std::string::npos) << lines;
    EXPECT_NE(lines.find("queued.png", mesh), std::string::npos) << lines;
    EXPECT_GT(fs::file_size(directory / "queued.ply"), 0u);
    EXPECT_GT(fs::file_size(directory / "queued.png"), 0u);
    EXPECT_EQ(shownText.find("Queued:"), std::string::npos) << "no longer waiting";
}

TEST_F(PlanetTools, TypedNamesAreTrimmedAndAnEmptyOneIsRefusedByWhatItIsFor) {
    // Spaces around the name must not end up in the file name.
    setPath(state.meshPath, "  " + (directory / "spaced.glb").string() + "  ");
    click("Export Mesh");
    EXPECT_TRUE(state.statusOk) << state.status;
    EXPECT_TRUE(fs::exists(directory / "spaced.glb"));

    const struct {
        char* buffer;
        const char* button;
        const char* said;
    } cases[] = {
        {state.meshPath, "Export Mesh", "No file name given for the mesh"},
        {state.heightmapPath, "Export Heightmap", "No file name given for the heightmap"},
        {state.cubeFacePrefix, "Export Cube Faces", "No file name given for the cube faces"},
        {state.presetPath, "Save Preset", "No file name given for the preset"},
        {state.screenshotPath, "Screenshot with GUI", "No file name given for the screenshot"},
    };
    for (const auto& c : cases) {
        // Blanks alone count as no name, so trimming has to come before the check for an empty
        // one.
        setPath(c.buffer, "   ");
        click(c.button);
        EXPECT_FALSE(state.statusOk) << c.button;
        EXPECT_EQ(state.status, c.said);
    }
    // The refused screenshot must not leave a request behind for the application to act on.
    EXPECT_FALSE(state.screenshot.pending);
}

// After an upload on the fast path the index array is on the GPU alone; an export rebuilds it.
TEST_F(PlanetTools, AMeshExportWithoutTheIndexArrayWritesTheSameFile) {
    setPath(state.meshPath, directory / "with.ply");
    click("Export Mesh");
    ASSERT_TRUE(state.statusOk) << state.status;
    // Assigning an empty vector leaves the vertices and the detail, from which the indices can be
    // worked out again.
    planet.model.indices = {};
    setPath(state.meshPath, directory / "without.ply");
    click("Export Mesh");
    ASSERT_TRUE(state.statusOk) << state.status;
    // Equal bytes mean that the rebuilt indices also have the same order, not just the same
    // triangles.
    EXPECT_TRUE(sameFileBytes((directory / "with.ply").string(), (directory / "without.ply").string()));
}

TEST_F(PlanetTools, WeldSeamsWritesTheMeshAsOneClosedSurface) {
    setPath(state.meshPath, directory / "grid.ply");
    click("Export Mesh");
    EXPECT_EQ(state.status.find("(welded)"), std::string::npos) << state.status;

    // The checkbox shares its row with the export button, so that button is given as the row's
    // start.
    click("Weld seams", "Export Mesh");
    EXPECT_TRUE(state.weldSeams);
    setPath(state.meshPath, directory / "welded.ply");
    click("Export Mesh");
    ASSERT_TRUE(state.statusOk) << state.status;
    // Detail 6: 6 * 4^2 + 12 * 4 + 8 points, against the grid's 6 * 6^2 vertices.
    EXPECT_NE(state.status.find("152 vertices, 300 triangles (welded)"), std::string::npos) << state.status;
    // The 300 triangles are 6 faces of 5 by 5 cells with two triangles each. They share 450 edges
    // when no border is open, and 152 - 450 + 300 = 2, as for a closed sphere.
    EXPECT_LT(fs::file_size(directory / "welded.ply"), fs::file_size(directory / "grid.ply"));
}

// Ticked, the print size scales the mesh to it; z turns the pole to +z; a GLB refuses z and is not written.
TEST_F(PlanetTools, PrintSizeAndUpAxisPlaceTheMeshAndAGlbStaysYUp) {
    // A print size of 0 in the layout means that the mesh is not scaled.
    EXPECT_EQ(meshLayoutOf(state).printSize, 0.0f) << "off at the start";
    click("Print size");
    EXPECT_TRUE(state.printSized);
    state.printSize = 40.0f; // as the field stores what is typed
    // Dear ImGui shows the label up to "##" but hashes the whole of it, so the ID has to be asked
    // for in full.
    click("z##Up", "Print size");
    EXPECT_EQ(state.meshUp, UpAxis::Z);
    setPath(state.meshPath, directory / "print.stl");
    click("Export Mesh");
    ASSERT_TRUE(state.statusOk) << state.status;
    // Reads the file back, so the check covers what was written and not just the layout passed to
    // the export. at(0) throws if the file has no positions.
    const iotest::ReadMesh stl = iotest::readStl((directory / "print.stl").string());
    glm::vec3 lo = stl.positions.at(0), hi = lo;
    for (const glm::vec3& p : stl.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The print size is the longest side of the bounding box, whichever axis that is. The
    // tolerance is relative, 0.0004 at a size of 40.
    EXPECT_NEAR(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), 40.0f, 40.0f * 1e-5f);

    setPath(state.meshPath, directory / "print.glb");
    click("Export Mesh");
    EXPECT_FALSE(state.statusOk);
    EXPECT_NE(state.status.find("always y-up"), std::string::npos) << state.status;
    EXPECT_FALSE(fs::exists(directory / "print.glb"));
    click("y##Up", "Print size");
    click("Export Mesh");
    EXPECT_TRUE(state.statusOk) << state.status;

    // What cannot be printed is pulled into the range, as the other fields do.
    for (const auto& [typed, kept] :
         {std::pair{5000.0f, kPrintSizeRange.hi}, std::pair{0.0f, kPrintSizeRange.lo},
          std::pair{std::nanf(""), kPrintSizeRange.lo}}) {
        // NaN has to land on the lower end too. The field is corrected by drawing the window,
        // before an export can use it.
        state.printSize = typed;
        frame();
        EXPECT_EQ(state.printSize, kept) << typed;
    }
    click("Print size");
    // The typed size stays in the state; the checkbox decides whether the layout uses it.
    EXPECT_EQ(meshLayoutOf(state).printSize, 0.0f) << "unticked, the planet's own units again";
}

// "Textured" gives the mesh its maps at the Heightmap Width, beside an OBJ; "tangent space" writes the
// normal map in the sphere's tangent frame.
TEST_F(PlanetTools, TexturedAndTangentSpaceWriteTheMapsTheyName) {
    // Sets the size of the textures as well as of the maps: 64 by 32.
    state.heightmapWidth = 64;
    click("Textured", "Export Mesh");
    EXPECT_TRUE(state.texturedMesh);
    setPath(state.meshPath, directory / "planet.obj");
    click("Export Mesh");
    ASSERT_TRUE(state.statusOk) << state.status;
    EXPECT_NE(state.status.find("textured with 64 x 32 maps"), std::string::npos) << state.status;
    for (const char* file : {"planet.mtl", "planet_colour.png", "planet_normal.png"})
        EXPECT_TRUE(fs::exists(directory / file)) << file;

    setPath(state.mapPrefix, directory / "map");
    click("Export Normal Map", "Export Colour Map");
    EXPECT_NE(state.status.find(" normal map"), std::string::npos) << state.status;
    // Checked before the box is ticked, so that the wording found afterwards is known to come from
    // the option.
    EXPECT_EQ(state.status.find("tangent-space"), std::string::npos) << state.status;
    click("tangent space");
    EXPECT_TRUE(state.tangentNormals);
    click("Export Normal Map", "Export Colour Map");
    ASSERT_TRUE(state.statusOk) << state.status;
    EXPECT_NE(state.status.find("64 x 32 tangent-space normal map"), std::string::npos) << state.status;
}

TEST_F(PlanetTools, RecordingErosionMapsStartsTheErosionOverAndThenTheyExport) {
    // At the default 2000 droplets a batch this takes two batches, the second with the 1000 that
    // are left.
    planet.model.settings.maxErosionDroplets = 3000;
    while (planet.model.simulateBatch()) {
    }
    setPath(state.mapPrefix, directory / "e");
    state.heightmapWidth = 64;
    // The droplets have run but nothing was recorded, so the export must refuse and name the
    // checkbox that helps.
    click("Export Erosion Maps");
    EXPECT_FALSE(state.statusOk);
    EXPECT_NE(state.status.find("Record erosion maps"), std::string::npos) << state.status;

    click("Record erosion maps");
    EXPECT_TRUE(planet.model.recordErosionMaps);
    EXPECT_TRUE(planet.restart) << "the maps must hold every droplet";
    // Does what the application would do on seeing the restart flag. The droplet count must start
    // again from 0, or the loop below would find the budget spent and record nothing.
    ASSERT_TRUE(planet.model.restartErosion());
    while (planet.model.simulateBatch()) {
    }
    click("Export Erosion Maps");
    EXPECT_TRUE(state.statusOk) << state.status;
    for (const char* file : {"e_flow.png", "e_wear.png", "e_deposit.png"})
        EXPECT_TRUE(fs::exists(directory / file)) << file;
}

TEST_F(PlanetTools, ScreenshotButtonsRequestOneForTheApplicationToTake) {
    setPath(state.screenshotPath, directory / "shot.png");
    EXPECT_FALSE(state.screenshot.pending);
    click("Screenshot without GUI", "Screenshot with GUI");
    EXPECT_TRUE(state.screenshot.pending);
    EXPECT_FALSE(state.screenshot.withGui);
    EXPECT_EQ(state.screenshot.path, (directory / "shot.png").string());

    // Clears the first request, so that the checks below can only be met by the second click.
    state.screenshot = {};
    click("Screenshot with GUI");
    EXPECT_TRUE(state.screenshot.pending);
    EXPECT_TRUE(state.screenshot.withGui);
    // The button just fills in the request; the picture itself is taken by whoever handles
    // state.screenshot.
    EXPECT_TRUE(fs::is_empty(directory)) << "the window itself writes nothing";
}

TEST_F(PlanetTools, AFileNameFieldWithTheKeyboardRestsTheNavigationKeys) {
    EXPECT_FALSE(textEntryHasKeyboard());
    ImGuiIO& io = ImGui::GetIO();
    // A click gives the field the keyboard, and textEntryHasKeyboard() must then report it so that
    // typed letters are not taken as navigation.
    io.MousePos = locate("Mesh File");
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    EXPECT_TRUE(textEntryHasKeyboard());

    io.MousePos = ImVec2(10.0f, 10.0f); // a click outside the window gives the keyboard back
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    EXPECT_FALSE(textEntryHasKeyboard());
}

} // namespace
