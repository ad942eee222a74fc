/*
 * Collects the rectangles of a frame's widgets and writes them to a file when they change.
 * reportWidget appends to the list in one static Report; writeWidgetReport adds the windows,
 * compares the list with the one last written and empties it for the next frame. An empty path
 * turns both into no-ops.
 */
#include "ui/WidgetReport.h"

#include <cmath>
#include <cstdlib>

#include <imgui.h>
#include <imgui_internal.h>

#include "io/AtomicFile.h"

namespace {

struct Report {
    std::string path;
    std::vector<WidgetPlace> frame;
    std::vector<WidgetPlace> written;
    bool anyWritten = false;
};

Report& report() {
    // The environment is read once, at the first call; setWidgetReportPath replaces what was found
    // there.
    static Report r = [] {
        Report fresh;
        if (const char* path = std::getenv("GEODROME_WIDGET_REPORT")) fresh.path = path;
        return fresh;
    }();
    return r;
}

int pixel(float coordinate) {
    // Rounds to nearest, halves away from zero: 10.5 gives 11 and -10.5 gives -11.
    return int(std::lround(coordinate));
}

WidgetPlace placeOf(const char* window, const char* label, ImVec2 min, ImVec2 max) {
    return {window, label, pixel(min.x), pixel(min.y), pixel(max.x), pixel(max.y)};
}

// The GUI windows drawn this frame (not tooltips, not child windows), each as a widget with an empty label.
void addWindows(std::vector<WidgetPlace>& widgets) {
    for (const ImGuiWindow* w : GImGui->Windows)
        if (w->Active && !w->Hidden &&
            !(w->Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildWindow)))
            widgets.push_back(
                placeOf(w->Name, "", w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)));
}

} // namespace

void setWidgetReportPath(const std::string& path) {
    report() = Report{};
    report().path = path;
}

void reportWidget(const char* label) {
    Report& r = report();
    if (r.path.empty()) return;
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    if (window == nullptr || window->SkipItems || !ImGui::IsItemVisible()) return;
    r.frame.push_back(placeOf(window->Name, label, ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
}

std::string widgetReportText(const std::vector<WidgetPlace>& widgets) {
    std::string text;
    for (const WidgetPlace& w : widgets)
        text += w.window + '\t' + w.label + '\t' + std::to_string(w.left) + ' ' + std::to_string(w.top) +
                ' ' + std::to_string(w.right) + ' ' + std::to_string(w.bottom) + '\n';
    return text;
}

void writeWidgetReport() {
    Report& r = report();
    if (r.path.empty()) return;
    addWindows(r.frame);
    // Without anyWritten an empty first list would equal the empty `written`, and no file would
    // appear.
    if (!r.anyWritten || r.frame != r.written) {
        AtomicFile file(r.path);
        file.write(widgetReportText(r.frame));
        file.finish("");
        r.written = r.frame;
        r.anyWritten = true;
    }
    r.frame.clear();
}
