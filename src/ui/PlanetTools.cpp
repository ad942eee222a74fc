/*
 * Draws the window that steers erosion, loads and saves presets, starts exports and asks for
 * screenshots. The widgets are drawn anew each frame and act in the frame of the click. Work on
 * the planet is mostly requested rather than done here: the code edits the settings and raises
 * flags such as `regenerate`, `restart` and `finishing` on the PlanetView. Presets are read and
 * written at once, while exports go to the state's ExportJob with copies of their options.
 * Outcomes of both kinds end in reportOutcome, whose last message drawStatus shows at the bottom.
 */
#include "ui/PlanetTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <imgui.h>

#include "io/ErosionMapExport.h"
#include "io/NumberText.h"
#include "io/PlanetFiles.h"
#include "io/Presets.h"
#include "io/ProgressText.h"
#include "io/ResourceFolders.h"
#include "io/SurfaceMaps.h"
#include "io/TypedPath.h"
#include "planet/SettingsTable.h"
#include "ui/OnScreen.h"
#include "ui/PlanetView.h"
#include "ui/SettingWidget.h"
#include "ui/WidgetReport.h"

// The first test also covers a budget of zero or less, so the percentage below is worked out only
// for a positive budget that is not yet spent. A budget lowered under the count already run reads
// as done and shows the count: 500 droplets run against a budget of 400 gives "done" with 500.
std::string erosionProgressText(int64_t simulated, int64_t budget) {
    if (simulated >= budget || budget <= 0) return "Erosion done: " + withThousands(simulated) + " droplets";
    return doneOfTotal(simulated, budget) + " droplets (" + percentBelowFull(simulated, budget) + ")";
}

// Draws nine numbers, three for each of the three offsets, each uniformly from that setting's
// slider range, so the result can still be reached by hand. The fixed order of the draws means
// that the same generator state gives the same offsets. It changes the settings and nothing else;
// the caller has to ask for the rebuild.
void randomizeOffsets(PlanetSettings& s, std::mt19937& random) {
    for (glm::vec3 PlanetSettings::*offset :
         {&PlanetSettings::noiseOffset, &PlanetSettings::mountainOffset, &PlanetSettings::maskOffset}) {
        const Range<float> slider = settingOf(offset).slider;
        std::uniform_real_distribution<float> draw(slider.lo, slider.hi);
        for (int i = 0; i < 3; ++i) (s.*offset)[i] = draw(random);
    }
}

// A size of 0 stands for no print scaling. The typed size stays in the state while the box is
// unticked, so ticking it again brings the same number back.
MeshLayout meshLayoutOf(const PlanetToolsState& state) {
    return {state.printSized ? state.printSize : 0.0f, state.meshUp};
}

// The window keeps only the latest message, each one replacing the last, while standard output
// receives them all in order. Call it on the frame loop's thread: the status text has no lock,
// which is why export outcomes come here through takeOutcome and not straight from the writing
// thread.
void reportOutcome(PlanetToolsState& state, const FileResult& result) {
    state.status = result.message;
    state.statusOk = result.ok;
    std::cout << result.message << std::endl;
}

// Belongs to the item drawn last, so the call has to come before another widget is drawn. The text
// goes through "%s", which keeps a percent sign in it from being read as a format.
static void tooltip(const char* text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

static void heading(const char* title) {
    ImGui::Spacing();
    ImGui::Text("%s", title);
}

// A text field for a file name.
static void pathField(const char* label, char* buffer) {
    // Edits the buffer in place and may write up to kPathSize bytes, ending zero included, so any
    // buffer passed here must be at least that large.
    ImGui::InputText(label, buffer, PlanetToolsState::kPathSize);
    reportWidget(label);
}

static void drawErosionProgress(const PlanetView& planet) {
    const int64_t simulated = planet.model.dropletsSimulated;
    const int64_t budget = planet.model.settings.maxErosionDroplets;
    const float fraction = float(progressFraction(simulated, budget));
    const std::string text = erosionProgressText(simulated, budget);
    // A muted blue under the white text: the default yellow fill leaves it hard to read.
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ImVec4(0.20f, 0.42f, 0.68f, 1.0f));
    // A width of -FLT_MIN makes the bar reach the right edge of the window, whatever its width.
    ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 0.0f), text.c_str());
    ImGui::PopStyleColor();
    tooltip("Droplets of rain run over the planet so far, each wearing the ground down and laying it down "
            "again; the planet keeps changing until the budget is spent");
}

