// Drives the "Planet Controls" window through a real Dear ImGui context: no window system, no GL.
// The mouse and keys go in through ImGuiIO as a platform backend would feed them.
#include <cfloat>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ImGuiForTests.h"
#include "support/WidgetSweep.h"
#include "ui/PlanetControls.h"

namespace {

constexpr int kEnterKey = 257; // any free slot of io.KeysDown will do
// NaN compares false with both ends of a range, so a clamp built from plain comparisons can let it
// through. The tests store it to check that it ends at the lower bound.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What to put the mouse on. Dear ImGui 1.86 derives the IDs like this: a plain widget hashes its label in
// the window; a three-float slider pushes its label, then each component pushes its index and has an
// empty label; a colour editor pushes its label and names its channels "##X", "##Y", "##Z".
struct Target {
    enum Kind { Widget, SliderComponent, ColourChannel };
    Kind kind;
    const char* label;
    // 0 to 2 for a slider component or a colour channel, where it also indexes the channel names
    // in idOf(). A plain widget ignores it, so those cases leave it at 0.
    int component = 0;
};

// GoogleTest builds a new fixture object per test, so a test starts with default settings and its
// own ImGui context. The helpers build on one another: drag() and type() find their target with
// locate(), which gets the IDs from idOf(), and they run the window through frame(), which reads
// and changes settings and records shownText.
class PlanetControls : public ::testing::Test {
protected:
    void SetUp() override {
        startImGuiForTests(ImVec2(1200.0f, 1400.0f));
        // Dear ImGui 1.86 looks Enter up through KeyMap, so without this entry the key that type()
        // sets in KeysDown would mean nothing to the text entry.
        ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnterKey;
        // The first frame creates the window, and idOf() needs it to exist. NewFrame() picks the
        // hovered window from those already drawn, so after a second frame the mouse has a settled
        // window to hit.
        frame();
        frame();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One GUI frame with the window at a fixed place. The window's text output is captured through
    // Dear ImGui's logging, which hands it to the clipboard when the window ends.
    bool frame() {
        ImGui::NewFrame();
        // NewFrame() computes Framerate itself, so the override has to come after it and before
        // the window reads it. At 60 the last line shows 1000 / 60 = 16.667 ms; at 0 the measured
        // value stays.
        if (framerate > 0.0f) ImGui::GetIO().Framerate = framerate;
        // The SetNextWindow calls apply to the next window begun, so they must come before
        // drawPlanetControls(). The fixed rectangle is the one locate() searches.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(600.0f, 1300.0f), ImGuiCond_Always);
        ImGui::SetNextWindowCollapsed(collapsed, ImGuiCond_Always);
        ImGui::LogToClipboard();
        const bool changed = drawPlanetControls(settings);
        // The end of the window has finished the log, so the clipboard already holds this frame's
        // text. Assigning to the string copies it before a later frame replaces it.
        shownText = ImGui::GetClipboardText();
        // Closes the frame, which the next NewFrame() requires. The draw data it produces is
        // simply left unused.
        ImGui::Render();
        return changed;
    }

    // Chains hashes, each seeded with the one before, starting from the window's ID. For "Mask
    // Offset" component 2 that is the label, then the index 2, then the component's own label. The
    // window must have been drawn at least once, since FindWindowByName() returns null for an
    // unknown name.
    ImGuiID idOf(const Target& target) const {
        ImGuiID id = ImHashStr(target.label, 0, ImGui::FindWindowByName("Planet Controls")->ID);
        if (target.kind == Target::SliderComponent)
            return ImHashStr("", 0, ImHashData(&target.component, sizeof(int), id));
        if (target.kind == Target::ColourChannel) {
            // The component indexes this array directly, so it must be 0, 1 or 2.
            const char* channels[] = {"##X", "##Y", "##Z"};
            return ImHashStr(channels[target.component], 0, id);
        }
        return id;
    }

    // Finds the row by its first item at the left edge of the widgets, then the item along the row.
    ImVec2 locate(const Target& target) {
        // For "Mask Offset" component 2 the search first looks for component 0, which sits at the
        // left edge, and then for component 2 on the same row. For a plain widget the two IDs are
        // the same.
        Target rowStart = target;
        rowStart.component = 0;
        // A few pixels inside the padding, so that the probe falls within the first item of a row
        // and not on its border. The window sits at x = 0, so no window position is added.
        const float left = GImGui->Style.WindowPadding.x + 4.0f;
        // The callback lets the search draw frames and drops their result, so a rebuild asked for
        // during the search is not counted by drag() or type(). Those frames do overwrite
        // shownText.
        const ImVec2 at = locateWidget(idOf(rowStart), idOf(target), left, ImVec2(0.0f, 0.0f),
                                       ImVec2(600.0f, 1300.0f), [this] { frame(); });
        // A negative x stands for "not found". EXPECT is used because the ASSERT macros return
        // without a value, which a function returning ImVec2 cannot do.
        EXPECT_GE(at.x, 0.0f) << "no widget found for " << target.label;
        return at;
    }

    // Press on the target, move `dx` to the right in a few steps, release. True if any frame asked for
    // the planet to be rebuilt.
    bool drag(const Target& target, float dx) {
        ImGuiIO& io = ImGui::GetIO();
        const ImVec2 at = locate(target);
        bool regenerate = false;
        io.MousePos = at;
        io.MouseDown[0] = true;
        // The |= evaluates frame() even when regenerate is already true; a short-circuiting ||
        // would skip the frame and with it the input step.
        regenerate |= frame();
        for (int step = 1; step <= 4; ++step) {
            // With dx = 40 the mouse goes to +10, +20, +30 and +40 pixels. With dx = 0 it stays
            // put and the whole call amounts to a click.
            io.MousePos = ImVec2(at.x + dx * static_cast<float>(step) / 4.0f, at.y);
            regenerate |= frame();
        }
        io.MouseDown[0] = false;
        // The release needs a frame of its own: a checkbox toggles when the button comes up over
        // it, so the "Show Mountain Mask" case gets its change here.
        regenerate |= frame();
        return regenerate;
    }

    // Ctrl+click opens a slider's text entry with its text selected; the typed text replaces it.
    bool type(const Target& target, const char* text) {
        ImGuiIO& io = ImGui::GetIO();
        const ImVec2 at = locate(target);
        bool regenerate = false;
        io.MousePos = at;
        // Ctrl must be down in the same frame as the press, or the slider takes the press as the
        // start of a drag.
        io.KeyCtrl = true;
        io.MouseDown[0] = true;
        regenerate |= frame();
        // Ctrl has to be up before the text is sent, because a text entry ignores characters that
        // arrive while Ctrl is held.
        io.KeyCtrl = false;
        io.MouseDown[0] = false;
        regenerate |= frame();
        // The characters wait in a queue that the next frame consumes and then empties, so one
        // call is enough.
        io.AddInputCharactersUTF8(text);
        regenerate |= frame();
        // Down for one frame and up for the next makes one complete key press, and a later type()
        // then sees a new press instead of a held key.
        io.KeysDown[kEnterKey] = true;
        regenerate |= frame();
        io.KeysDown[kEnterKey] = false;
        regenerate |= frame();
        // ActiveId is 0 when no widget holds the input. Another value here would mean that the
        // entry is still open and the result incomplete.
        EXPECT_EQ(GImGui->ActiveId, 0u) << "the text entry should be closed by Enter";
        return regenerate;
    }

    // Ctrl+click, type, then leave the entry open for `frames` frames: how many frames asked for a rebuild.
    int typeAndLeaveOpen(const Target& target, const char* text, int frames) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = locate(target);
        io.KeyCtrl = true;
        io.MouseDown[0] = true;
        // The bool converts to 0 or 1, so the sum counts the frames that asked for a rebuild,
        // where type() only tells whether there was one.
        int rebuilds = frame();
        io.KeyCtrl = false;
        io.MouseDown[0] = false;
        rebuilds += frame();
        io.AddInputCharactersUTF8(text);
        // The text is consumed in the first of these frames. The others bring no new input, so a
        // rebuild they ask for comes from the entry applying its text again.
        for (int i = 0; i < frames; ++i) rebuilds += frame();
        EXPECT_NE(GImGui->ActiveId, 0u) << "the text entry should still be open";
        return rebuilds;
    }

