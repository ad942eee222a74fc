#pragma once
// Numbers as the window and batch mode show them, and as users write them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Digits grouped by thousands with commas: 5000000 -> "5,000,000", -1234 -> "-1,234".
std::string withThousands(int64_t value);

// A number as a user writes it: "5000000", "5,000,000", "5_000_000", "5e6", "2.5e6", "-3", " 7 ". Commas
// and underscores count only between digits. nullopt for anything else ("lots", "1,00,", "0x10", "").
std::optional<double> readNumber(std::string_view text);