// Pause or resume, start over, or run the rest of the budget now.
static void drawErosionButtons(PlanetView& planet) {
    // Compared with the budget as it stands this frame, so raising the budget after the erosion
    // has ended makes "Finish now" available again.
    const bool done = planet.model.dropletsSimulated >= planet.model.settings.maxErosionDroplets;
    if (ImGui::Button(planet.erosionPaused ? "Resume" : "Pause"))
        planet.erosionPaused = !planet.erosionPaused;
    reportWidget(planet.erosionPaused ? "Resume" : "Pause");
    tooltip(planet.erosionPaused
                ? "Let the droplets run on from here"
                : "Hold the erosion where it is: the planet stays as it is now until resumed");
    ImGui::SameLine();
    if (ImGui::Button("Restart erosion")) planet.restart = true;
    reportWidget("Restart erosion");
    tooltip("Start the erosion over from the uneroded terrain, with the same seed: the same droplets again");
    ImGui::SameLine();
    if (planet.finishing) {
        if (ImGui::Button("Cancel finish")) planet.finishing = false;
        reportWidget("Cancel finish");
        tooltip("Back to a batch of droplets a frame, from where the erosion has got to");
    } else {
        ImGui::BeginDisabled(done);
        if (ImGui::Button("Finish now")) {
            // Both flags change together: finishing a paused erosion also resumes it. "Cancel
            // finish" clears only `finishing`, so the erosion then runs on at its usual pace and
            // does not fall back into the pause.
            planet.finishing = true;
            planet.erosionPaused = false;
        }
        reportWidget("Finish now");
        ImGui::EndDisabled();
        tooltip("Run the rest of the budget as fast as the computer can, the picture updated as it goes: the "
                "same planet as frame by frame, sooner");
    }
}

// The Droplet Budget given as droplets a grid point of the planet's Mesh Detail, as batch mode's
// --droplets-per-point gives it.
static void drawBudgetPerPoint(PlanetView& planet, PlanetToolsState& state) {
    // The click is remembered and acted on further down, after the number field has been drawn and
    // checked, so that the budget comes from the value as it stands at the end of this frame's
    // input.
    const bool set = ImGui::Button("Set budget");
    reportWidget("Set budget");
    tooltip("Set the Droplet Budget to this many droplets a grid point: that many times the 6 N^2 points at "
            "Mesh Detail N, rounded, within the budget's range");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 5.0f);
    ImGui::InputFloat("droplets a point", &state.dropletsPerPoint, 0.0f, 0.0f, "%g");
    reportWidget("droplets a point");
    // Written as a negated comparison so that NaN is caught along with zero and negative numbers:
    // every ordered comparison with NaN is false. Infinity passes the first test and is stopped by
    // the second. Each of these puts the default back into the field.
    if (!(state.dropletsPerPoint > 0.0f) || !std::isfinite(state.dropletsPerPoint))
        state.dropletsPerPoint = float(defaultDropletsPerPoint());
    if (!set) return;
    bool limited = false;
    const int32_t n = planet.model.settings.meshDetail;
    // At Mesh Detail 100 the grid has 6 x 100 x 100 = 60,000 points, so 2 droplets a point ask for
    // 120,000. `limited` comes back telling whether the budget's range cut the request short, and
    // the message below then says so in place of the number a point. No restart is asked for: the
    // droplets already run still count towards the new budget.
    planet.model.settings.maxErosionDroplets = dropletBudgetOfPoints(state.dropletsPerPoint, n, limited);
    state.status = "Droplet Budget: " + withThousands(planet.model.settings.maxErosionDroplets) +
                   " droplets, " +
                   (limited ? "the most it takes" : fixedText(state.dropletsPerPoint, 2) + " a point") +
                   " at Mesh Detail " + std::to_string(n);
    state.statusOk = true;
}