    // Both input and result: drawPlanetControls() edits it in place, and the clamp tests write to
    // it directly between frames.
    PlanetSettings settings;
    bool collapsed = false;
    float framerate = 0.0f;
    // Holds the text of the latest frame alone, including frames drawn by a search in locate().
    std::string shownText;
};

TEST_F(PlanetControls, ShowsEveryWidgetInOrderWithItsFormatAndTheFrameLine) {
    framerate = 60.0f;
    // Drawing the defaults with no input must not ask for a rebuild.
    EXPECT_FALSE(frame());
    // Comparing the whole text fixes the order, the labels and the number formats at once: a mask
    // offset of 65.4541015625 shows as 65.454, and a green of 118 / 255 shows as 118. A new widget
    // or default has to be added here too.
    EXPECT_EQ(shownText, "Planet Controls\n"
                         "{ 300 } Mesh Detail\n"
                         "{ 1.000 } Planet Radius\n"
                         "Base Planet Variables:\n"
                         "{ 0.070 } Noise Scale\n"
                         "{ 100.000 } Noise Roughness Base\n"
                         "{ 2.000 } Noise Roughness Scalar\n"
                         "{ 8 } Noise Layers\n"
                         "{ 0.500 } Noise Persistence\n"
                         "{ 0.000 } { 0.000 } { 0.000 } Noise Offset\n"
                         "Mountain Variables:\n"
                         "{ 0.000 } { 0.000 } { 0.000 } Offset\n"
                         "{ 8 } Detail Level\n"
                         "{ 0.500 } Detail Persistence\n"
                         "{ 4.000 } Detail Lacunarity\n"
                         "{ 1.500 } Frequency\n"
                         "{ 0.000 } Height\n"
                         "{ 2.200 } Power\n"
                         "{ 0.800 } Gain\n"
                         "{ 0.000 } Base Height\n"
                         "{ 65.454 } { 65.454 } { 65.454 } Mask Offset\n"
                         "{ 0.000 } Mountain Roughness\n"
                         "[ ] Show Mountain Mask\n"
                         "Shader Colouring:\n"
                         "{ 0.500 } Max Flat Height\n"
                         "{ 1.015 } Shore Height\n"
                         "{ 0.025 } Shore Blend\n"
                         "{ 0.200 } Steep Threshold\n"
                         "{ 0.000 } Ocean Blend\n"
                         "{ R: 19 } { G:118 } { B:  0 } Grass Colour\n"
                         "{ R:250 } { G:255 } { B:170 } Shore Colour\n"
                         "{ R: 38 } { G: 17 } { B:  0 } Mountain Colour\n"
                         "{ R:  0 } { G: 20 } { B: 50 } Deep Ocean Colour\n"
                         "{ R:  5 } { G: 98 } { B:237 } Shallow Ocean Colour\n"
                         "Application average 16.667 ms/frame (60.0 FPS)\n");
}

// ---- Dragging -------------------------------------------------------------------------------------

struct DragCase {
    Target target;
    // Pixels to the right. The sign and size matter only in that the value must leave its starting
    // point, which the test checks.
    float dx;
    // A plain function pointer, which lambdas without captures convert to. Integers and booleans
    // come back as float so that one table can hold the different field types.
    float (*value)(const PlanetSettings&);
    bool regenerates;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside DragCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.target.label << " " << c.target.component;
}

class PlanetControlsDrag : public PlanetControls, public ::testing::WithParamInterface<DragCase> {};

// Checks both directions: a terrain field must ask for a rebuild, and a field that acts elsewhere
// must change without asking for one.
TEST_P(PlanetControlsDrag, ChangesTheFieldAndRegeneratesOnlyForTerrain) {
    const DragCase& c = GetParam();
    const float before = c.value(settings);
    EXPECT_EQ(drag(c.target, c.dx), c.regenerates);
    EXPECT_NE(c.value(settings), before);
}

// Four cases change the terrain; the radius, the shore height and the grass colour do not.
// Together they cover the three kinds of target, so the ID rules in idOf() are exercised too.
INSTANTIATE_TEST_SUITE_P(
    Widgets, PlanetControlsDrag,
    ::testing::Values(DragCase{{Target::Widget, "Noise Scale"},
                               40.0f,
                               [](const PlanetSettings& s) { return s.noiseScale; },
                               true},
                      DragCase{{Target::Widget, "Mesh Detail"},
                               -40.0f,
                               [](const PlanetSettings& s) { return float(s.meshDetail); },
                               true},
                      DragCase{{Target::SliderComponent, "Mask Offset", 2},
                               40.0f,
                               [](const PlanetSettings& s) { return s.maskOffset.z; },
                               true},
                      // A press and release without moving is a click.
                      DragCase{{Target::Widget, "Show Mountain Mask"},
                               0.0f,
                               [](const PlanetSettings& s) { return float(s.showMountainMask); },
                               true},
                      DragCase{{Target::Widget, "Planet Radius"},
                               40.0f,
                               [](const PlanetSettings& s) { return s.planetRadius; },
                               false},
                      DragCase{{Target::Widget, "Shore Height"},
                               40.0f,
                               [](const PlanetSettings& s) { return s.shoreHeight; },
                               false},
                      DragCase{{Target::ColourChannel, "Grass Colour", 0},
                               40.0f,
                               [](const PlanetSettings& s) { return s.grassCol.r; },
                               false}));

// ---- Typed values ---------------------------------------------------------------------------------

struct TypeCase {
    Target target;
    const char* text;
    float (*value)(const PlanetSettings&);
    // What the field must hold once the entry is closed, after the clamp: "5000" typed into Mesh
    // Detail is stored as 1000.
    float stored;
    // Tells whether the typing must ask for a rebuild. A clamped terrain value still does if it
    // differs from the old one, while a refused value does not.
    bool regenerates;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.target.label << " <- " << c.text;
}

class PlanetControlsTyping : public PlanetControls, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(PlanetControlsTyping, StoresTheTypedValueWithinTheFieldsBounds) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(type(c.target, c.text), c.regenerates);
    // Allows a few units in the last place, since the value has gone through text and back.
    EXPECT_FLOAT_EQ(c.value(settings), c.stored);
}

