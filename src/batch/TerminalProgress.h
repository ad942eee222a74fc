#pragma once
// Batch mode's progress bars on a terminal: one line each, redrawn in place.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

// One redraw of the erosion bar, without the leading carriage return:
// "Eroding [####....................] 1,000,000 / 5,000,000  20.0%  500,000/s  0:08 left".
std::string progressLine(int64_t done, int64_t budget, double seconds);

// One redraw of the bar of a file being written, `rows` of `height` so far:
// "Writing h.png [######..................] 25.0%  0:12 left".
std::string writingLine(const std::string& path, int64_t rows, int64_t height, double seconds);

// A line on `err` redrawn in place as the work goes on, at most ten times a second but always at the
// last redraw, which ends the line. Draws nothing when not `shown`.
class TerminalBar {
public:
    TerminalBar(std::ostream& err, bool shown) : mErr(err), mShown(shown) {}

    // `lineAt(seconds)` gives the line for the time since the bar began; called only when it is drawn.
    template <class LineAt> void update(bool last, LineAt lineAt) {
        if (due(last)) draw(lineAt(secondsSinceStart()), last);
    }

private:
    bool due(bool last);
    double secondsSinceStart() const;
    void draw(const std::string& line, bool last);

    using Clock = std::chrono::steady_clock;
    std::ostream& mErr;
    bool mShown;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mLastDrawn{};
};