// Every erosion setting, folded away until asked for. A change starts the erosion over (see
// PlanetView::update); the budget and the pace do not.
static void drawErosionSettings(PlanetView& planet, PlanetToolsState& state) {
    if (!ImGui::CollapsingHeader("Erosion Settings")) return;
    // A negative width makes each widget end that far from the right edge, which leaves room for
    // the widest label of this group and lines the widgets up.
    ImGui::PushItemWidth(-(widestLabel(inPlanetTools) + ImGui::GetStyle().ItemInnerSpacing.x));
    // Taken before any widget can edit the settings, so that changedIn has the old values to
    // compare with.
    const PlanetSettings before = planet.model.settings;
    for (const SettingField& field : settingFields()) {
        if (!inPlanetTools(field)) continue;
        const bool changed = drawSettingWidget(field, planet.model.settings);
        // Or-ed in, so that an unchanged setting does not wipe out a restart already asked for
        // this frame by a button or by an earlier field.
        planet.restart |= changedIn(field, changed, before, planet.model.settings, SettingEffect::Erosion);
    }
    ImGui::PopItemWidth();
    drawBudgetPerPoint(planet, state);
}

// The last outcome, in a place kept for it at the bottom: two lines are always there, so the first
// message neither adds a scrollbar nor moves the buttons, and a longer one grows the window.
static void drawStatus(const PlanetToolsState& state) {
    ImGui::Separator();
    const float top = ImGui::GetCursorPosY();
    if (!state.status.empty()) {
        const ImVec4 colour =
            state.statusOk ? ImVec4(0.55f, 0.85f, 0.55f, 1.0f) : ImVec4(1.0f, 0.45f, 0.4f, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::TextWrapped("%s", state.status.c_str());
        ImGui::PopStyleColor();
    }
    // Measures what the message took and fills the rest of two lines with an empty item. With
    // lines of 20 pixels, a message of one line leaves 20 to fill, no message leaves 40, and one
    // of three lines is past the 40 kept and gets no filler.
    const float kept = 2.0f * ImGui::GetTextLineHeightWithSpacing();
    const float used = ImGui::GetCursorPosY() - top;
    if (used < kept) ImGui::Dummy(ImVec2(0.0f, kept - used));
}

// The file name typed into `buffer` (trimmed, ~ expanded), or nullopt after refusing an empty one by
// what it is for.
static std::optional<std::string> namedPath(PlanetToolsState& state, const char* buffer, const char* what) {
    // The refusal is reported here, so a caller that gets nullopt has only to stop. `what`
    // completes the sentence, as in "No file name given for the preset".
    std::string path = typedPath(buffer);
    if (!path.empty()) return path;
    reportOutcome(state, {false, std::string("No file name given for the ") + what});
    return std::nullopt;
}

// Runs `action` on the file name typed into `buffer` and reports its outcome.
template <class Action>
static void withTypedPath(PlanetToolsState& state, const char* buffer, const char* what, Action action) {
    // The action runs at once, and the frame waits for it. That suits the small preset files; the
    // exports go through startExport instead.
    if (const std::optional<std::string> path = namedPath(state, buffer, what))
        reportOutcome(state, action(*path));
}

// Gives the planet every setting of `settings`: it is rebuilt when its terrain changed, and its erosion
// starts over when an erosion setting did.
static void applySettings(PlanetView& planet, const PlanetSettings& settings) {
    // Both comparisons have to come before the assignment, since afterwards the two sides would be
    // equal and no rebuild or restart would be asked for. Or-ing keeps requests made earlier in
    // the frame.
    planet.regenerate |= differsInTerrain(planet.model.settings, settings);
    planet.restart |= differsInErosion(planet.model.settings, settings);
    planet.model.settings = settings;
}

// Loads a preset file into the planet.
static FileResult loadInto(PlanetView& planet, const std::string& path) {
    // Loads into a copy, so a file that fails to load leaves the planet's settings and flags
    // untouched, whatever had been read before the failure.
    PlanetSettings loaded = planet.model.settings;
    const FileResult result = loadPreset(path, loaded);
    if (result.ok) applySettings(planet, loaded);
    return result;
}

// The presets that come with the program, on the row of the preset buttons.
static void drawShippedPresets(PlanetView& planet, PlanetToolsState& state) {
    // The names are read on the first frame that draws this and then kept, which spares looking
    // them up again every frame. The flag is separate from the list because an empty list is a
    // valid result and must not be looked up again either.
    if (!state.shippedPresetsRead) {
        state.shippedPresets = shippedPresetNames();
        state.shippedPresetsRead = true;
    }
    // Returns before SameLine, so that with no presets to offer the next widget does not end up on
    // the row of buttons.
    if (state.shippedPresets.empty()) return;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    // The closed box shows the fixed word "Presets" and not the last choice, since the settings
    // can be edited after a preset was chosen and would no longer match its name.
    if (ImGui::BeginCombo("##Presets", "Presets")) {
        for (const std::string& name : state.shippedPresets) {
            if (ImGui::Selectable(name.c_str()))
                reportOutcome(state, loadInto(planet, shippedPresetPath(name)));
            reportWidget(name.c_str());
        }
        ImGui::EndCombo();
    }
    reportWidget("##Presets");
    tooltip("Planets that come with Geodrome, each showing something the defaults do not; choosing one "
            "sets the Planet Controls from it (the preset file name above is left alone)");
}

static void drawPresets(PlanetView& planet, PlanetToolsState& state) {
    heading("Preset:");
    pathField("Preset File", state.presetPath);
    tooltip("The preset's file name (JSON), relative to the folder Geodrome was started in; ~ is your home");
    if (ImGui::Button("Save Preset"))
        withTypedPath(state, state.presetPath, "preset",
                      [&](const std::string& path) { return savePreset(path, planet.model.settings); });
    reportWidget("Save Preset");
    tooltip("Writes every setting of the Planet Controls into the preset file");
    ImGui::SameLine();
    if (ImGui::Button("Load Preset"))
        withTypedPath(state, state.presetPath, "preset",
                      [&](const std::string& path) { return loadInto(planet, path); });
    reportWidget("Load Preset");
    tooltip("Sets the Planet Controls from the preset file; every setting it leaves out takes its default, "
            "and the planet is rebuilt when its terrain changes");
    ImGui::SameLine();
    if (ImGui::Button("Defaults")) {
        // Goes through applySettings like a loaded preset, so the planet is rebuilt or its erosion
        // restarted only where the defaults differ from the current settings.
        applySettings(planet, presetDefaults(planet.model.settings)); // what an empty preset gives
        reportOutcome(state, {true, "Settings back to their defaults"});
    }
    reportWidget("Defaults");
    tooltip("Every setting of both windows back to what Geodrome starts with, the erosion's and the seed "
            "included; the planet is rebuilt when its terrain changes");
    drawShippedPresets(planet, state);
}

// Starts writing `path` on the export thread (see ExportJob.h), shown as writing `shown`; its outcome
// is reported when it ends. One asked for while another is written waits its turn, and says so.
template <class Write>
static void startExportOf(PlanetToolsState& state, const std::string& path, const std::string& shown,
                          Write write) {
    // `path` and `write` are captured by value because the job may run many frames later, after
    // the text fields have changed and this call has returned. For the same reason, whatever a
    // caller's `write` captures must be copies or data that stays in place until the export has
    // ended.
    const std::optional<std::string> after = state.exportJob.start(
        shown, [path, write](const PngProgress& progress) { return write(path, progress); });
    // Only a queued export is announced here; one that starts at once is shown by the progress bar
    // instead. `after` is the last file asked for before this one, which need not be the one being
    // written now.
    if (after) reportOutcome(state, {true, "Queued: " + shown + " (after " + *after + ")"});
}

// The same for the file named in `buffer`.
template <class Write>
static void startExport(PlanetToolsState& state, const char* buffer, const char* what, Write write) {
    // For exports whose typed name is also what the progress bar shows. Those that build their
    // file names from a prefix call startExportOf with a text of their own.
    if (const std::optional<std::string> path = namedPath(state, buffer, what))
        startExportOf(state, *path, *path, write);
}

static void drawExportProgress(const PlanetToolsState& state) {
    if (!state.exportJob.running()) return;
    // The thread may end the export between these calls. That does no harm: label() then still
    // names the last file, and the bar is gone on the next frame.
    const float fraction = state.exportJob.fraction();
    std::string text = state.exportJob.label();
    // A fraction of 0 means that no rows have been reported, either because the writer has just
    // started or because it reports none, as for meshes. Dots are shown then, since "0%" would
    // look like an export that is stuck.
    if (fraction > 0.0f)
        text.append(" ").append(percentText(fraction, 0));
    else
        text += "...";
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ImVec4(0.20f, 0.42f, 0.68f, 1.0f));
    ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 0.0f), text.c_str());
    ImGui::PopStyleColor();
    tooltip("The file is written beside the frame loop: the planet can be turned meanwhile, and erosion "
            "waits until every file asked for is done");
    for (const std::string& file : state.exportJob.queued()) ImGui::TextDisabled("Queued: %s", file.c_str());
}

