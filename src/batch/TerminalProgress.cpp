/*
 * Formats one-line progress bars and decides when they are redrawn. The line builders work from
 * amounts and elapsed seconds alone, while the bar holds the stream and the clock. On each update
 * due() decides first, and only then is a line built and drawn.
 */
#include "batch/TerminalProgress.h"

#include <ostream>

#include "io/NumberText.h"
#include "io/ProgressText.h"

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// "[######..................]": the share done, in a bar of 24 cells.
std::string cells(double fraction) {
    constexpr int kCells = 24;
    // Rounded down, so 0.25 fills 6 cells and 0.99 only 23. The fraction must not be negative, as
    // the count would wrap to a huge size.
    const int filled = int(fraction * kCells);
    std::string bar = "[";
    bar.append(size_t(filled), '#');
    bar.append(size_t(kCells - filled), '.');
    return bar + "]";
}

} // namespace

std::string progressLine(int64_t done, int64_t budget, double seconds) {
    const double fraction = progressFraction(done, budget);
    std::string line =
        "Eroding " + cells(fraction) + " " + doneOfTotal(done, budget) + "  " + percentText(fraction, 1);
    // The average since the start: 1,000,000 done in 2 s is 500,000/s, so 4,000,000 more take 8 s.
    // A zero rate is never divided by.
    const double rate = seconds > 0.0 ? double(done) / seconds : 0.0;
    if (rate > 0.0) {
        const bool finished = done >= budget;
        line += "  " + withThousands(int64_t(rate)) + "/s  " +
                timeText(finished ? seconds : double(budget - done) / rate, finished);
    } else {
        line += "  --/s  --:-- left";
    }
    return line;
}

// The time left assumes steady progress: a quarter done after 4 s means 16 s in all, so 12 s
// remain.
std::string writingLine(const std::string& path, int64_t rows, int64_t height, double seconds) {
    const double fraction = progressFraction(rows, height);
    const bool finished = rows >= height;
    std::string line = "Writing " + path + " " + cells(fraction) + " " + percentText(fraction, 1);
    if (finished)
        line += "  " + timeText(seconds, true);
    else if (fraction > 0.0)
        line += "  " + timeText(seconds / fraction - seconds, false);
    return line;
}

bool TerminalBar::due(bool last) {
    if (!mShown) return false;
    const auto now = Clock::now();
    if (!last && now - mLastDrawn < kRedrawInterval) return false;
    // Moves only when a redraw is granted, so frequent calls cannot keep postponing the next one.
    mLastDrawn = now;
    return true;
}

double TerminalBar::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - mStart).count();
}

void TerminalBar::draw(const std::string& line, bool last) {
    mErr << '\r' << line << (last ? "\n" : "") << std::flush;
}