// Named because several cases share it; converted to float to fit TypeCase::value.
float meshDetail(const PlanetSettings& s) {
    return float(s.meshDetail);
}
float roughnessBase(const PlanetSettings& s) {
    return s.noiseRoughnessBase;
}

// Typing goes past the slider's own range; only the clamp after the widgets bounds it.
INSTANTIATE_TEST_SUITE_P(
    Values, PlanetControlsTyping,
    ::testing::Values(TypeCase{{Target::Widget, "Mesh Detail"}, "5000", meshDetail, 1000.0f, true},
                      TypeCase{{Target::Widget, "Mesh Detail"}, "750", meshDetail, 750.0f, true},
                      TypeCase{{Target::Widget, "Mesh Detail"}, "1", meshDetail, 2.0f, true},
                      TypeCase{{Target::Widget, "Noise Roughness Base"}, "300", roughnessBase, 300.0f, true},
                      TypeCase{{Target::Widget, "Noise Roughness Base"}, "500", roughnessBase, 400.0f, true},
                      TypeCase{{Target::Widget, "Noise Scale"},
                               "0.001",
                               [](const PlanetSettings& s) { return s.noiseScale; },
                               0.01f,
                               true},
                      TypeCase{{Target::SliderComponent, "Noise Offset", 1},
                               "50",
                               [](const PlanetSettings& s) { return s.noiseOffset.y; },
                               50.0f,
                               true},
                      TypeCase{{Target::Widget, "Planet Radius"},
                               "20",
                               [](const PlanetSettings& s) { return s.planetRadius; },
                               10.0f,
                               false}));