// One map's button: the map of `mapPrefix`, equirectangular at the Heightmap Width or as cube faces.
static void drawMapButton(PlanetView& planet, PlanetToolsState& state, SurfaceMap map, const char* label) {
    // The button is the only item drawn here, on every path through the function, so the tooltip
    // its caller adds right afterwards belongs to it.
    const bool clicked = ImGui::Button(label);
    reportWidget(label);
    if (!clicked) return;
    const std::optional<std::string> prefix = namedPath(state, state.mapPrefix, surfaceMapName(map));
    if (!prefix) return;
    // Taken at the click, so a map that waits in the queue is written with the settings of the
    // moment it was asked for.
    const ExportSource source = exportSourceOf(planet.model);
    // The two layouts hand over different things. For cube faces the writer gets the bare prefix
    // and forms the six names itself, so the progress bar shows the first name followed by dots;
    // the single image's full name is formed here and serves as both path and label.
    if (state.mapsAsCubeFaces)
        startExportOf(
            state, *prefix, surfaceFacePath(map)(*prefix, 0) + " ...",
            [source, map, faceSize = state.faceSize](const std::string& path, const PngProgress& progress) {
                return writeSurfaceFaces(source, path, map, faceSize, progress);
            });
    else
        startExportOf(state, surfaceMapPath(*prefix, map), surfaceMapPath(*prefix, map),
                      [source, map, width = state.heightmapWidth](const std::string& path,
                                                                  const PngProgress& progress) {
                          return writeSurfaceMap(source, path, map, width, progress);
                      });
}

