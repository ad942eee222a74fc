#pragma once
// Where each widget was drawn, for programs that drive the window from outside (the end-to-end tests
// click a widget by its label). Off unless the environment names a file in GEODROME_WIDGET_REPORT; then,
// after each frame whose widgets differ from the last report's, that file is replaced whole (written to
// a temporary and renamed, so a reader never sees half of it). One line a widget, then one a GUI window
// (its label empty):
//   <window>\t<label>\t<left> <top> <right> <bottom>
// in pixels of the window's client area, the coordinates xdotool's --window takes.
#include <string>
#include <vector>

struct WidgetPlace {
    std::string window;
    std::string label;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const WidgetPlace&) const = default;
};

// Call right after the widget with this label is drawn (it reads Dear ImGui's last item). Nothing
// happens while the report is off, or for a widget its window does not show (collapsed or clipped).
void reportWidget(const char* label);

// Call once a frame, after it is drawn: writes the report if this frame's widgets differ from the last
// one written, and starts the next frame's list.
void writeWidgetReport();

// The report's text for these widgets.
std::string widgetReportText(const std::vector<WidgetPlace>& widgets);

// Turns the report on (to `path`) or off (empty) whatever the environment says; for tests.
void setWidgetReportPath(const std::string& path);