// "1e39" reads as infinity. A bounded field clamps it; an unbounded one refuses it and keeps its value,
// without a regeneration: a non-finite offset would make every height NaN.
INSTANTIATE_TEST_SUITE_P(NotFinite, PlanetControlsTyping,
                         ::testing::Values(TypeCase{{Target::SliderComponent, "Noise Offset", 1},
                                                    "1e39",
                                                    [](const PlanetSettings& s) { return s.noiseOffset.y; },
                                                    PlanetSettings{}.noiseOffset.y,
                                                    false},
                                           TypeCase{
                                               {Target::SliderComponent, "Offset", 0},
                                               "-1e39",
                                               [](const PlanetSettings& s) { return s.mountainOffset.x; },
                                               PlanetSettings{}.mountainOffset.x,
                                               false},
                                           TypeCase{{Target::SliderComponent, "Mask Offset", 2},
                                                    "1e39",
                                                    [](const PlanetSettings& s) { return s.maskOffset.z; },
                                                    PlanetSettings{}.maskOffset.z,
                                                    false},
                                           TypeCase{{Target::Widget, "Shore Blend"},
                                                    "1e39",
                                                    [](const PlanetSettings& s) { return s.shoreBlend; },
                                                    PlanetSettings{}.shoreBlend,
                                                    false},
                                           TypeCase{{Target::Widget, "Noise Scale"},
                                                    "1e39",
                                                    [](const PlanetSettings& s) { return s.noiseScale; },
                                                    0.2f,
                                                    true}));