// The erosion maps of the Map Prefix, at the Heightmap Width (see "Record erosion maps").
static void drawErosionMapButton(PlanetView& planet, PlanetToolsState& state) {
    // One export that writes three files: the writer gets the prefix, and the progress bar shows
    // the name of the first map followed by dots. The source and the width are copied at the
    // click.
    if (ImGui::Button("Export Erosion Maps"))
        if (const std::optional<std::string> prefix = namedPath(state, state.mapPrefix, "erosion maps"))
            startExportOf(state, *prefix, erosionMapPath(*prefix, 0) + " ...",
                          [source = exportSourceOf(planet.model), width = state.heightmapWidth](
                              const std::string& path, const PngProgress& progress) {
                              return writeErosionMaps(source, path, width, progress);
                          });
    reportWidget("Export Erosion Maps");
    tooltip("Three 16-bit greyscale PNGs at the Heightmap Width: <prefix>_flow.png (the water that flowed), "
            "<prefix>_wear.png (material worn away) and <prefix>_deposit.png (material laid down), each "
            "with its scale in its text. Needs \"Record erosion maps\" ticked");
}

// Turned on, the erosion starts over so that the maps hold every droplet.
static void drawRecordErosionMaps(PlanetView& planet) {
    // Checkbox returns true for ticking and unticking alike, so the second test picks out ticking.
    // With no droplets run yet there is nothing to repeat, and the third test avoids a needless
    // restart. Unticking leaves the erosion as it is.
    if (ImGui::Checkbox("Record erosion maps", &planet.model.recordErosionMaps) &&
        planet.model.recordErosionMaps && planet.model.dropletsSimulated > 0)
        planet.restart = true;
    reportWidget("Record erosion maps");
    tooltip("Note where the water flows, where the ground is worn away and where it is laid down, for "
            "\"Export Erosion Maps\". Ticking it starts the erosion over (the same droplets again); it "
            "changes nothing on the planet");
}

