#pragma once
// Numbers, ranges, times and sizes as the window, the presets and batch mode show them, and numbers as
// users write them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "planet/SettingsLimits.h"

// Digits grouped by thousands with commas: 5000000 -> "5,000,000", -1234 -> "-1,234".
std::string withThousands(int64_t value);

// `decimals` digits after the point, rounded: fixedText(3.14159, 2) -> "3.14".
std::string fixedText(double value, int decimals);

// The fewest significant digits that read back as the same float, as JSON writes them: "0.1", "2.0",
// "1e-05". Finite values only.
std::string floatJsonText(float value);
// The same for a message, without JSON's ".0" on a whole number: "0.1", "2".
std::string shortestText(float value);

// "2 to 1000"
std::string rangeText(Range<int32_t> range);
// "1 to 50,000,000"
std::string rangeWithThousands(Range<int32_t> range);
// "0.01 to 0.2", each end as shortestText gives it.
std::string rangeText(Range<float> range);
// "0 to 2e+09", each end to six significant digits at most.
std::string roundedRangeText(Range<float> range);

// A duration as a clock shows it, to the nearest second: "0:07", "12:45", "3:02:10". Not negative.
std::string clockText(double seconds);

// A size in millions of bytes, rounded: "12 MB".
std::string megabytesText(double bytes);

// A number as a user writes it: "5000000", "5,000,000", "5_000_000", "5e6", "2.5e6", "-3", " 7 ". Commas
// and underscores count only between digits. nullopt for anything else ("lots", "1,00,", "0x10", "").
std::optional<double> readNumber(std::string_view text);