// An entry left open holds its text, which the widget applies again every frame: the clamp must not turn
// that into a rebuild a frame.
TEST_F(PlanetControls, AValueTypedOutOfRangeIsClampedOnceAndRebuildsOnce) {
    // The default of 8 becomes 10 in the frame that reads "50", which is the one rebuild. In the
    // frames after it the entry writes 50 again and the clamp gives 10 again, so nothing has
    // changed since the frame before.
    EXPECT_EQ(typeAndLeaveOpen({Target::Widget, "Noise Layers"}, "50", 12), 1);
    EXPECT_EQ(settings.noiseLayers, 10);
    // Starts with the first entry still open. The count includes the click that moves to this
    // slider, so leaving the other entry must not ask for a rebuild either.
    EXPECT_EQ(typeAndLeaveOpen({Target::Widget, "Noise Scale"}, "5", 12), 1);
    EXPECT_EQ(settings.noiseScale, 0.2f);
}

// ---- Clamps without input -------------------------------------------------------------------------

struct FloatBound {
    // A pointer to member, so that one loop can set and check fields by table instead of naming
    // them.
    float PlanetSettings::*field;
    float lo, hi;
};
// Separate from FloatBound because a pointer to member carries the field's type.
struct IntBound {
    int32_t PlanetSettings::*field;
    int32_t lo, hi;
};

// The bounds are literal numbers, so a changed range fails the tests until this table follows. A
// new bounded field is checked here once it has a row. The offsets and colours have other bounds
// and their own tests.
const FloatBound kFloatBounds[] = {
    {&PlanetSettings::planetRadius, 0.5f, 10.0f},        {&PlanetSettings::noiseScale, 0.01f, 0.2f},
    {&PlanetSettings::noiseRoughnessBase, 0.0f, 400.0f}, {&PlanetSettings::noiseRoughnessScalar, 1.0f, 10.0f},
    {&PlanetSettings::noisePersistence, 0.0f, 1.0f},     {&PlanetSettings::detailPersistence, 0.0f, 1.0f},
    {&PlanetSettings::detailLacunarity, 0.0f, 5.0f},     {&PlanetSettings::mountainFrequency, 0.0f, 10.0f},
    {&PlanetSettings::mountainHeight, 0.0f, 50.0f},      {&PlanetSettings::mountainPower, 0.0f, 10.0f},
    {&PlanetSettings::mountainGain, 0.0f, 4.0f},         {&PlanetSettings::mountainBaseHeight, -2.0f, 2.0f},
    {&PlanetSettings::mountainRoughness, 0.0f, 4.0f},
};
const IntBound kIntBounds[] = {
    {&PlanetSettings::meshDetail, 2, 1000},
    {&PlanetSettings::noiseLayers, 1, 10},
    {&PlanetSettings::detailLevel, 1, 10},
};
// Kept apart from kFloatBounds because these are vectors, bounded to 0..255 per channel.
glm::vec3 PlanetSettings::*const kColours[] = {&PlanetSettings::grassCol, &PlanetSettings::shoreCol,
                                               &PlanetSettings::steepCol, &PlanetSettings::deepOceanCol,
                                               &PlanetSettings::shallowOceanCol};

// Every bounded field set out of range in one way; one frame must bring each back to the given side.
class PlanetControlsClamps : public PlanetControls {
protected:
    void setAll(float floatValue, int32_t intValue) {
        for (const FloatBound& b : kFloatBounds) settings.*b.field = floatValue;
        for (const IntBound& b : kIntBounds) settings.*b.field = intValue;
    }
    // Compares exactly, because a clamp stores the bound itself and not a computed value. A
    // leftover NaN fails too, since it does not equal anything.
    void expectAllAt(bool upper) {
        for (const FloatBound& b : kFloatBounds)
            EXPECT_EQ(settings.*b.field, upper ? b.hi : b.lo) << "float bound " << b.lo << ".." << b.hi;
        for (const IntBound& b : kIntBounds)
            EXPECT_EQ(settings.*b.field, upper ? b.hi : b.lo) << "int bound " << b.lo << ".." << b.hi;
    }
};