static void drawMapExports(PlanetView& planet, PlanetToolsState& state) {
    pathField("Map Prefix", state.mapPrefix);
    tooltip("The start of the maps' names: <prefix>_colour.png and <prefix>_normal.png, or as cube faces "
            "<prefix>_colour_face0.png ... <prefix>_normal_face5.png; <prefix>_flow.png, _wear.png and "
            "_deposit.png for the erosion maps");
    drawMapButton(planet, state, SurfaceMap::Colour, "Export Colour Map");
    tooltip("8-bit sRGB PNG of the planet's colours as the Planet Controls set them, unlit: what the planet "
            "shows without its light");
    ImGui::SameLine();
    // Follows the "tangent space" box, which is drawn further down, so a change of the box reaches
    // this button on the next frame. The button's label is the same either way.
    drawMapButton(planet, state, state.tangentNormals ? SurfaceMap::TangentNormal : SurfaceMap::Normal,
                  "Export Normal Map");
    tooltip("8-bit RGB PNG of the surface normals, each channel 0.5 + 0.5 n: in the planet's own frame, or "
            "with \"tangent space\" ticked in the sphere's tangent frame");
    ImGui::SameLine();
    ImGui::Checkbox("as cube faces", &state.mapsAsCubeFaces);
    reportWidget("as cube faces");
    tooltip("Each map as six images, one per cube face at the Face size (a pixel a vertex at 0), instead "
            "of one equirectangular image at the Heightmap Width");
    // A row of its own: beside the buttons it would run past the window's edge.
    ImGui::Checkbox("tangent space", &state.tangentNormals);
    reportWidget("tangent space");
    tooltip("The normal map in tangent space, OpenGL's convention (red east, green north, blue out of the "
            "surface), in the frame of a smooth sphere with this map's layout: what engines and Blender's "
            "normal-map node read");
    drawErosionMapButton(planet, state);
}

// The cube faces' size: 0 for a pixel a vertex; a size typed below the least is taken as 0.
static void drawFaceSize(PlanetToolsState& state) {
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 7.0f);
    ImGui::InputInt("Face size", &state.faceSize, 256, 1024);
    reportWidget("Face size");
    // Built on the first call and kept, since the ranges in it do not change; this also keeps the
    // text behind c_str() alive for the tooltip.
    static const std::string help =
        "Pixels across each cube face image, " + rangeText(kCubeFaceSizeRange) +
        ", of the height faces and of the maps' \"as cube faces\": the surface sampled at each pixel's "
        "centre, as the equirectangular images are. " +
        std::to_string(kFaceSizeOfMesh) + " for a pixel a vertex, N x N at Mesh Detail N";
    tooltip(help.c_str());
    // The two ends are treated differently: a size under the range's lower end becomes
    // kFaceSizeOfMesh, a pixel a vertex, and not the least size, while one over the upper end is
    // cut to it. This runs every frame, so an export finds either that special value or a size
    // within the range.
    state.faceSize = state.faceSize < kCubeFaceSizeRange.lo ? kFaceSizeOfMesh
                                                            : std::min(state.faceSize, kCubeFaceSizeRange.hi);
}

// The mesh file's size and up axis, on the row under "Export Mesh".
static void drawMeshLayout(PlanetToolsState& state) {
    ImGui::Checkbox("Print size", &state.printSized);
    reportWidget("Print size");
    tooltip("Scale the mesh so that its largest extent, the object's size a slicer shows, is this many "
            "millimetres. Off, the mesh is at its Planet Radius");
    ImGui::SameLine();
    ImGui::BeginDisabled(!state.printSized);
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 5.0f);
    // Dear ImGui shows a label up to the "##" and makes the widget's ID from the whole string, so
    // the field reads "mm" while its ID stays apart from the "Print size" box.
    ImGui::InputFloat("mm##Print size", &state.printSize, 0.0f, 0.0f, "%g");
    reportWidget("mm##Print size");
    ImGui::EndDisabled();
    static const std::string sizeHelp = "The print's size in millimetres, " + rangeText(kPrintSizeRange) +
                                        ": the widest of its width, depth and height";
    tooltip(sizeHelp.c_str());
    // Clamped every frame, with the box ticked or not, so the size is already within range when
    // the box is ticked.
    state.printSize = clampToRange(state.printSize, kPrintSizeRange);
    ImGui::SameLine();
    ImGui::TextUnformatted("Up:");
    for (UpAxis up : {UpAxis::Y, UpAxis::Z}) {
        const std::string label = std::string(upAxisName(up)) + "##Up";
        ImGui::SameLine();
        if (ImGui::RadioButton(label.c_str(), state.meshUp == up)) state.meshUp = up;
        reportWidget(label.c_str());
        tooltip("The axis the pole runs along in the file: y, the planet's own frame, which Blender's glTF "
                "and OBJ importers stand upright; z, up for slicers and for Blender's PLY and STL "
                "importers. A GLB is always y, as glTF requires");
    }
}

