/*
 * Turns work counts and seconds into the short texts a progress bar shows, leaving digit grouping,
 * fixed decimals and the clock format to the NumberText helpers.
 */
#include "io/ProgressText.h"

#include <algorithm>
#include <cstdio>

#include "io/NumberText.h"

double progressFraction(int64_t done, int64_t total) {
    return total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
}

std::string doneOfTotal(int64_t done, int64_t total) {
    return withThousands(done) + " / " + withThousands(total);
}

std::string percentText(double fraction, int decimals) {
    return fixedText(fraction * 100.0, decimals) + "%";
}

// Adding `total` before dividing by twice `total` rounds to the nearest tenth: 1 of 3 gives 2003 /
// 6 = 333, so "33.3%". A negative `done` counts as 0.
std::string percentBelowFull(int64_t done, int64_t total) {
    // In integers, so that no rounding of a double reaches 100.0% early.
    const int64_t tenths = std::min<int64_t>((std::max<int64_t>(done, 0) * 2000 + total) / (2 * total), 999);
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%lld%%", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    return text;
}

std::string timeText(double seconds, bool finished) {
    return clockText(seconds) + (finished ? " taken" : " left");
}