TEST_F(PlanetControlsClamps, BringEveryBoundedFieldBackIntoRangeWithoutRegenerating) {
    // A million lies above the largest upper bound in either table, so one value serves for the
    // whole of both.
    setAll(1.0e6f, 1000000);
    // The clamp alone must not count as an edit: no widget was touched, so no rebuild is due.
    EXPECT_FALSE(frame());
    expectAllAt(true);

    setAll(-1.0e6f, -1000000);
    EXPECT_FALSE(frame());
    expectAllAt(false);

    // Integers have no NaN, so they get 0, which is below the lower bounds of 2, 1 and 1. Both
    // tables can then be checked against their lower side.
    setAll(kNaN, 0);
    EXPECT_FALSE(frame());
    expectAllAt(false);
}

TEST_F(PlanetControlsClamps, BoundColoursToZeroAnd255NotOne) {
    // One vector tries three outcomes: -0.5 rises to 0, 2 stays although it is above 1, and 300
    // drops to 255.
    for (auto colour : kColours) settings.*colour = glm::vec3(-0.5f, 2.0f, 300.0f);
    settings.shoreCol.x = kNaN;
    EXPECT_FALSE(frame());
    for (auto colour : kColours) {
        EXPECT_EQ((settings.*colour).y, 2.0f);
        EXPECT_EQ((settings.*colour).z, 255.0f);
        EXPECT_EQ((settings.*colour).x, 0.0f);
    }
}

TEST_F(PlanetControlsClamps, HoldTheOffsetsWhereFloatsKeepTheirDetailAndLeaveTheShaderSliders) {
    // The limit is 1e5 either way, where neighbouring floats are still 1/128 apart. At 1e30 they
    // are so far apart that adding a small coordinate changes nothing. Values inside the limit
    // stay as they are, and -3e5 in the mask offset becomes -1e5.
    settings.noiseOffset = glm::vec3(50.0f, -50.0f, 1.0e30f);
    settings.mountainOffset = glm::vec3(-2.0e4f, 2.0e4f, 0.5f);
    settings.maskOffset = glm::vec3(1.0e5f, -3.0e5f, 3.0f);
    // These have slider ranges but no clamp after the widgets, so values set directly must come
    // through the frame unchanged.
    settings.maxFlatHeight = 5.0f;
    settings.shoreHeight = -3.0f;
    settings.shoreBlend = 1.0f;
    settings.steepThreshold = -1.0f;
    settings.oceanBlend = 7.0f;
    frame();
    EXPECT_EQ(settings.noiseOffset, glm::vec3(50.0f, -50.0f, 1.0e5f));
    EXPECT_EQ(settings.mountainOffset, glm::vec3(-2.0e4f, 2.0e4f, 0.5f));
    EXPECT_EQ(settings.maskOffset, glm::vec3(1.0e5f, -1.0e5f, 3.0f));
    EXPECT_EQ(settings.maxFlatHeight, 5.0f);
    EXPECT_EQ(settings.shoreHeight, -3.0f);
    EXPECT_EQ(settings.shoreBlend, 1.0f);
    EXPECT_EQ(settings.steepThreshold, -1.0f);
    EXPECT_EQ(settings.oceanBlend, 7.0f);
}

TEST_F(PlanetControlsClamps, StillHoldWhileTheWindowIsCollapsedAndNothingRegenerates) {
    collapsed = true;
    frame();
    setAll(1.0e6f, 1000000);
    settings.grassCol = glm::vec3(-1.0f, 0.5f, 1000.0f);

    // Press and drag across where the widgets would be: a collapsed window has none to hit.
    ImGuiIO& io = ImGui::GetIO();
    bool regenerate = false;
    io.MouseDown[0] = true;
    // The press lands at (110, 40), below the title bar, and the drag runs down to (290, 760) in
    // 19 frames, crossing the rows an open window would show.
    for (float y = 40.0f; y < 800.0f; y += 40.0f) {
        io.MousePos = ImVec2(100.0f + y / 4.0f, y);
        regenerate |= frame();
    }
    io.MouseDown[0] = false;
    regenerate |= frame();

    EXPECT_FALSE(regenerate);
    // The values set before the drag still reach their bounds, so the clamps must not depend on
    // the widgets being drawn.
    expectAllAt(true);
    EXPECT_EQ(settings.grassCol, glm::vec3(0.0f, 0.5f, 255.0f));
    // The title is the whole log, which confirms that the window really was collapsed.
    EXPECT_EQ(shownText, "Planet Controls\n");
}

} // namespace