static void drawExports(PlanetView& planet, PlanetToolsState& state) {
    heading("Export (erosion included):");
    pathField("Mesh File", state.meshPath);
    tooltip("The format follows the name: .glb (glTF with vertex colours), .obj, .ply or .stl (binary STL, "
            "always welded)");
    // The settings are copied now; the vertices stay put while the export runs.
    const auto source = [&] { return exportSourceOf(planet.model); };
    // Weld, layout and texture width are copied at the click, so changing the boxes while the mesh
    // waits in the queue does not alter it. A texture width of 0 asks for no maps. The progress
    // callback goes unused, which is why the bar shows dots for a mesh.
    if (ImGui::Button("Export Mesh"))
        startExport(state, state.meshPath, "mesh",
                    [source = source(), weld = state.weldSeams, layout = meshLayoutOf(state),
                     textureWidth = state.texturedMesh ? state.heightmapWidth : 0](const std::string& path,
                                                                                   const PngProgress&) {
                        return writeMesh(source, path, weld, layout, textureWidth);
                    });
    reportWidget("Export Mesh");
    tooltip("Writes the planet as it is now, erosion included, at its Planet Radius or the print size");
    ImGui::SameLine();
    ImGui::Checkbox("Weld seams", &state.weldSeams);
    reportWidget("Weld seams");
    tooltip("One vertex for each point of the cube's edges and no seam triangles: a closed surface that mesh "
            "tools and 3-D printers accept. Off, the mesh is the grid the planet is drawn with");
    ImGui::SameLine();
    ImGui::Checkbox("Textured", &state.texturedMesh);
    reportWidget("Textured");
    tooltip("Texture coordinates and the maps at the Heightmap Width: the colour map and the tangent-space "
            "normal map, inside a .glb, beside an .obj (with its .mtl) or a .ply as <name>_colour.png and "
            "<name>_normal.png. An .stl stays untextured");
    drawMeshLayout(state);

    pathField("Heightmap File", state.heightmapPath);
    tooltip("The heightmap's file name (.png)");
    ImGui::InputInt("Heightmap Width", &state.heightmapWidth, 256, 1024);
    reportWidget("Heightmap Width");
    tooltip("Pixels across, 2 to 65536, of the heightmap, the GeoTIFF, the raw heightmap, the colour and "
            "normal maps and a textured mesh's maps; they are half as high");
    // Clamped right after the field, before the buttons below read it. "Export Mesh" stands above
    // the field and reads the value as the previous frame left it, which has been through this
    // clamp as well.
    state.heightmapWidth = clampToRange(state.heightmapWidth, kHeightmapWidthRange);
    if (ImGui::Button("Export Heightmap"))
        startExport(state, state.heightmapPath, "heightmap",
                    [source = source(), width = state.heightmapWidth](const std::string& path,
                                                                      const PngProgress& progress) {
                        return writeHeightmap(source, path, width, progress);
                    });
    reportWidget("Export Heightmap");
    tooltip("16-bit greyscale PNG, equirectangular, width x width/2");

    pathField("GeoTIFF File", state.geotiffPath);
    tooltip("The GeoTIFF's file name (.tif)");
    if (ImGui::Button("Export GeoTIFF"))
        startExport(state, state.geotiffPath, "GeoTIFF",
                    [source = source(), width = state.heightmapWidth](const std::string& path,
                                                                      const PngProgress& progress) {
                        return writeGeoTiff(source, path, width, progress);
                    });
    reportWidget("Export GeoTIFF");
    tooltip(
        "Float32 GeoTIFF at the Heightmap Width for QGIS and GDAL: each value is the height (the distance "
        "from the centre) at the Planet Radius, in longitude and latitude on a sphere of Planet Radius");

    pathField("RAW16 File", state.raw16Path);
    tooltip("The raw heightmap's file name (.raw); its size and scale go beside it in <file>.json");
    if (ImGui::Button("Export RAW16"))
        startExport(state, state.raw16Path, "raw heightmap",
                    [source = source(), width = state.heightmapWidth](const std::string& path,
                                                                      const PngProgress& progress) {
                        return writeRaw16(source, path, width, progress);
                    });
    reportWidget("Export RAW16");
    tooltip("The heightmap's 16-bit values at the Heightmap Width for terrain importers (Unity, Unreal): "
            "little-endian, top row first, no header");

    pathField("Cube Face Prefix", state.cubeFacePrefix);
    tooltip("The start of the six face images' names: <prefix>_face0.png ... <prefix>_face5.png");
    // The typed prefix is passed on as it is, and the writer adds the ending of each face. The
    // face size comes from the field drawn after this button, so the click uses the value checked
    // on the previous frame.
    if (ImGui::Button("Export Cube Faces"))
        startExport(state, state.cubeFacePrefix, "cube faces",
                    [source = source(), faceSize = state.faceSize](const std::string& path,
                                                                   const PngProgress& progress) {
                        return writeCubeFaces(source, path, faceSize, progress);
                    });
    reportWidget("Export Cube Faces");
    tooltip("Six 16-bit greyscale PNGs: <prefix>_face0.png ... <prefix>_face5.png");
    ImGui::SameLine();
    drawFaceSize(state);

    drawMapExports(planet, state);
    // Drawn after the export buttons: ExportJob::start marks the job as running before it returns,
    // so a click shows its progress in the same frame.
    drawExportProgress(state);
}

