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
    static Report r = [] {
        Report fresh;
        if (const char* path = std::getenv("GEODROME_WIDGET_REPORT")) fresh.path = path;
        return fresh;
    }();
    return r;
}

int pixel(float coordinate) {
    return int(std::lround(coordinate));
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
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    r.frame.push_back({window->Name, label, pixel(min.x), pixel(min.y), pixel(max.x), pixel(max.y)});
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
    if (!r.anyWritten || r.frame != r.written) {
        AtomicFile file(r.path);
        file.write(widgetReportText(r.frame));
        file.finish("");
        r.written = r.frame;
        r.anyWritten = true;
    }
    r.frame.clear();
}