static void drawScreenshot(PlanetToolsState& state) {
    heading("Screenshot:");
    pathField("Screenshot File", state.screenshotPath);
    tooltip("The screenshot's file name (.png)");
    // Only leaves a request in the state, with its path and whether to include the GUI; no picture
    // is taken while the windows are still being drawn. An empty file name is refused and leaves
    // any earlier request as it was.
    auto request = [&](bool withGui) {
        if (const std::optional<std::string> path = namedPath(state, state.screenshotPath, "screenshot"))
            state.screenshot = {true, withGui, *path};
    };
    if (ImGui::Button("Screenshot with GUI")) request(true);
    reportWidget("Screenshot with GUI");
    tooltip("PNG of the window as it is shown, both windows included");
    ImGui::SameLine();
    if (ImGui::Button("Screenshot without GUI")) request(false);
    reportWidget("Screenshot without GUI");
    tooltip("PNG of the planet and the stars alone");
}

// Finished exports are collected before the window begins, so their outcomes are reported even
// while it is collapsed and the rest of the function is skipped. The sections follow in a fixed
// order, the status last, so a message set by a button in this frame is shown in this frame.
void drawPlanetTools(PlanetView& planet, PlanetToolsState& state) {
    // In the bottom-right corner the first time, clear of "Planet Controls" at the top left and of the
    // planet in the middle; after that where the user left it (Dear ImGui's layout file).
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot (1, 1) places the window's bottom-right corner, not its top-left one, at this
    // point: on a display of 1280 x 720 that corner lands at (1260, 700).
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 20.0f, io.DisplaySize.y - 20.0f),
                            ImGuiCond_FirstUseEver, ImVec2(1.0f, 1.0f));
    // The width as the user leaves it; the height always fits the content, so nothing is ever scrolled
    // out of sight (keepWindowOnScreen moves the window up if it grows past the bottom).
    fitNextWindowToDisplay("Planet Tools", 430.0f);
    while (std::optional<FileResult> outcome = state.exportJob.takeOutcome()) reportOutcome(state, *outcome);
    const bool open = ImGui::Begin("Planet Tools");
    keepWindowOnScreen(); // collapsed too: its title bar must stay reachable
    // Dear ImGui wants an End for each Begin, even when Begin returns false, so the early return
    // has to call it too.
    if (!open) {
        ImGui::End();
        return;
    }

    heading("Erosion:");
    drawErosionProgress(planet);
    drawErosionButtons(planet);
    drawRecordErosionMaps(planet);
    drawErosionSettings(planet, state);
    ImGui::Spacing();
    if (ImGui::Button("Randomize")) {
        randomizeOffsets(planet.model.settings, state.random);
        // Raised here because randomizeOffsets changes only the settings.
        planet.regenerate = true;
    }
    reportWidget("Randomize");
    tooltip("New random offsets for the continents, the mountains and the mask, then a rebuild");
    ImGui::SameLine();
    // Touches the placement of the mesh alone; the settings and the erosion carry on as they were.
    if (ImGui::Button("Reset view")) resetPlacement(planet.mesh);
    reportWidget("Reset view");
    tooltip(
        "The planet back where it started: centred and facing you, as after start-up (also the Home key)");

    drawPresets(planet, state);
    drawExports(planet, state);
    drawScreenshot(state);

    drawStatus(state);
    ImGui::End();
}
